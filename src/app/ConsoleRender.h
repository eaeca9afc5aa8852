#pragma once
// The console's drawing: the watch text while closed; while open a half-transparent band over the
// top of the viewport with the last output lines, the edit line at the bottom and its cursor.

struct View;

namespace Console {

// Draws the console or the watch text into the current viewport.
void Render(View& view);

}  // namespace Console
