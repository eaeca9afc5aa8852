#include "tools/lib/SurfaceTextures.h"

#include <cmath>

#include "core/Bitmap.h"
#include "formats/Assert.h"
#include "tools/lib/TextureSynth.h"

namespace SurfaceTextures {

namespace {

using namespace TextureSynth;

const int N = Size;

// A type's seed drives what both its variants share; a variant's seed what tells them apart.
struct Seeds {
    uint32_t type;
    uint32_t variant;
};

Colour Lighten(Colour c, float amount) { return {c.r + amount, c.g + amount, c.b + amount}; }

float Coordinate(int texel) { return static_cast<float>(texel) + 0.5f; }

// Sets about fraction of the texels part of the way (opacity low..high) to colour: grains, chips
// and sparkles a texel across.
void Speckle(Image& image, float fraction, uint32_t seed, Colour colour, float low, float high) {
    Synth::Noise random = Random(seed);
    for (Colour& texel : image.texels) {
        const bool hit = random.Uniform() < fraction;
        const float opacity = low + (high - low) * random.Uniform();
        if (hit) texel = Mix(texel, colour, opacity);
    }
}

// Parallel crests along the wave vector (kx, ky) cycles across the texture, their phase moved by
// amount radians times the bend field: ripples that tile and wander.
float RipplePhase(int x, int y, int kx, int ky, const Field& bend, float amount) {
    return 2.0f * Synth::Pi * (static_cast<float>(kx) * Coordinate(x) + static_cast<float>(ky) * Coordinate(y)) / N +
           amount * bend.At(x, y);
}

// A wind ripple's profile over its phase: a long windward slope and a short steep lee.
float RippleProfile(float phase) { return std::sin(phase) + 0.35f * std::sin(2.0f * phase); }

// Wind ripples along (kx, ky), about -1..1: their crests, bent by the type's seed, are the same
// in both variants; where they show and where they fade out is the variant's own.
Field WindRipples(const Seeds& seeds, int kx, int ky, float bendAmount, float fadeLow, float fadeHigh) {
    const Field bend = Fractal(N, 3, 3, 3, 0.5f, seeds.type + 1);
    const Field envelope = Fractal(N, 3, 3, 4, 0.5f, seeds.variant + 101);
    Field out(N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            out.At(x, y) = RippleProfile(RipplePhase(x, y, kx, ky, bend, bendAmount)) *
                           SmoothStep(fadeLow, fadeHigh, envelope.At(x, y));
    return out;
}

// Forest floor: snow dimmed under the canopy, with patches of needle litter and moss where it has
// melted back round the trunks, flecked with what snow is left; needles shed round them, twigs
// and fallen sprigs.
Image Forest(const Seeds& seeds) {
    const uint32_t s = seeds.variant;
    const Field patches = Warp(Fractal(N, 5, 5, 5, 0.6f, s + 1), Fractal(N, 4, 4, 3, 0.5f, s + 2),
                               Fractal(N, 4, 4, 3, 0.5f, s + 3), 9.0f);
    const Field flecks = Fractal(N, 24, 24, 3, 0.5f, s + 4);
    const Field grain = WhiteNoise(N, s + 5);
    const Field litterTone = Fractal(N, 16, 16, 4, 0.6f, s + 6);
    const Field drift = Fractal(N, 4, 4, 5, 0.5f, s + 7);
    const float edge = Quantile(patches, 0.76f);  // a quarter of the floor is bare
    const Ramp litter{{{0.0f, Hex(0x3b3226)}, {0.4f, Hex(0x54432f)}, {0.65f, Hex(0x37402e)}, {1.0f, Hex(0x4b5238)}}};
    Field bare(N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Thinning snow breaks up into specks of litter showing through.
            const float open = SmoothStep(edge - 0.08f, edge + 0.12f, patches.At(x, y) + 0.1f * grain.At(x, y));
            bare.At(x, y) = open * (0.6f + 0.4f * SmoothStep(-0.35f, 0.25f, flecks.At(x, y)));
        }
    // Needles lie thickest round the bare patches, under the branches that shed them.
    const Field shed = Blur(bare, 5);
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float g = grain.At(x, y);
            Colour snow = Lighten(Hex(0xdcdfe4), 0.03f * drift.At(x, y) + 0.015f * g);
            snow = Mix(snow, Hex(0xc4c1b8), 0.5f * shed.At(x, y));
            const Colour ground = litter(0.5f + 0.6f * litterTone.At(x, y)) * (1.0f + 0.3f * g);
            out.At(x, y) = Mix(snow, ground, bare.At(x, y));
        }
    Synth::Noise random = Random(s + 8);
    for (int i = 0; i < 9000; ++i) {
        const float x = random.Uniform() * N, y = random.Uniform() * N, angle = random.Uniform() * 2.0f * Synth::Pi;
        const float length = 0.6f + random.Uniform(), keep = random.Uniform();
        if (keep > 0.12f + 1.6f * shed.Sample(x, y)) continue;
        Stroke(out, x, y, x + length * std::cos(angle), y + length * std::sin(angle), 0.35f, Hex(0x3b2a18),
               0.4f + 0.4f * random.Uniform());
    }
    for (int i = 0; i < 220; ++i) {
        // A twig: two slightly bent segments.
        float x = random.Uniform() * N, y = random.Uniform() * N, angle = random.Uniform() * 2.0f * Synth::Pi;
        const float width = 0.4f + 0.3f * random.Uniform();
        const Colour bark = Mix(Hex(0x2a1d12), Hex(0x5a4330), random.Uniform());
        for (int part = 0; part < 2; ++part) {
            const float length = 1.2f + 2.5f * random.Uniform();
            const float ex = x + length * std::cos(angle), ey = y + length * std::sin(angle);
            Stroke(out, x, y, ex, ey, width, bark, 0.8f);
            x = ex;
            y = ey;
            angle += 0.6f * random.White();
        }
    }
    for (int i = 0; i < 16; ++i) {
        // A fallen spruce sprig: a stem with tufts of needles along it.
        const float x = random.Uniform() * N, y = random.Uniform() * N, angle = random.Uniform() * 2.0f * Synth::Pi;
        const float length = 5.0f + 7.0f * random.Uniform();
        const float dx = std::cos(angle), dy = std::sin(angle);
        Stroke(out, x, y, x + length * dx, y + length * dy, 0.55f, Hex(0x33241a), 0.9f);
        for (float t = 1.0f; t < length; t += 1.2f + random.Uniform()) {
            const float side = random.Uniform() < 0.5f ? -1.0f : 1.0f;
            const float px = x + t * dx, py = y + t * dy;
            const float tx = px + 1.6f * (0.5f * dx - side * dy), ty = py + 1.6f * (0.5f * dy + side * dx);
            Stroke(out, px, py, tx, ty, 0.9f, Mix(Hex(0x1c2b17), Hex(0x2f4224), random.Uniform()), 0.75f);
        }
    }
    return out;
}

// Ice: a blue-grey sheen streaked by the wind, milky streaks of frozen-in snow, white cracks
// where it has broken and finer ones between.
Image Ice(const Seeds& seeds) {
    const uint32_t s = seeds.variant;
    const Field wx = Fractal(N, 4, 4, 4, 0.5f, s + 1), wy = Fractal(N, 4, 4, 4, 0.5f, s + 2);
    const Field sheen = Warp(Fractal(N, 4, 10, 5, 0.6f, s + 3), wx, wy, 10.0f);
    const Field milky = Warp(Fractal(N, 4, 10, 5, 0.6f, s + 4), wx, wy, 6.0f);
    const Field grain = WhiteNoise(N, s + 5);
    const CellPattern cracks = Cells(N, 6, s + 6, &wx, &wy, 12.0f);
    const CellPattern fine = Cells(N, 20, s + 7, &wx, &wy, 5.0f);
    const Field keep = Fractal(N, 4, 4, 3, 0.5f, s + 8), keepFine = Fractal(N, 8, 8, 3, 0.5f, s + 9);
    const float milkyLow = Quantile(milky, 0.8f), milkyHigh = Quantile(milky, 0.99f);
    const Ramp ice{{{0.0f, Hex(0x587081)}, {0.5f, Hex(0x7f98a9)}, {1.0f, Hex(0xaabdcb)}}};
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            Colour c = Lighten(ice(0.5f + 0.55f * sheen.At(x, y)), 0.012f * grain.At(x, y));
            c = Mix(c, Hex(0xcdd8e0), 0.55f * SmoothStep(milkyLow, milkyHigh, milky.At(x, y)));
            const float crack = Border(cracks, x, y, 0.8f) * SmoothStep(-0.2f, 0.25f, keep.At(x, y));
            const float hairline = Border(fine, x, y, 0.6f) * SmoothStep(0.0f, 0.4f, keepFine.At(x, y));
            c = Mix(c, Hex(0xe6eef3), 0.8f * crack + 0.3f * hairline * (1.0f - crack));
            out.At(x, y) = c;
        }
    Speckle(out, 0.003f, s + 10, Hex(0xf2f6f8), 0.2f, 0.5f);  // air bubbles
    return out;
}

// Granular snow: old snow refrozen into coarse grains, a little grey, clumped, with sparkling
// facets.
Image Granular(const Seeds& seeds) {
    const uint32_t s = seeds.variant;
    const CellPattern clumps = Cells(N, 64, s + 1);
    const Field mid = Fractal(N, 8, 8, 5, 0.6f, s + 2);
    const Field dirt = Fractal(N, 3, 3, 4, 0.5f, s + 3);
    const Field grain = WhiteNoise(N, s + 4);
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float shade = 0.1f * (clumps.tone.At(x, y) - 0.5f) + 0.05f * clumps.facet.At(x, y) -
                                0.04f * Border(clumps, x, y, 0.8f) + 0.03f * mid.At(x, y) + 0.05f * grain.At(x, y);
            const Colour c = Lighten(Hex(0xd3d8de), shade);
            out.At(x, y) = c * (0.985f + 0.015f * dirt.At(x, y));
        }
    Speckle(out, 0.02f, s + 5, Hex(0xffffff), 0.7f, 1.0f);
    Speckle(out, 0.003f, s + 6, Hex(0xd8ecff), 0.7f, 1.0f);
    Speckle(out, 0.002f, s + 7, Hex(0xfff3d6), 0.7f, 1.0f);
    return out;
}

