// The surface noise: the fractal sum's octaves and carries, and the node noise tile's two kinds
// of octave: interpolated with a byte per row set where a table cell spans texels, sampled into
// the whole word where it does not, and left out where the table is finer still.
#include "terrain/SurfaceNoise.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Surface::TileSide;
using Surface::TileTexels;

constexpr int TableEntries = Surface::NoiseTableSize * Surface::NoiseTableSize;

// A table of zeros but for one entry at (row, column).
void SetImpulse(int row, int column, int8_t value) {
    std::vector<int8_t> table(TableEntries, 0);
    table[row * Surface::NoiseTableSize + column] = value;
    Surface::SetNoiseTable(table.data());
}

TEST(SurfaceNoise, TheFractalSumAddsSixWeightedOctavesWithCarriesIntoTheHighByte) {
    std::vector<int8_t> table(TableEntries, 1);
    Surface::SetNoiseTable(table.data());
    // A constant 1 gives each octave 8 w in both bytes: 0x5050, three of 0x7878, 0x8888, 0x9090.
    EXPECT_EQ(Surface::FractalNoise(12345, 678), 0x5050 + 3 * 0x7878 + 0x8888 + 0x9090);
    EXPECT_EQ(Surface::FractalNoise(-5, 99999), 0x5050 + 3 * 0x7878 + 0x8888 + 0x9090) << "positions wrap";
}

uint16_t At(const std::vector<uint16_t>& tile, int i, int j) { return tile[i * TileSide + j]; }

std::vector<uint16_t> Tile(int scale) {
    std::vector<uint16_t> tile(TileTexels, 0xFFFF);
    Surface::BuildNoiseTile(tile.data(), 0, 0, scale);
    return tile;
}

TEST(SurfaceNoise, CellsSpanningTexelsAreInterpolatedByteByByte) {
    SetImpulse(8, 8, 64);
    // Level 4 (scale 6): a texel per fine unit; octaves of 4 to 128 texels a cell.
    const std::vector<uint16_t> tile = Tile(6);
    EXPECT_EQ(At(tile, 32, 32), 20 << 8) << "octave 0 (w 10) at the entry's corner: 10 * 64 / 32";
    EXPECT_EQ(At(tile, 32, 34), 10 << 8) << "half a cell on";
    EXPECT_EQ(At(tile, 32, 36), 0);
    EXPECT_EQ(At(tile, 63, 63), 22 << 8) << "octave 1 (w 15), 7/8 towards the corner on both axes, truncated";
    EXPECT_EQ(At(tile, 0, 0), 0);
    // Texel (0, 4) under an entry in row 0, column 1: octave 0 sits on the entry (20), octaves 1
    // to 5 are 1/2 to 1/32 of the way from their cell's corner to it (15, 8, 4, 1, 0 truncated).
    SetImpulse(0, 1, 64);
    EXPECT_EQ(At(Tile(6), 0, 4), 48 << 8);
    // Row set r + 10 feeds the low byte, without carries between the bytes; negative values
    // round down (-20, -15, -9, -5, -2, -1).
    SetImpulse(10, 1, 64);
    EXPECT_EQ(At(Tile(6), 0, 4), 48);
    SetImpulse(10, 1, -64);
    EXPECT_EQ(At(Tile(6), 0, 4), 256 - 52);
}

TEST(SurfaceNoise, CellsSmallerThanATexelAreSampledIntoTheWholeWord) {
    SetImpulse(8, 8, 64);
    // Level 8 (scale 10): 16 fine units a texel. Octave 0 (a table cell of 1/4 texel) is left
    // out, octave 1 samples every second entry, octave 2 every entry, octaves 3 to 5 interpolate.
    const std::vector<uint16_t> tile = Tile(10);
    EXPECT_EQ(At(tile, 2, 2), 0) << "octave 0 would have added 20 here";
    EXPECT_EQ(At(tile, 4, 4), 30) << "octave 1: 15 * 64 / 32 into the word";
    EXPECT_EQ(At(tile, 8, 8), 30) << "octave 2";
    EXPECT_EQ(At(tile, 16, 16), 34 << 8) << "octave 3 (w 17)";
    EXPECT_EQ(At(tile, 16, 17), 17 << 8);
    EXPECT_EQ(At(tile, 32, 32), 36 << 8) << "octave 4 (w 18)";
    SetImpulse(8, 8, -64);
    EXPECT_EQ(At(Tile(10), 8, 8), 0x10000 - 30) << "a negative sample borrows from the high byte";
}

}  // namespace
