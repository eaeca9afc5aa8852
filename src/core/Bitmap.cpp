#include "core/Bitmap.h"

#include <cassert>
#include <cstddef>

bitmap32::bitmap32(int width, int height) : width(width), height(height) {
    assert(width > 0 && height > 0 && "bitmap32 needs a positive size: validate sizes before constructing");
    pixels = new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
}

bitmap32::~bitmap32() { delete[] pixels; }
