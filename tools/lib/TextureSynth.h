#pragma once
// Building blocks of the generators' image synthesis: square fields of values and colour images
// whose every access wraps round the edges, so whatever is made of them tiles; noise and cell
// patterns on lattices that fit the image a whole number of times; blurs, ramps, strokes, and the
// packing of a texture with its smaller levels into one bitmap. Deterministic: the same seeds give
// the same images on every machine.

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/lib/Synth.h"

class bitmap32;

namespace TextureSynth {

// A seeded generator whose seed is scrambled first, so neighbouring seeds give unrelated streams.
Synth::Noise Random(uint32_t seed);

// size x size values, row by row; coordinates outside wrap round.
struct Field {
    explicit Field(int size, float value = 0.0f);
    float& At(int x, int y);
    float At(int x, int y) const;
    // Bilinear between texel centres; (0.5, 0.5) is texel (0, 0)'s centre.
    float Sample(float x, float y) const;

    int size;
    std::vector<float> values;
};

struct Colour {
    float r, g, b;
};
Colour operator+(Colour a, Colour b);
Colour operator*(Colour c, float k);
// a at t = 0, b at t = 1 (t is not clamped).
Colour Mix(Colour a, Colour b, float t);
// The colour of 0xRRGGBB, each byte / 255.
Colour Hex(uint32_t rgb);

// size x size colours, row by row; coordinates outside wrap round.
struct Image {
    Image(int size, Colour fill);
    Colour& At(int x, int y);
    const Colour& At(int x, int y) const;

    int size;
    std::vector<Colour> texels;
};

// Gradient noise of about -1..1 on a lattice of cellsX x cellsY cells spanning the field; unequal
// counts stretch its features along the axis with fewer cells. Any positive counts tile.
Field GradientNoise(int size, int cellsX, int cellsY, uint32_t seed);
// Octaves of gradient noise, the first on cellsX x cellsY cells, each next one on twice the cells
// with gain times the amplitude, summed and scaled to the spread of one octave. Octaves finer than two
// texels a cell are left out.
Field Fractal(int size, int cellsX, int cellsY, int octaves, float gain, uint32_t seed);
// An independent uniform value in -1..1 per texel.
Field WhiteNoise(int size, uint32_t seed);

// Cells round one jittered point per lattice cell of a cells x cells lattice, measured at each
// texel (moved by warp times the two warp fields when given, which makes the borders wander):
// the distance in texels to the nearest point, to the second nearest, a value 0..1 drawn for the
// nearest point's cell, and a plane tilted a random way in that cell (about -1..1 across it), for
// facets. second - nearest is 0 on the borders between cells.
struct CellPattern {
    Field nearest;
    Field second;
    Field tone;
    Field facet;
};
CellPattern Cells(int size, int cells, uint32_t seed, const Field* warpX = nullptr, const Field* warpY = nullptr,
                  float warp = 0.0f);

// Three box passes each way, radius texels each: close to a Gaussian of about that radius.
Field Blur(const Field& field, int radius);
// The field sampled at each texel moved by amount times (dx, dy).
Field Warp(const Field& field, const Field& dx, const Field& dy, float amount);
// Scales and shifts the values to span 0..1 (a constant field becomes 0).
void Normalise(Field& field);
// The value below which fraction (0..1) of the texels lie.
float Quantile(const Field& field, float fraction);
// 0 below edge0, 1 above edge1, a smooth step between.
float SmoothStep(float edge0, float edge1, float x);
// 1 on a border between a cell pattern's cells, falling smoothly to 0 at width texels from it.
float Border(const CellPattern& cells, int x, int y, float width);

// Colours at ascending positions; positions between stops blend, outside them clamp.
struct Ramp {
    struct Stop {
        float at;
        Colour colour;
    };
    std::vector<Stop> stops;
    Colour operator()(float t) const;
};

// Paints a line with round ends from (x0, y0) to (x1, y1), width texels across, blending colour
// in by opacity times the texel's coverage; it wraps round the edges.
void Stroke(Image& image, float x0, float y0, float x1, float y1, float width, Colour colour, float opacity);

// The mean colour of the image.
Colour Mean(const Image& image);
// Shifts each channel so the mean becomes mean, then clamps to 0..1.
void SetMean(Image& image, Colour mean);

// Level 0 and its smaller levels, each half the one before through a [1 3 3 1] filter that wraps,
// stacked the way the surface loader reads them: level 0 at the top, each next level at the
// left of the rows below. levels counts level 0; size >> (levels - 1) must be at least 1.
std::unique_ptr<bitmap32> WithLevels(const Image& image, int levels);
// Rounded bytes with an opaque alpha, red in the top byte.
uint32_t Pixel(Colour colour);

}  // namespace TextureSynth
