#pragma once
// Whole-screen services of the render driver: textured rectangles and colour fills in the
// 640 x 480 overlay space (y grows downward, whatever the video mode), reading the frame back,
// numbered PSD screenshots and binary PPM frames.

#include <cstdint>

namespace Render {

class Texture;

// Draws the rectangle x..x+width, y..y+height of the current coordinate space with the texels
// from (u, v) onward, scale screen units per texel, tinted by colour (0xAARRGGBB). Binds the
// texture through the render-state cache; a null texture draws nothing.
void BlitImage(int x, int y, int width, int height, Texture* texture, int u, int v, uint32_t colour, float scale);

// Pushes identity projection and modelview matrices (GL_MODELVIEW left current);
// PopMatrices restores both and leaves GL_MODELVIEW the current matrix.
void PushIdentityMatrices();
void PopMatrices();

// The 640 x 480 overlay space (y down) on the viewport's unit square (-1..1, y up).
constexpr float OverlayWidth = 640.0f;
constexpr float OverlayHeight = 480.0f;
float OverlayToUnitX(float x);
float OverlayToUnitY(float y);
// Multiplies that mapping onto the current GL matrix.
void MultOverlaySpace();

// PushIdentityMatrices, then MultOverlaySpace, for 2-D drawing over a frame; PopOverlaySpace
// restores both matrices.
void PushOverlaySpace();
void PopOverlaySpace();

// Blends colour (0xAARRGGBB, by its alpha) over the whole viewport. Leaves alpha and depth test
// off, no texture and GL_BLEND off.
void FillScreen(uint32_t colour);

// Reads the whole frame: width x height pixels of the current mode, rows bottom-up, bytes R, G,
// B, A. The buffer is the module's and is overwritten by the next grab.
const uint8_t* GrabFrame();

// Writes the frame as "screen%02d.psd" in the current directory under the first number from 00
// to 99 that is free (99 is overwritten when all are taken). False when the file was not written.
bool SaveScreenshot();
// The name the next screenshot takes.
const char* NextScreenshotName();

// Writes the frame as a binary PPM (top row first). A file that cannot be opened is skipped
// silently; false when nothing or not all of it was written.
bool WritePPMFrame(const char* fileName);

}  // namespace Render