// Hardpack: a groomed piste. The groomer's passes run down the texture side by side, each
// combing fine corduroy ribs that wander a little; a low ridge of loose snow marks where passes
// overlap, and riding has worn the ribs flat in places.
Image Hardpack(const Seeds& seeds) {
    const int passes = 12, ribsPerPass = 7;
    const int ribs = passes * ribsPerPass;  // a rib every 3 texels, whole passes across
    const Field wobble = GradientNoise(N, 2, 6, seeds.type + 1);
    const Field wear = Fractal(N, 4, 4, 5, 0.55f, seeds.variant + 1);
    const Field uneven = Fractal(N, 4, 4, 5, 0.5f, seeds.variant + 2);
    const Field grain = WhiteNoise(N, seeds.variant + 3);
    Synth::Noise random = Random(seeds.type + 2);
    float phase[passes], tone[passes];
    for (int p = 0; p < passes; ++p) {
        phase[p] = 2.0f * Synth::Pi * random.Uniform();
        tone[p] = 0.01f * random.White();
    }
    const float passWidth = static_cast<float>(N) / passes;
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The passes wander with the ribs, so their seams stay parallel to them.
            const float along = Coordinate(x) + 1.0f * wobble.At(x, y);
            const int pass = static_cast<int>(std::floor(along / passWidth));
            const float across = along - static_cast<float>(pass) * passWidth;
            const float rib =
                std::cos(2.0f * Synth::Pi * static_cast<float>(ribs) * along / N + phase[(pass + passes) % passes]);
            const float depth = 1.0f - 0.65f * SmoothStep(0.0f, 0.7f, wear.At(x, y));
            const float seam = 1.0f - SmoothStep(0.3f, 1.6f, std::fmin(across, passWidth - across));
            const float g = grain.At(x, y);
            const float shade = tone[(pass + passes) % passes] + 0.05f * depth * rib * (1.0f - seam) +
                                0.02f * uneven.At(x, y) + 0.012f * g + seam * (0.012f + 0.025f * g);
            out.At(x, y) = Lighten(Hex(0xdfe4ea), shade);
        }
    return out;
}

