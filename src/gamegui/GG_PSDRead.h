#pragma once
// The GUI library's own reader of flat PSD images: 8-bit RGB, raw or PackBits, up to 16
// channels; the first four planes become red, green, blue and alpha.

#include <cstdint>

namespace GG_PSDRead {

class bitmap {
public:
    virtual ~bitmap() = default;
};

// Pixels R<<24 | G<<16 | B<<8 | A, rows top to bottom, as the texture upload takes them.
class bitmap32 : public bitmap {
public:
    bitmap32(int width, int height);  // all pixels 0; sizes validated by the caller
    ~bitmap32() override;
    bitmap32(const bitmap32&) = delete;
    bitmap32& operator=(const bitmap32&) = delete;

    int width;
    int height;
    uint32_t* pixels;
};

// The largest width and height load accepts.
constexpr int MaxSide = 8192;

// Reads the file at path (used unchanged) into a new bitmap, or null for a file that does not
// open, another signature, version, depth, colour mode or compression, more than 16
// channels, or a size of 0 or above MaxSide. Data cut short keeps the values already placed.
bitmap32* load(const char* path);

}  // namespace GG_PSDRead
