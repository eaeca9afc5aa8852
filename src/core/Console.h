#pragma once
// The drop-down Lua console and the program's channel for non-fatal warnings.

struct View;

namespace Console {

// Clears the output and history, installs print, _ALERT and debug_watch, prints the title.
void Open();
// Frees the watch text.
void Close();
bool IsOpen();

// Handles the tick's typed keys (first step of every tick).
void HandleKeys();
// Handles one typed key code (HandleKeys' step; tests drive it directly).
void HandleKey(int code);

// Draws the console or the watch text into the current viewport.
void Render(View& view);

// Adds one output line (its first 79 characters).
void Print(const char* text);
// printf-style; one output line of at most 78 characters.
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Console