// Powder: fresh snow, soft and bright, drifted into faint wind ripples that come and go, with
// the odd sparkle.
Image Powder(const Seeds& seeds) {
    const Field ripples = WindRipples(seeds, 6, 18, 2.5f, -0.3f, 0.5f);
    const Field drift = Fractal(N, 3, 3, 5, 0.45f, seeds.variant + 1);
    const Field grain = WhiteNoise(N, seeds.variant + 2);
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float d = drift.At(x, y);
            // The hollows of the drifts hold a little blue.
            const Colour c = Mix(Hex(0xf1f5fa), Hex(0xe9eff7), SmoothStep(0.0f, -0.9f, d));
            out.At(x, y) = Lighten(c, 0.01f * d + 0.018f * ripples.At(x, y) + 0.008f * grain.At(x, y));
        }
    Speckle(out, 0.0025f, seeds.variant + 3, Hex(0xffffff), 0.3f, 0.7f);
    return out;
}

// Rock: grey-brown bedrock broken into angular faceted blocks along dark fractures, finer cracks
// between, gritty grain, lichen, and snow caught in some of the fractures.
Image Rock(const Seeds& seeds) {
    const uint32_t s = seeds.variant;
    const Field wx = Fractal(N, 4, 4, 4, 0.5f, s + 1), wy = Fractal(N, 4, 4, 4, 0.5f, s + 2);
    const CellPattern blocks = Cells(N, 7, s + 3, &wx, &wy, 10.0f);
    const CellPattern chips = Cells(N, 20, s + 4, &wx, &wy, 3.0f);
    const Field body = Fractal(N, 6, 6, 5, 0.55f, s + 5);
    const Field keep = Fractal(N, 5, 5, 3, 0.5f, s + 6), keepFine = Fractal(N, 6, 6, 3, 0.5f, s + 7);
    const Field lichen = Fractal(N, 24, 24, 3, 0.5f, s + 8);
    const Field hollows = Fractal(N, 5, 5, 5, 0.55f, s + 9);
    const Field grain = WhiteNoise(N, s + 10);
    const float lichenEdge = Quantile(lichen, 0.95f);
    const float snowLow = Quantile(hollows, 0.7f), snowHigh = Quantile(hollows, 0.9f);
    const Ramp stone{{{0.0f, Hex(0x474442)}, {0.4f, Hex(0x6a6661)}, {0.7f, Hex(0x837d76)}, {1.0f, Hex(0x9a948c)}}};
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float block = blocks.tone.At(x, y);
            const float facets = 0.22f * blocks.facet.At(x, y) + 0.1f * chips.facet.At(x, y);
            Colour c = stone(0.5f + 0.4f * body.At(x, y) + 0.15f * (block - 0.5f) + facets);
            // Some blocks weather browner than others.
            c = Mix(c, {c.r * 1.05f, c.g * 0.98f, c.b * 0.9f}, block * block);
            c = c * (1.0f + 0.08f * grain.At(x, y));
            c = Mix(c, Hex(0x7f8050), 0.4f * SmoothStep(lichenEdge, lichenEdge + 0.08f, lichen.At(x, y)));
            const float crack = Border(blocks, x, y, 1.0f) * SmoothStep(-0.3f, 0.1f, keep.At(x, y));
            const float hairline = Border(chips, x, y, 0.6f) * SmoothStep(0.0f, 0.4f, keepFine.At(x, y));
            const Colour filling = Mix(Hex(0x221e1a), Hex(0xd6dce4), SmoothStep(snowLow, snowHigh, hollows.At(x, y)));
            out.At(x, y) = Mix(c, filling, 0.85f * crack + 0.4f * hairline * (1.0f - crack));
        }
    return out;
}

