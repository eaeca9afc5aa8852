// The coverage lookups: the surface type under a point (blocks in table order, the last texel row
// and column left out, noise dithering across a texel cell) and the node tiles (texels one to one,
// interpolated and dithered cells, finer blocks on top, defined texels where no block lies).
#include "terrain/CoverageLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/CoverageBytes.h"
#include "core/Config.h"
#include "terrain/SurfaceNoise.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Weather.h"

namespace {

using CoverageBytes::Load;
using CoverageBytes::Section;
using CoverageBytes::Uniform;
using Surface::TileSide;
using Surface::TileTexels;
using Terrain::CoverageBlock;
using Terrain::CoverageCells;

class CoverageLookup : public ::testing::Test {
protected:
    void SetUp() override {
        Config::SetDefaults();
        Config::SetBool("NoLighting", false);
        Weather::RecalcSunDirection();
        SetNoise(0);
    }
    void TearDown() override {
        Terrain::Clear();
        TerrainMesh::Clear();
    }

    static void SetNoise(int8_t value) {
        std::vector<int8_t> table(Surface::NoiseTableSize * Surface::NoiseTableSize, value);
        Surface::SetNoiseTable(table.data());
    }
    static const CoverageBlock& Block(size_t i) { return Terrain::GetBlocks().at(i); }
};

// The world point of fine-unit coordinates.
vec3 AtFine(float x, float z) { return {x / 3.9375f - 32768.0f, 0.0f, z / 3.9375f - 32768.0f}; }

// A block's texel (column, row) corner plus a fraction of a cell, as a world point.
vec3 InBlock(const CoverageBlock& block, int column, int row, float fx = 0, float fz = 0) {
    const float spacing = static_cast<float>(1 << (block.level + 2));
    return AtFine(block.lightmapX + (column + fx) * spacing, block.lightmapZ + (row + fz) * spacing);
}

// Cells of type (i + 3 j) % 9 at column i, row j.
CoverageCells Checkered(uint32_t width, uint32_t height, uint32_t x, uint32_t z, uint32_t level) {
    CoverageCells block = Uniform(width, height, x, z, level, 0);
    for (uint32_t j = 0; j < height; ++j)
        for (uint32_t i = 0; i < width; ++i) block.cells[j * width + i] = static_cast<uint8_t>((i + 3 * j) % 9);
    return block;
}

int TypeOf(const CoverageBlock& block, int column, int row) {
    int next;
    return Terrain::DecodeType(block, row, column, &next);
}

TEST_F(CoverageLookup, APointTakesTheFirstBlockWhoseCellHoldsItOrType0) {
    EXPECT_EQ(Terrain::GetSurfaceType({0, 0, 0}), 0) << "no blocks";
    // Rock of level 0; hardpack of level 0 overlapping its east half, and sorting after it; powder
    // of level 2 around both.
    Load(Section({Uniform(40, 40, 1020, 1000, 0, 3), Uniform(40, 40, 1000, 1000, 0, 5), Uniform(40, 40, 240, 240, 2, 4)}));
    const CoverageBlock& rock = Block(0);
    const CoverageBlock& hardpack = Block(1);
    ASSERT_EQ(TypeOf(rock, 0, 0), 5);
    ASSERT_EQ(TypeOf(hardpack, 0, 0), 3);
    const int last = rock.lightmapWidth - 1;
    EXPECT_EQ(Terrain::GetSurfaceType(InBlock(rock, 3, 3, 0.5f, 0.5f)), 5);
    EXPECT_EQ(Terrain::GetSurfaceType(InBlock(rock, last - 1, 3, 0.5f)), 5) << "where the blocks overlap, rock sorts first";
    EXPECT_EQ(Terrain::GetSurfaceType(InBlock(rock, last, 3, 0.5f)), 3) << "rock's last column is left out";
    EXPECT_EQ(Terrain::GetSurfaceType(InBlock(hardpack, hardpack.lightmapWidth - 1, 3, 0.5f)), 4) << "then powder";
    EXPECT_EQ(Terrain::GetSurfaceType(InBlock(rock, 3, rock.lightmapHeight - 1, 0, 0.5f)), 4) << "and rock's last row";
    EXPECT_EQ(Terrain::GetSurfaceType(InBlock(rock, -200, 3)), 0) << "outside every block";
    EXPECT_EQ(Terrain::GetSurfaceType({1e30f, 0, -1e30f}), 0);
}

TEST_F(CoverageLookup, NoiseDithersBetweenTheCellsCornersButNeverMovesACorner) {
    Load(Section({Checkered(30, 30, 2000, 2000, 1)}));
    const CoverageBlock& block = Block(0);
    // With a noise table of zeros each threshold is 128: the nearer corner of the cell wins
    // (fractions in 256ths; a point is rounded to whole fine units, eighths of this cell).
    const int cases[][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {200, 50, 1, 0}, {0, 200, 0, 1}, {230, 150, 1, 1}};
    for (const auto& c : cases) {
        const vec3 p = InBlock(block, 5, 7, c[0] / 256.0f, c[1] / 256.0f);
        EXPECT_EQ(Terrain::GetSurfaceType(p), TypeOf(block, 5 + c[2], 7 + c[3])) << c[0] << ", " << c[1];
    }
    // Any noise: a corner itself keeps its own type.
    srand(11);
    std::vector<int8_t> table(Surface::NoiseTableSize * Surface::NoiseTableSize);
    for (int8_t& entry : table) entry = static_cast<int8_t>(rand() & 255);
    Surface::SetNoiseTable(table.data());
    int moved = 0;
    for (int row = 0; row < block.lightmapHeight - 1; ++row) {
        for (int column = 0; column < block.lightmapWidth - 1; ++column) {
            EXPECT_EQ(Terrain::GetSurfaceType(InBlock(block, column, row)), TypeOf(block, column, row)) << column << ", " << row;
            moved += Terrain::GetSurfaceType(InBlock(block, column, row, 0.5f, 0.5f)) != TypeOf(block, column, row);
        }
    }
    EXPECT_GT(moved, 50) << "the noise takes other corners inside cells";
}

struct Tiles {
    uint8_t lightmap[TileTexels], coverage[TileTexels];
    uint16_t noise[TileTexels];

