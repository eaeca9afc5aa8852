#pragma once
// The image of one speck of the snow the board throws up.

#include <memory>

#include "core/Bitmap.h"

namespace SprayImage {

constexpr int Side = 32;

// "snow-particle.psd": Side square, a loose clump of snow grains, white with a blue cast where
// it thins out, its cover in alpha on a transparent ground; written without a resolution, so
// the game draws it at its default quad size.
std::unique_ptr<bitmap32> SnowParticle();

}  // namespace SprayImage