// Sand: warm beige grains of mixed colour in soft wind ripples, with a scatter of pebbles.
Image Sand(const Seeds& seeds) {
    const Field ripples = WindRipples(seeds, 10, 22, 3.0f, -0.4f, 0.4f);
    const Field tone = Fractal(N, 5, 5, 5, 0.5f, seeds.variant + 1);
    const Field grain = WhiteNoise(N, seeds.variant + 3);
    const Field hue = WhiteNoise(N, seeds.variant + 4);
    const Ramp sand{{{0.0f, Hex(0xa08862)}, {0.5f, Hex(0xc1a97f)}, {1.0f, Hex(0xd3be97)}}};
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            Colour c = sand(0.5f + 0.25f * tone.At(x, y));
            c = c * (1.0f + 0.05f * ripples.At(x, y) + 0.06f * grain.At(x, y));
            c.b *= 1.0f + 0.05f * hue.At(x, y);
            out.At(x, y) = c;
        }
    Speckle(out, 0.025f, seeds.variant + 5, Hex(0x6b5a45), 0.3f, 0.6f);
    Speckle(out, 0.02f, seeds.variant + 6, Hex(0xeee3c8), 0.3f, 0.6f);
    Synth::Noise random = Random(seeds.variant + 7);
    for (int i = 0; i < 90; ++i) {
        const float x = random.Uniform() * N, y = random.Uniform() * N;
        const Colour pebble = Mix(Hex(0x5e5650), Hex(0x9a8d7d), random.Uniform());
        Stroke(out, x, y, x + random.White(), y + random.White(), 0.8f + 1.0f * random.Uniform(), pebble, 0.9f);
    }
    return out;
}

