#pragma once
// The noise that breaks up the borders between surface types and mixes each type's two
// textures: one 64 x 64 table of signed bytes, filled from rand() by whichever of its users runs
// first, read as fractal sums of six octaves. Positions are in fine units (16/63 world unit).

#include <cstdint>

namespace Surface {

constexpr int NoiseTableSize = 64;
// Texels of a node tile: 64 rows of 64.
constexpr int TileSide = 64;
constexpr int TileTexels = TileSide * TileSide;

// Fills the table with (rand() >> 4) - 128 taken to a byte, row by row, unless it is filled.
void FillNoiseTable();

// Two noise bytes for the point (x, z): the six octaves' bilinear values over table rows r, r + 1
// in bits 8 to 15 and over rows r + 10, r + 11 in bits 0 to 7, summed in 32 bits (carries out of
// the low byte reach the high byte).
int FractalNoise(int x, int z);

// The node noise tile of the node at (x, z) of span 2^scale fine units (scale = node level + 2):
// the same octaves at the node's texels, built cell by cell with additions; bit 15 chooses a
// texture, the two bytes dither the coverage.
void BuildNoiseTile(uint16_t tile[TileTexels], int x, int z, int scale);

// Test hook: replaces the table (4096 bytes, row by row) and marks it filled.
void SetNoiseTable(const int8_t table[NoiseTableSize * NoiseTableSize]);

}  // namespace Surface
