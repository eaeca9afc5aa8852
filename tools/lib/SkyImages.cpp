/*
 * Paints the weather's bitmaps from formulas and hands each to the caller as a new image. The
 * skies differ only in the colour stops they give one shared helper, which fills the rows alike.
 * The clouds and the snowflake are computed texel by texel, with their cover packed into the low
 * byte of the pixel.
 */
#include "tools/lib/SkyImages.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/TextureSynth.h"

namespace SkyImages {
namespace {

using TextureSynth::Colour;
using TextureSynth::Hex;
using TextureSynth::Ramp;

constexpr uint32_t CloudSeed = 2407;

// A sky image from a ramp over its columns, horizon (0) to zenith (1).
std::unique_ptr<bitmap32> Sky(const Ramp& ramp) {
    auto image = std::make_unique<bitmap32>(SkyColumns, SkyRows);
    for (int x = 0; x < SkyColumns; ++x) {
        // Dividing by SkyColumns - 1 puts column 14 exactly at 1, so a stop at k / 14 lands on
        // column k.
        const uint32_t pixel = TextureSynth::Pixel(ramp(static_cast<float>(x) / (SkyColumns - 1)));
        for (int y = 0; y < SkyRows; ++y) image->pixels[y * SkyColumns + x] = pixel;
    }
    return image;
}

// Alpha replaces the low byte. The clamp keeps the rounded value within 0..255, so it cannot spill
// into the colour bits above.
uint32_t WithAlpha(Colour colour, float alpha) {
    const float clamped = std::clamp(alpha, 0.0f, 1.0f);
    return (TextureSynth::Pixel(colour) & 0xFFFFFF00u) | static_cast<uint32_t>(lrintf(clamped * 255.0f));
}

}  // namespace

std::unique_ptr<bitmap32> ClearSky() {
    // The first five columns are the game's own sky before any image is read.
    return Sky({{{0.0f, Hex(0xCEE2E3)},
                 {1 / 14.0f, Hex(0xA1BBC8)},
                 {2 / 14.0f, Hex(0x768EB9)},
                 {3 / 14.0f, Hex(0x4874A1)},
                 {4 / 14.0f, Hex(0x42659B)},
                 {1.0f, Hex(0x1C3A80)}}});
}

std::unique_ptr<bitmap32> SunsetSky() {
    return Sky({{{0.0f, Hex(0xF5A85C)},
                 {1 / 14.0f, Hex(0xEC8C5A)},
                 {3 / 14.0f, Hex(0xC8707A)},
                 {6 / 14.0f, Hex(0x7E5E8E)},
                 {1.0f, Hex(0x232A5C)}}});
}

std::unique_ptr<bitmap32> SnowingSky() { return Sky({{{0.0f, Hex(0xC4C8CE)}, {1.0f, Hex(0x8E949E)}}}); }

std::unique_ptr<bitmap32> WhiteoutSky() { return Sky({{{0.0f, Hex(0xEEF0F2)}, {1.0f, Hex(0xDCE0E5)}}}); }

std::unique_ptr<bitmap32> Clouds() {
    TextureSynth::Field density = TextureSynth::Fractal(CloudSide, 4, 4, 6, 0.55f, CloudSeed);
    TextureSynth::Normalise(density);
    // About 45% of the texels lie below this quantile and come out with no cover, whatever the
    // noise's own distribution.
    const float clearBelow = TextureSynth::Quantile(density, 0.45f);
    const Colour edge = Hex(0xFFFFFF), core = Hex(0xB4BAC4);
    auto image = std::make_unique<bitmap32>(CloudSide, CloudSide);
    for (int y = 0; y < CloudSide; ++y) {
        for (int x = 0; x < CloudSide; ++x) {
            const float d = density.At(x, y);
            const float cover = TextureSynth::SmoothStep(clearBelow, 1.0f, d);
            // Opacity is full by a cover of 0.35 while the colour goes on greying up to 1, so
            // edges stay thin and white. The 0.9 lets some sky through even the cores.
            const float alpha = TextureSynth::SmoothStep(0.0f, 0.35f, cover) * 0.9f;
            image->pixels[y * CloudSide + x] = WithAlpha(TextureSynth::Mix(edge, core, cover), alpha);
        }
    }
    return image;
}

std::unique_ptr<bitmap32> Snowflake() {
    auto image = std::make_unique<bitmap32>(FlakeSide, FlakeSide);
    const float centre = FlakeSide * 0.5f, radius = FlakeSide * 0.45f;
    for (int y = 0; y < FlakeSide; ++y) {
        for (int x = 0; x < FlakeSide; ++x) {
            // Measured from the texel's middle, which keeps the flake symmetric. The outermost
            // texels are at least 15.5 from the centre against a radius of 14.4, so the border is
            // fully transparent.
            const float r = hypotf(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre) / radius;
            const float alpha = 1.0f - TextureSynth::SmoothStep(0.35f, 1.0f, r);
            image->pixels[y * FlakeSide + x] = WithAlpha(Hex(0xFFFFFF), alpha);
        }
    }
    return image;
}

}  // namespace SkyImages
