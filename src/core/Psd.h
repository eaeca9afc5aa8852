#pragma once
// PSD images: the flat composite of 8-bit RGB files, raw or PackBits, read into a bitmap32
// together with the physical size their resolution resource gives; raw RGB(A) writers for
// screenshots and for the build-time tools.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "formats/PsdFormat.h"

class bitmap32;

// Reads name (through Utility::OpenFile, "rb"). Null for a missing file, an unsupported variant
// (not 8BPS version 1, more than 16 channels, not 8-bit RGB, compression other than raw or
// PackBits), a truncated header, a size beyond PSD::MaxPixels or one the file is far too small
// for (under a byte per 64 pixels, less than even PackBits needs). When the file's image
// resources hold a resolution resource with both resolutions above 0, each given out pointer gets
// the size in centimetres (height from the largest power of two not above the rows); otherwise
// they are left as they were, with a console line when the file has resources but no usable
// resolution and a size was asked for. Data cut short by the file's
// end reads as 0xFF (raw) or ends the channel (PackBits). A broken resource block throws Error
// naming the file. The caller owns the bitmap.
bitmap32* LoadPSD(const char* name, float* widthSize = nullptr, float* heightSize = nullptr);

// Parses length bytes of image resource blocks at the file's position; the resolution resource
// (1005) sets both outputs in pixels per metre, a zero resolution leaves its output unchanged.
// Throws Error on a block with another signature than 8BIM or one that runs past length.
void PSDRead(float* horizontal, float* vertical, FILE* file, uint32_t length);

// Writes a raw RGB file (RGBA with alpha) from width x height pixels of 4 bytes in memory order
// R, G, B, A with the rows bottom-up, as a frame is read back; the file's first row is the last
// one in memory. Replaces name only when every write succeeded; false otherwise.
bool WritePSD(const char* name, const uint8_t* pixels, int width, int height, bool alpha);

namespace PSD {

// Writes image, top row first, as a raw RGB or (with alpha) RGBA file; with pixelsPerInch > 0 it
// adds the resolution resource, so LoadPSD reports columns / (pixelsPerInch * 39.4) * 100 as the
// width size. Replaces name only when every write succeeded; false otherwise.
bool WriteBitmap(const char* name, const bitmap32& image, bool alpha, float pixelsPerInch = 0.0f);

// The resolution at which pixels span size in LoadPSD's units (centimetres of print, which
// image models take as their size in the world); size must be positive.
float PixelsPerInchFor(int pixels, float size);

}  // namespace PSD
