/*
 * Builds a fir as two mesh parts, trunk and foliage, and paints a band texture for each. Make lays
 * the trunk, then stacks the tiers from the lowest up, giving AddTier the heights, reach and twist
 * of each. Trunk and AddTier pass their triangles to PropMesh::AddLit with a rough outward
 * direction, and the painters fill the bands those faces refer to, brighter from band to band. A
 * single random stream runs through all the geometry, while the textures draw on seeds of their
 * own.
 */
#include "tools/lib/FirMesh.h"

#include <array>
#include <cmath>

#include "core/Bitmap.h"
#include "tools/lib/PropNoise.h"
#include "tools/lib/PropPalette.h"
#include "tools/lib/Synth.h"
#include "tools/lib/TextureSynth.h"

namespace FirMesh {
namespace {

using PropMesh::Bands;
using TextureSynth::Hex;
using TextureSynth::Mix;
using TextureSynth::Colour;

constexpr float Pi = 3.14159265f;
constexpr int Tiers = 11;
// Must stay even: AddTier alternates tips and gaps, and an odd count would put two tips side by
// side where the ring closes.
constexpr int Segments = 18;
constexpr int TrunkSides = 6;
constexpr int BandCount = 8;

float Range(Synth::Noise& random, float lo, float hi) { return lo + (hi - lo) * random.Uniform(); }

vec3 Ring(float radius, float angle, float y) { return {radius * cosf(angle), y, radius * sinf(angle)}; }

// The light a band was painted for: its level from Light, made a brightness.
float BandBrightness(int band) { return 0.32f + 0.8f * static_cast<float>(band) / static_cast<float>(BandCount - 1); }

struct Tier {
    float base;   // where its branches leave the trunk
    float top;    // its apex on the trunk
    float reach;  // of its longest branches
    float twist;
};

// Builds a tier from three rings and two points: apex, mid and outer make the top; outer, under
// and hub the underside. A segment takes six triangles, so a tier has 108.
void AddTier(MeshFile::Part& part, const Bands& bands, const Tier& tier, Synth::Noise& random) {
    const vec3 apex = {0.0f, tier.top, 0.0f};
    std::array<vec3, Segments> outer, mid, under;
    std::array<float, Segments> angles;
    for (int k = 0; k < Segments; ++k) {
        angles[k] = tier.twist + 2.0f * Pi * static_cast<float>(k) / Segments;
        const bool branch = k % 2 == 0;  // branch tips, and the gaps between them
        const float r = tier.reach * (branch ? 1.0f : 0.7f) * Range(random, 0.9f, 1.08f);
        // Tips sink more than gaps: a tip at r = 2 hangs 0.52 below the tier's base, a gap at r =
        // 1.4 only 0.21, which makes the rim wavy.
        const float droop = r * (branch ? 0.26f : 0.15f);
        outer[k] = Ring(r, angles[k], tier.base - droop);
        // Lowered from the midpoint between apex and rim by 0.07 of the reach, so the slope sags
        // instead of running straight.
        mid[k] = Ring(r * 0.5f, angles[k], (tier.top + outer[k].y) * 0.5f - 0.07f * tier.reach);
        under[k] = Ring(r * 0.3f, angles[k], tier.base + (tier.top - tier.base) * 0.1f);
    }
    // The under ring lies at one height all round, so its first point can stand for the rest.
    const vec3 hub = {0.0f, under[0].y + 0.25f, 0.0f};
    for (int k = 0; k < Segments; ++k) {
        const int n = (k + 1) % Segments;
        const vec3 radial = Ring(1.0f, angles[k] + Pi / Segments, 0.0f);
        // Taken at the middle of the segment and not unit vectors: up is about 1.17 long.
        const vec3 up = radial * 0.6f + vec3{0, 1, 0}, down = radial * 0.4f - vec3{0, 1, 0};
        // One draw per face, in a statement of its own, which fixes the order of the draws.
        auto shift = [&random] { return Range(random, 0.0f, 512.0f); };
        PropMesh::AddLit(part, bands, apex, mid[k], mid[n], up, shift());
        PropMesh::AddLit(part, bands, mid[k], outer[k], outer[n], up, shift());
        PropMesh::AddLit(part, bands, mid[k], outer[n], mid[n], up, shift());
        PropMesh::AddLit(part, bands, outer[k], under[k], under[n], down, shift());
        PropMesh::AddLit(part, bands, outer[k], under[n], outer[n], down, shift());
        PropMesh::AddLit(part, bands, under[k], hub, under[n], down, shift());
    }
}

MeshFile::Part Trunk(float height, const Bands& bands, Synth::Noise& random) {
    MeshFile::Part part;
    // Narrows upward only while 0.02 * height exceeds 0.04, that is, for firs over 2 units high.
    // The top is left uncapped, as it ends inside the crown.
    const float top = height * 0.8f, bottomRadius = 0.02f * height, topRadius = 0.04f;
    const int sections = 3;
    for (int s = 0; s < sections; ++s) {
        const float y0 = top * static_cast<float>(s) / sections, y1 = top * static_cast<float>(s + 1) / sections;
        const float r0 = bottomRadius + (topRadius - bottomRadius) * y0 / top;
        const float r1 = bottomRadius + (topRadius - bottomRadius) * y1 / top;
        for (int k = 0; k < TrunkSides; ++k) {
            const float a0 = 2.0f * Pi * static_cast<float>(k) / TrunkSides, a1 = 2.0f * Pi * static_cast<float>(k + 1) / TrunkSides;
            const vec3 outward = Ring(1.0f, (a0 + a1) * 0.5f, 0.0f);
            // Shared by the two triangles of a side, so that they are not offset against each
            // other along their diagonal.
            const float shift = Range(random, 0.0f, 256.0f);
            PropMesh::AddLit(part, bands, Ring(r0, a0, y0), Ring(r0, a1, y0), Ring(r1, a1, y1), outward, shift);
            PropMesh::AddLit(part, bands, Ring(r0, a0, y0), Ring(r1, a1, y1), Ring(r1, a0, y1), outward, shift);
        }
    }
    return part;
}

// Needles in streaks along the faces, under patches of snow; darker bands for faces in shade.
std::unique_ptr<bitmap32> PaintNeedles(const Bands& bands, uint32_t seed) {
    const Colour dark = Hex(PropPalette::FirDark), midTone = Hex(PropPalette::FirMid), light = Hex(PropPalette::FirLight);
    const Colour snowLit = Hex(PropPalette::SnowLit), snowShade = Hex(PropPalette::SnowShade);
    return PropMesh::PaintBands(bands, [&](int band, int x, int y) {
        // A band has 32 rows; a step of 41 keeps two bands from sampling the same rows of noise.
        const float fx = static_cast<float>(x), fy = static_cast<float>(y + band * 41);
        const float clumps = PropNoise::Fractal(fx / 16.0f, fy / 16.0f, 3, 0.5f, seed, 8);
        const float streaks = 0.5f + 0.5f * PropNoise::Value(fx / 8.0f, fy / 1.5f, seed + 1, 16);
        const float speckle = PropNoise::Hash(x, y, band, seed + 2);
        const float brightness = BandBrightness(band);
        Colour needles = Mix(Mix(dark, midTone, streaks), light, PropNoise::Clamp01(clumps * 0.6f + 0.2f) * streaks);
        needles = needles * (brightness * (0.8f + 0.35f * speckle));
        // Snow lies in streaks along the branches, most on the faces turned up to the sky, which
        // catch the most light.
        const float lying = 0.7f - 0.65f * static_cast<float>(band) / static_cast<float>(BandCount - 1);
        const float streak = PropNoise::Value(fx / 16.0f, fy / 2.5f, seed + 3, 8);
        // The threshold falls from 0.7 in band 0 to 0.05 in band 7; needles fade into snow over
        // the next 0.12.
        const float snow = TextureSynth::SmoothStep(lying, lying + 0.12f, 0.55f * streak + 0.45f * clumps + 0.15f * (speckle - 0.5f));
        const Colour snowColour = Mix(snowShade, snowLit, PropNoise::Clamp01(brightness - 0.15f)) * (0.95f + 0.06f * speckle);
        return Mix(needles, snowColour, snow);
    });
}

std::unique_ptr<bitmap32> PaintBark(const Bands& bands, uint32_t seed) {
    const Colour dark = Hex(PropPalette::BarkDark), grey = Hex(PropPalette::BarkGrey);
    return PropMesh::PaintBands(bands, [&](int band, int x, int y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float furrows = 0.5f + 0.5f * PropNoise::Value(fx / 8.0f, fy / 2.0f, seed, 8);
        // Whole-number division makes each flake two texels wide.
        const float flakes = PropNoise::Hash(x / 2, y, band, seed + 1);
        return Mix(dark, grey, furrows * 0.8f + 0.2f * flakes) * (BandBrightness(band) * 0.95f);
    });
}

}  // namespace

float Reach(float height) { return 0.22f * height; }

PropMesh::Prop Make(float height, uint32_t seed, const std::string& prefix) {
    // Trunk, twists and tiers draw from this in turn, so one extra draw changes everything built
    // after it.
    Synth::Noise random(seed);
    const Bands needles = {128, 256, BandCount, 22.0f, prefix + "_needles.psd"};
    const Bands bark = {64, 256, BandCount, 48.0f, prefix + "_bark.psd"};
    PropMesh::Prop prop;
    prop.mesh.parts.push_back(Trunk(height, bark, random));
    MeshFile::Part foliage;
    // Bases stand one spacing apart, with 1.6 spacings left above the last. At height 10,
    // crownBase is 0.9 and spacing 0.784.
    const float crownBase = 0.09f * height, spacing = (height - crownBase) / (Tiers + 0.6f);
    for (int i = 0; i < Tiers; ++i) {
        Tier tier;
        tier.base = crownBase + spacing * static_cast<float>(i);
        // A tier rises 1.9 spacings, past the base of the next, so no bare trunk shows between
        // them. The last one ends at the height instead: at height 10 its base is 8.74, and 1.9
        // spacings would reach 10.24.
        tier.top = i == Tiers - 1 ? height : tier.base + spacing * 1.9f;
        // At height 10 this runs from 2.35 for the lowest tier to about 0.52 for the last; the
        // added 0.15 keeps the tip from shrinking to a needle.
        tier.reach = Reach(height) * powf((height - tier.base) / (height - crownBase), 0.9f) + 0.15f;
        tier.twist = Range(random, 0.0f, 2.0f * Pi);
        AddTier(foliage, needles, tier, random);
    }
    prop.mesh.parts.push_back(std::move(foliage));
    prop.textures.push_back({needles.texture, PaintNeedles(needles, seed + 10)});
    prop.textures.push_back({bark.texture, PaintBark(bark, seed + 20)});
    return prop;
}

}  // namespace FirMesh
