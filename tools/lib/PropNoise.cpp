/*
 * Builds smooth noise out of an integer hash. Hash gives each lattice point a fixed number, Value
 * blends the numbers at the corners of the cell around a point, and Fractal sums Value at doubling
 * frequencies. There is no stored state, so points can be evaluated in any order.
 */
#include "tools/lib/PropNoise.h"

#include <cmath>

namespace PropNoise {
namespace {

// Each step can be undone, so different inputs always give different outputs.
uint32_t Mix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join without
// a crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// % keeps the sign of a negative number, hence the second round: -1 with period 4 goes to -1, then
// 3.
int Wrap(int i, int period) { return period > 0 ? ((i % period) + period) % period : i; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Hash mapped to -1..1.
float Signed(int x, int y, int z, uint32_t seed) { return Hash(x, y, z, seed) * 2.0f - 1.0f; }

}  // namespace

float Hash(int x, int y, int z, uint32_t seed) {
    // Mixing after each coordinate makes their order count, so (1, 2) and (2, 1) are unrelated.
    uint32_t h = Mix32(seed * 0x9e3779b9u + 0x632be5abu);
    h = Mix32(h ^ static_cast<uint32_t>(x) * 0x85ebca6bu);
    h = Mix32(h ^ static_cast<uint32_t>(y) * 0xc2b2ae35u);
    h = Mix32(h ^ static_cast<uint32_t>(z) * 0x27d4eb2fu);
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float Value(float x, float y, uint32_t seed, int period) {
    // floorf rather than a plain cast, which would round negatives towards zero and break the
    // pattern there.
    const float fx = floorf(x), fy = floorf(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = Fade(x - fx), ty = Fade(y - fy);
    // Both corners are wrapped, so the last cell of a period blends into the first lattice point.
    const int xa = Wrap(x0, period), xb = Wrap(x0 + 1, period);
    const int ya = Wrap(y0, period), yb = Wrap(y0 + 1, period);
    const float top = Lerp(Signed(xa, ya, 0, seed), Signed(xb, ya, 0, seed), tx);
    const float bottom = Lerp(Signed(xa, yb, 0, seed), Signed(xb, yb, 0, seed), tx);
    return Lerp(top, bottom, ty);
}

float Value(float x, float y, float z, uint32_t seed) {
    const float fx = floorf(x), fy = floorf(y), fz = floorf(z);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy), z0 = static_cast<int>(fz);
    const float tx = Fade(x - fx), ty = Fade(y - fy), tz = Fade(z - fz);
    float planes[2];
    for (int k = 0; k < 2; ++k) {
        const float top = Lerp(Signed(x0, y0, z0 + k, seed), Signed(x0 + 1, y0, z0 + k, seed), tx);
        const float bottom = Lerp(Signed(x0, y0 + 1, z0 + k, seed), Signed(x0 + 1, y0 + 1, z0 + k, seed), tx);
        planes[k] = Lerp(top, bottom, ty);
    }
    return Lerp(planes[0], planes[1], tz);
}

float Fractal(float x, float y, int octaves, float gain, uint32_t seed, int period) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f, scale = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // The period grows with the frequency: a period of 8 at scale 4 wraps every 32 lattice
        // steps, still 8 units of x. A seed per octave keeps the layers from lining up.
        sum += amplitude * Value(x * scale, y * scale, seed + static_cast<uint32_t>(i) * 101u,
                                 period > 0 ? period * static_cast<int>(scale) : 0);
        total += amplitude;
        amplitude *= gain;
        scale *= 2.0f;
    }
    // Summed octaves rarely peak together, so the mean is widened by 1.6; a value can therefore
    // pass 1 in size. octaves must be at least 1, or total is 0.
    return sum / total * 1.6f;
}

float Fractal(float x, float y, float z, int octaves, float gain, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f, scale = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Value(x * scale, y * scale, z * scale, seed + static_cast<uint32_t>(i) * 101u);
        total += amplitude;
        amplitude *= gain;
        scale *= 2.0f;
    }
    return sum / total * 1.6f;
}

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

}  // namespace PropNoise
