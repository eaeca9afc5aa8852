#pragma once
// Noise for shaping and painting the props, evaluated at any point: lattice value noise in two
// and three dimensions (in two optionally wrapping, so a texture tiles) and octaves of it. Where
// a whole tiling field is wanted, tools/lib/TextureSynth.h makes it. Deterministic: the same seed
// gives the same values on every machine.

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

float Clamp01(float x);

}  // namespace PropNoise
