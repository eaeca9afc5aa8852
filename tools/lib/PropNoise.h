#pragma once
// Noise and colour for painting the props' images and textures: lattice value noise in two and
// three dimensions (optionally wrapping, so a texture tiles), octaves of it, and colours packed
// into bitmap32 pixels. Deterministic: the same seed gives the same values on every machine.

#include <cstdint>

namespace PropNoise {

// A value in 0..1 for each lattice point and seed.
float Hash(int x, int y, int z, uint32_t seed);

// Smooth noise in -1..1 with features about one unit apart. With period > 0 the lattice wraps
// every period units in x and y, so the noise tiles.
float Value(float x, float y, uint32_t seed, int period = 0);
float Value(float x, float y, float z, uint32_t seed);

// Octaves of Value, each twice as fine and gain times as strong, scaled back to about -1..1.
// With period > 0 each octave wraps (its period doubling with it).
float Fractal(float x, float y, int octaves, float gain, uint32_t seed, int period = 0);
float Fractal(float x, float y, float z, int octaves, float gain, uint32_t seed);

struct Rgb {
    float r, g, b;
};
Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb c, float k);
Rgb operator*(Rgb a, Rgb b);  // channel by channel
Rgb Mix(Rgb a, Rgb b, float t);  // a at 0, b at 1
Rgb Hex(uint32_t rgb);  // 0xRRGGBB

float Clamp01(float x);
float SmoothStep(float edge0, float edge1, float x);

// A bitmap32 pixel: red in the top byte, alpha in the low byte; channels clamped to 0..1.
uint32_t Pixel(Rgb colour, float alpha = 1.0f);
// The colour and alpha of such a pixel.
Rgb ColourOf(uint32_t pixel);
float AlphaOf(uint32_t pixel);

}  // namespace PropNoise
