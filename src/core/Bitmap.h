#pragma once
// The program's in-memory image and the raw 32-bit pixel operations its users share.
// A pixel is R<<24 | G<<16 | B<<8 | A (red in the top byte, alpha in the low byte), stored as
// native uint32; textures upload it as GL_RGBA with GL_UNSIGNED_INT_8_8_8_8.
// The filters treat the four bytes of a pixel alike, whatever they mean.

#include <cstdint>

class bitmap {
public:
    virtual ~bitmap() = default;
};

class bitmap32 : public bitmap {
public:
    // Allocates width x height pixels (uninitialised); both must be positive.
    bitmap32(int width, int height);
    ~bitmap32() override;
    bitmap32(const bitmap32&) = delete;
    bitmap32& operator=(const bitmap32&) = delete;

    int width;
    int height;
    uint32_t* pixels;  // row by row from the top row; owned
};

namespace Bitmap {

// The 2:1 filters read width x height source pixels and write max(1, width/2) x max(1, height/2)
// destination pixels, which must not overlap the source. An odd last column or row is dropped.

// 2x2 box filter, each byte (a + b + c + d + 2) >> 2; a 1-wide or 1-high source repeats the
// missing partner, so a 1 x 1 source is copied.
void Halve(int width, int height, const uint32_t* source, uint32_t* destination);
// 4x4 smoothing kernel over the 2x2 block and its ring, rounded with +0.25 (Halve below 2 x 2).
void HalveFiltered(int width, int height, const uint32_t* source, uint32_t* destination);
// The same kernel, its result times weight and truncated; the weight scales alpha too.
void HalveSharpened(int width, int height, const uint32_t* source, uint32_t* destination, float weight);

// The rasterisers write colour into whole pixels (no blending), round coordinates to the nearest
// integer with ties to even, and clip to the bitmap: any part outside it is left out.

// Rows round(cy - r) to round(cy + r), each from round(cx - s) to round(cx + s), s the half chord.
void FillDisc(bitmap32* image, uint32_t colour, float cx, float cy, float radius);
// Rows round(top y) up to round(bottom y), each from round(left) up to round(right), excluded.
void FillTriangle(bitmap32* image, uint32_t colour, float x0, float y0, float x1, float y1, float x2, float y2);

}  // namespace Bitmap
