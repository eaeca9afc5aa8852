#pragma once
// Textured rectangles of the overlay (cursors, icons, the heli-drop map): queued as image chunks
// during a viewport and drawn in its overlay pass, in the 640 x 480 space with y down.

#include <cstdint>

struct OverlayChunk;

namespace Render {
class Texture;
}

namespace Image {

// Registers RenderChunk as the overlay's renderer of image chunks.
void Open();
void Close();

// Queues the rectangle x..x+width, y..y+height showing the texels from (u, v) on at scale screen
// units per texel, tinted by colour (0xAARRGGBB). A full queue drops it. The texture must live
// until the viewport's overlay pass.
void Draw(int x, int y, int width, int height, Render::Texture* texture, int u, int v, uint32_t colour, float scale);

// Draws one image chunk (Render::BlitImage with its fields).
void RenderChunk(const OverlayChunk* chunk);

}  // namespace Image
