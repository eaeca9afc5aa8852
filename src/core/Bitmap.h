#pragma once
// The program's in-memory image and the raw 32-bit pixel operations its users share.
// A pixel is R<<24 | G<<16 | B<<8 | A (red in the top byte, alpha in the low byte), stored as
// native uint32; textures upload it as GL_RGBA with GL_UNSIGNED_INT_8_8_8_8.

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
