/*
 * Builds one soft clump of snow as a bitmap. A fixed seed scatters a few round grains about the
 * middle, their covers are merged at each texel, and a little noise roughens the result. That one
 * cover then sets both the tint and the alpha.
 */
#include "tools/lib/SprayImage.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/TextureSynth.h"

namespace SprayImage {
namespace {

using TextureSynth::Colour;

constexpr uint32_t Seed = 4407;
constexpr int Grains = 7;
constexpr float ClumpRadius = 0.4f;  // of the side, where the grains sit
constexpr float GrainRadius = 0.26f;

struct Grain {
    float x, y, radius;
};

// Soft grains scattered about the centre; each covers fully at its middle and fades to its rim.
float Cover(const Grain* grains, float x, float y) {
    float cover = 0.0f;
    for (int i = 0; i < Grains; ++i) {
        const float d = hypotf(x - grains[i].x, y - grains[i].y) / grains[i].radius;
        const float g = std::max(0.0f, 1.0f - d * d);
        // Joins covers as a union, so overlaps never pass 1 and grain order does not matter: two
        // halves give 0.75.
        cover = 1.0f - (1.0f - cover) * (1.0f - g * g);
    }
    return cover;
}

}  // namespace

std::unique_ptr<bitmap32> SnowParticle() {
    Synth::Noise random = TextureSynth::Random(Seed);
    Grain grains[Grains];
    for (Grain& grain : grains) {
        const float angle = random.Uniform() * 2.0f * Synth::Pi;
        // The square root spreads the centres evenly over the disc instead of crowding its middle.
        // They stay within 0.2 of the centre.
        const float distance = sqrtf(random.Uniform()) * ClumpRadius * 0.5f;
        grain = {0.5f + cosf(angle) * distance, 0.5f + sinf(angle) * distance, GrainRadius * (0.6f + 0.5f * random.Uniform())};
    }
    const TextureSynth::Field grit = TextureSynth::WhiteNoise(Side, Seed + 1);
    const Colour white = TextureSynth::Hex(0xFFFFFF), shade = TextureSynth::Hex(0xC6D6F0);
    auto image = std::make_unique<bitmap32>(Side, Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / Side, v = (static_cast<float>(y) + 0.5f) / Side;
            // Without the clamp, a cover above 1 would carry into the blue bits when packed below.
            const float cover = std::clamp(Cover(grains, u, v) * (0.92f + 0.08f * grit.At(x, y)), 0.0f, 1.0f);
            const uint32_t rgb = TextureSynth::Pixel(TextureSynth::Mix(shade, white, cover)) & 0xFFFFFF00u;
            image->pixels[y * Side + x] = rgb | static_cast<uint32_t>(lrintf(cover * 255.0f));
        }
    }
    return image;
}

}  // namespace SprayImage
