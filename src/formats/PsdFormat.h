#pragma once
// What the game's PSD reader and the GUI library's own share of the format: the size limit of an
// image and the PackBits decoder of its compressed planes.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace PSD {

// The largest image (columns x rows) the readers accept.
constexpr uint32_t MaxPixels = 4096u * 4096u;

// Decodes PackBits runs from file into out until count bytes are produced or the file ends; a
// run that passes count is cut there (a literal run's extra bytes are still consumed). Returns
// the number of bytes produced.
size_t DecodePackBits(FILE* file, uint8_t* out, size_t count);

}  // namespace PSD
