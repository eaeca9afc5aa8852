#pragma once
// PNG files of RGB images for people to look at, written without a compression library: the
// image data goes in stored (uncompressed) deflate blocks.

#include <cstdint>
#include <string>
#include <vector>

namespace TestEnvironment {

// The PNG file of width x height pixels, rgb rows of three bytes a pixel from the top.
std::string Png(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace TestEnvironment
