#pragma once
// Binary PPM frames as the game writes them ("SaveFramePPM", the panoramic camera), read back for
// tests to count their pixels.

#include <string>
#include <vector>

namespace TestEnvironment {

struct PpmImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows from the top, three bytes a pixel

    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // The pixels of the rectangle (edges included) that pass test.
    template <typename Test>
    int Count(int left, int top, int right, int bottom, Test test) const {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) count += test(At(x, y)) ? 1 : 0;
        return count;
    }
};

// The P6 file at path; a test failure (and an empty image) when it is none.
PpmImage ReadPpm(const std::string& path);

}  // namespace TestEnvironment
