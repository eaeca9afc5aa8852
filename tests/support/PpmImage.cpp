/*
 * Reads a binary PPM into memory and reports a bad header or missing pixels as test failures.
 */
#include "support/PpmImage.h"

#include <gtest/gtest.h>

#include <fstream>

namespace TestEnvironment {

PpmImage ReadPpm(const std::string& path) {
    PpmImage image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    // Takes just the one separator byte, since pixel bytes may look like blanks too.
    in.get();
    if (magic != "P6" || !in.good() || image.width <= 0 || image.height <= 0 || maximum != 255) {
        ADD_FAILURE() << path << " is no binary PPM";
        return PpmImage{};
    }
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    // The image keeps its full size then, unread bytes zero.
    EXPECT_TRUE(in.good()) << path << " ends early";
    return image;
}

}  // namespace TestEnvironment