// Asphalt: dark grey binder full of light and dark chips, polished lighter in places, with soft
// darker stains and a few sealed cracks.
Image Asphalt(const Seeds& seeds) {
    const uint32_t s = seeds.variant;
    const Field wx = Fractal(N, 4, 4, 4, 0.5f, s + 1), wy = Fractal(N, 4, 4, 4, 0.5f, s + 2);
    const Field wear = Fractal(N, 4, 4, 5, 0.55f, s + 3);
    const Field stains = Fractal(N, 3, 3, 4, 0.5f, s + 4);
    const Field grain = WhiteNoise(N, s + 5);
    const CellPattern cracks = Cells(N, 4, s + 6, &wx, &wy, 8.0f);
    const Field keep = Fractal(N, 4, 4, 3, 0.5f, s + 7);
    const float stainEdge = Quantile(stains, 0.8f);
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            Colour c = Lighten(Hex(0x3c3d40), 0.03f * wear.At(x, y) + 0.05f * grain.At(x, y));
            c = c * (1.0f - 0.15f * SmoothStep(stainEdge, stainEdge + 0.3f, stains.At(x, y)));
            const float crack = Border(cracks, x, y, 0.7f) * SmoothStep(0.15f, 0.45f, keep.At(x, y));
            out.At(x, y) = Mix(c, Hex(0x141416), 0.85f * crack);
        }
    Speckle(out, 0.04f, s + 8, Hex(0x8a8a88), 0.5f, 0.9f);
    Speckle(out, 0.03f, s + 9, Hex(0x18181a), 0.5f, 0.9f);
    return out;
}

// Water: dark blue-green, its surface in wind waves that both variants share, the crests
// lighter, fine ripples over them, and glints of sky strung along the crests.
Image Water(const Seeds& seeds) {
    struct Wave {
        int kx, ky;
        float amplitude;
    };
    // Mostly from one quarter, as a wind drives them; whole cycles across, so they tile.
    const Wave waves[] = {{5, 12, 1.0f}, {2, 15, 0.8f}, {9, 13, 0.7f}, {-3, 19, 0.55f},
                          {13, 20, 0.45f}, {6, 27, 0.4f}, {-9, 30, 0.3f}, {18, 33, 0.25f}};
    const Field bend = Fractal(N, 3, 3, 4, 0.5f, seeds.type + 1);
    Synth::Noise random = Random(seeds.type + 2);
    Field height(N);
    for (const Wave& wave : waves) {
        const float phase = 2.0f * Synth::Pi * random.Uniform();
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x)
                height.At(x, y) +=
                    wave.amplitude * std::sin(RipplePhase(x, y, wave.kx, wave.ky, bend, 3.0f) + phase) / 2.5f;
    }
    const Field depth = Fractal(N, 3, 3, 4, 0.5f, seeds.variant + 1);
    const Field ripples = Fractal(N, 32, 32, 2, 0.5f, seeds.variant + 2);
    const Field sparkle = WhiteNoise(N, seeds.variant + 3);
    const float crestLow = Quantile(height, 0.75f), crestHigh = Quantile(height, 0.99f);
    const Ramp water{{{0.0f, Hex(0x0f2a33)}, {0.5f, Hex(0x16393f)}, {1.0f, Hex(0x1d4a4c)}}};
    Image out(N, {0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float h = height.At(x, y) + 0.12f * ripples.At(x, y);
            const float crest = SmoothStep(crestLow, crestHigh, h);
            Colour c = Mix(water(0.5f + 0.5f * depth.At(x, y)), Hex(0x2f686b), 0.6f * crest);
            const float glint = SmoothStep(0.6f, 0.95f, crest) * SmoothStep(0.6f, 0.9f, sparkle.At(x, y));
            out.At(x, y) = Mix(c, Hex(0xcfe2e6), 0.75f * glint);
        }
    return out;
}