    explicit Tiles(uint16_t noiseWord = 0) {
        std::fill(std::begin(lightmap), std::end(lightmap), uint8_t{0xAB});
        std::fill(std::begin(coverage), std::end(coverage), uint8_t{0xAB});
        std::fill(std::begin(noise), std::end(noise), noiseWord);
    }
    void Fill(int x, int z, int scale) { Terrain::FillLightmapTile(lightmap, coverage, x, z, scale, noise); }
    int At(const uint8_t* tile, int i, int j) const { return tile[i * TileSide + j]; }
};

TEST_F(CoverageLookup, WithoutBlocksOrOutsideThemTilesAreType0AtFullLight) {
    Tiles tiles;
    tiles.Fill(1000, 1000, 8);
    for (int k = 0; k < TileTexels; ++k) {
        ASSERT_EQ(tiles.lightmap[k], 255) << k;
        ASSERT_EQ(tiles.coverage[k], 0) << k;
    }
    Load(Section({Uniform(60, 60, 30000, 30000, 0, 6)}));
    const CoverageBlock& block = Block(0);
    Tiles half;
    half.Fill(block.lightmapX - 128, block.lightmapZ, 8);  // the node's west half lies west of the block
    EXPECT_EQ(half.At(half.coverage, 10, 5), 0);
    EXPECT_EQ(half.At(half.lightmap, 10, 5), 255);
    EXPECT_EQ(half.At(half.coverage, 10, 40), 6);
    EXPECT_EQ(half.At(half.lightmap, 10, 40), 251);
}

TEST_F(CoverageLookup, ABlockAsFineAsTheNodesTexelsIsCopiedOneToOne) {
    ASSERT_NO_FATAL_FAILURE(CoverageBytes::LoadHill());
    Load(Section({Checkered(80, 80, 32768 - 40, 32768 + 160, 0)}));
    const CoverageBlock& block = Block(0);
    ASSERT_GE(block.lightmapWidth, 66);
    Tiles tiles;
    tiles.Fill(block.lightmapX + 2 * 4, block.lightmapZ + 3 * 4, 8);  // level 6: texels 4 fine units apart, k = 0
    int shades = 0;
    for (int i = 0; i < TileSide; ++i) {
        for (int j = 0; j < TileSide; ++j) {
            const int light = block.lightmap[(3 + i) * block.lightmapWidth + 2 + j];
            ASSERT_EQ(tiles.At(tiles.lightmap, i, j), light) << i << ", " << j;
            ASSERT_EQ(tiles.At(tiles.coverage, i, j), TypeOf(block, 2 + j, 3 + i)) << i << ", " << j;
            shades += light != block.lightmap[0];
        }
    }
    EXPECT_GT(shades, 100) << "the hill's light varies";
}

TEST_F(CoverageLookup, ACoarserBlockIsInterpolatedAndItsTypesDitheredByTheNodesNoise) {
    ASSERT_NO_FATAL_FAILURE(CoverageBytes::LoadHill());
    Load(Section({Checkered(80, 80, 32768 - 40, 32768 + 160, 0)}));
    const CoverageBlock& block = Block(0);
    auto light = [&](int column, int row) { return static_cast<int>(block.lightmap[row * block.lightmapWidth + column]); };
    // Level 4: texels 1 fine unit apart, so each block cell spans 4 x 4 of them (k = 2). Noise
    // words of 0 set both thresholds at 128, words of 0x8080 at 0.
    for (uint16_t noiseWord : {uint16_t{0}, uint16_t{0x8080}}) {
        Tiles tiles(noiseWord);
        tiles.Fill(block.lightmapX + 2 * 4, block.lightmapZ + 3 * 4, 6);
        for (int a = 0; a < 16; ++a) {
            for (int b = 0; b < 16; ++b) {
                const int column = 2 + b, row = 3 + a;
                ASSERT_EQ(tiles.At(tiles.lightmap, 4 * a, 4 * b), light(column, row)) << "a cell's corner";
                const int mid = (light(column, row) + light(column + 1, row) + light(column, row + 1) + light(column + 1, row + 1) + 2) / 4;
                ASSERT_EQ(tiles.At(tiles.lightmap, 4 * a + 2, 4 * b + 2), mid) << "a cell's middle, rounded";
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) {
                        // Texel centres at 32, 96, 160 and 224 / 256 of the cell.
                        const int farX = noiseWord == 0 ? j >= 2 : 1, farZ = noiseWord == 0 ? i >= 2 : 1;
                        ASSERT_EQ(tiles.At(tiles.coverage, 4 * a + i, 4 * b + j), TypeOf(block, column + farX, row + farZ))
                            << noiseWord << ": cell " << a << ", " << b << ", texel " << i << ", " << j;
                    }
                }
            }
        }
    }
}

TEST_F(CoverageLookup, FinerBlocksLandOnTopOfTheBlockThatHoldsTheNode) {
    // Powder of level 3 everywhere near, rock of level 0 under the node's west half.
    Load(Section({Uniform(64, 64, 4000 / 8, 4000 / 8, 3, 4), Uniform(40, 100, 4100, 4100, 0, 5)}));
    const CoverageBlock& rock = Block(0);
    Tiles tiles;
    tiles.Fill(rock.lightmapX + (rock.lightmapWidth - 1) * 4 - 128, rock.lightmapZ + 16, 8);
    EXPECT_EQ(tiles.At(tiles.coverage, 20, 10), 5);
    EXPECT_EQ(tiles.At(tiles.coverage, 20, 40), 4);
    EXPECT_EQ(tiles.At(tiles.lightmap, 20, 40), 251);
}

}  // namespace
