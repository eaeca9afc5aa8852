#pragma once
// A frame of the open game loop as the game saves it ("SaveFramePPM"), read back for tests to
// look at its pixels; the file stays where it was written (the test output, for people).

#include <string>
#include <vector>

namespace TestWindow {

// The frame's pixels, top row first, three bytes a pixel.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // Pixels in the box whose colour passes the test.
    template <typename Test>
    int Count(int left, int top, int right, int bottom, Test test) const {
        int count = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) count += test(At(x, y)) ? 1 : 0;
        }
        return count;
    }
};

// Runs one frame of the loop that saves itself as path and reads it back (a failed read is a
// test failure).
Frame SavedFrame(const std::string& path);

}  // namespace TestWindow
