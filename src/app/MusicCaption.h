#pragma once
// The music caption: the current track's four caption lines at the bottom left of every viewport,
// each over its shadow, faded in over the caption's first second and out over its last.

struct View;

namespace Music {

// Queues the current track's caption while its timer runs (Music::GetCaptionTime).
void RenderCaption(View& view);

}  // namespace Music