struct Recipe {
    Image (*make)(const Seeds&);
    uint32_t mean;  // 0xRRGGBB both variants are set to
};

// In the order of Ground.
const Recipe Recipes[] = {
    {Forest, 0xbbbbbb}, {Ice, 0x869dad},  {Granular, 0xccd1d7}, {Hardpack, 0xdfe4ea}, {Powder, 0xf0f4fa},
    {Rock, 0x726b62},   {Sand, 0xbfa87f}, {Asphalt, 0x3c3d40},  {Water, 0x183c42},
};
static_assert(sizeof Recipes / sizeof Recipes[0] == static_cast<size_t>(Ground::Water) + 1, "a recipe per ground");

}  // namespace

std::unique_ptr<bitmap32> Texture(Ground ground, int variant) {
    KESTRUNE_ASSERT(variant == 0 || variant == 1, "ask for texture 0 or 1 of a type");
    const uint32_t index = static_cast<uint32_t>(ground);
    const Recipe& recipe = Recipes[index];
    const Seeds seeds{0x6b657374u + 7919u * index, 0x72756e65u + 7919u * index + 104729u * static_cast<uint32_t>(variant)};
    Image image = recipe.make(seeds);
    SetMean(image, Hex(recipe.mean));
    return WithLevels(image, StoredLevels);
}

std::unique_ptr<bitmap32> ShadeTable() {
    // Each channel rises from the shade's colour to the sun's along its own curve; blue rises
    // first, so the half-lit slopes stay cool and only the sunlit ones turn warm.
    const Colour shade = Hex(0x425a8c), sun = Hex(0xfffbf2);
    const float gamma[3] = {1.2f, 1.05f, 0.8f};
    auto table = std::make_unique<bitmap32>(256, 1);
    for (int i = 0; i < 256; ++i) {
        const float t = static_cast<float>(i) / 255.0f;
        table->pixels[i] = Pixel({shade.r + (sun.r - shade.r) * std::pow(t, gamma[0]),
                                  shade.g + (sun.g - shade.g) * std::pow(t, gamma[1]),
                                  shade.b + (sun.b - shade.b) * std::pow(t, gamma[2])});
    }
    return table;
}

std::unique_ptr<bitmap32> DetailGrain() {
    const Field mottling = Fractal(DetailSize, 16, 16, 4, 0.55f, 0x64657461u);
    const Field grain = WhiteNoise(DetailSize, 0x696c6772u);
    Image image(DetailSize, {0.0f, 0.0f, 0.0f});
    for (int y = 0; y < DetailSize; ++y)
        for (int x = 0; x < DetailSize; ++x) {
            const float tone = 0.5f + 0.5f * mottling.At(x, y);
            const float speck = 0.12f * SmoothStep(0.8f, 1.0f, grain.At(x, y));
            const float v = std::fmax(0.0f, 0.012f + 0.024f * tone + speck);
            image.At(x, y) = {v, v, 1.05f * v};  // a touch cool, like the snow's sparkle
        }
    return WithLevels(image, 1);
}

}  // namespace SurfaceTextures
