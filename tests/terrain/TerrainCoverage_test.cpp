// The coverage section and its lightmaps: block geometry and order, run-length rows and the skip
// index, lighting with and without shadows, the lightmap cache's round trip and rebuilds, and the
// sections that are refused.
#include "terrain/TerrainCoverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/CoverageBytes.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "terrain/CoverageLookup.h"
#include "terrain/LoadProgress.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Weather.h"

namespace {

using CoverageBytes::Load;
using CoverageBytes::LoadHill;
using CoverageBytes::MemoryCache;
using CoverageBytes::Section;
using CoverageBytes::Uniform;
using Terrain::CoverageBlock;
using Terrain::CoverageCells;

// Builds coverage sections in memory, loads them and checks the blocks that Terrain::GetBlocks
// then holds. A test describes its blocks as grids of cells, packs them with Section into the
// bytes of a file and hands these to Load, with a MemoryCache where the cache itself is under
// test. Config, the sun direction, the terrain mesh and the loaded blocks are global state, which
// the fixture sets up before a test and partly clears after it. Lighting settings have to be in
// place before Load or a rebuild, because that is when the lightmaps are lit.
class Coverage : public ::testing::Test {
protected:
    void SetUp() override {
        Config::SetDefaults();
        Config::SetBool("NoLighting", false);  // not among the defaults
        // Has to follow SetDefaults, since the direction comes from the sun settings. A test that
        // changes SunPhi or SunTheta before a Load calls it again.
        Weather::RecalcSunDirection();
        TerrainMesh::Clear();  // flat ground at 0
    }
    void TearDown() override {
        Terrain::Clear();
        TerrainMesh::Clear();
    }

    // The reference points into the loaded blocks, so it must not be kept across another Load. An
    // index past the last block throws instead of reading stray memory.
    static const CoverageBlock& Block(size_t i) { return Terrain::GetBlocks().at(i); }
};

// Cells whose types change in runs of 1 to 40 texels.
CoverageCells Patterned(uint32_t width, uint32_t height, uint32_t x, uint32_t z, uint32_t level) {
    CoverageCells block = Uniform(width, height, x, z, level, 0);
    for (uint32_t j = 0; j < height; ++j) {
        uint8_t type = static_cast<uint8_t>(j % 16);
        // Counting starts with one cell left, so a row opens with a single cell of type j % 16.
        // Row 0 has type 0 in column 0; at column 1 the count is 0, so type 5 follows for 1 + 7 %
        // 40 = 8 cells, then type 10 from column 9 for 1 + 63 % 40 = 24. Each step of 5 modulo 16
        // gives a different type, so neighbouring runs never merge.
        for (uint32_t i = 0, left = 1; i < width; ++i, --left) {
            if (left == 0) {
                type = static_cast<uint8_t>((type + 5) % 16);
                left = 1 + (i * 7 + j * 3) % 40;
            }
            block.cells[j * width + i] = type;
        }
    }
    return block;
}

TEST_F(Coverage, BlocksLayOutTheirGridsAndSortFinestFirstThenByXAndZ) {
    Load(Section({Uniform(7, 5, 10, 3, 2, 1), Uniform(3, 3, 100, 50, 0, 2), Uniform(3, 3, 40, 60, 0, 3),
                  Uniform(3, 3, 40, 20, 0, 4)}));
    ASSERT_EQ(Terrain::GetBlocks().size(), 4u);
    // The types serve as tags for the input order. The level 0 blocks come before the level 2 one;
    // among them x 40 precedes x 100, and the tie at x 40 is settled by z 20 before z 60.
    const int expectedType[] = {4, 3, 2, 1};
    for (size_t i = 0; i < 4; ++i) {
        int next;
        EXPECT_EQ(Terrain::DecodeType(Block(i), 0, 0, &next), expectedType[i]) << i;
    }
    const CoverageBlock& coarse = Block(3);
    // Origins are in world units from the north-west corner: the cell position shifted by the
    // level, 10 << 2 = 40 and 3 << 2 = 12.
    EXPECT_EQ(coarse.xOrigin, 40);
    EXPECT_EQ(coarse.zOrigin, 12);
    EXPECT_EQ(coarse.lightmapX, 156) << "(40 * 63) >> 4 = 157, two low bits cleared";
    // As for x: (12 * 63) >> 4 = 47, and clearing the two low bits gives 44.
    EXPECT_EQ(coarse.lightmapZ, 44);
    EXPECT_EQ(coarse.lightmapWidth, 7);
    EXPECT_EQ(coarse.lightmapHeight, 5);
    EXPECT_EQ(coarse.lightmap.size(), 35u);
    EXPECT_EQ(coarse.rowOffsets.size(), 5u);
}

TEST_F(Coverage, RunsHoldFifteenTexelsAtMostAndOnlyWideRowsHaveASkipIndex) {
    Load(Section({Uniform(20, 1, 0, 0, 0, 4)}));
    ASSERT_EQ(Block(0).lightmapWidth, 20);
    // A run byte has its length in the high four bits and its type in the low four. Twenty equal
    // texels therefore need two runs, 15 and 5, though the type never changes.
    EXPECT_EQ(Block(0).runs, (std::vector<uint8_t>{15 << 4 | 4, 5 << 4 | 4}));
    EXPECT_TRUE(Block(0).skipIndex.empty());

    struct Case {
        uint32_t cells;
        int texels;
        size_t entries;
    };
    // The index begins at a width of exactly 64. A row of 394 texels has 394 / 64 = 6 whole
    // strides, so two rows give 12 entries.
    for (const Case& c : {Case{64, 63, 0}, Case{65, 64, 2}, Case{400, 394, 12}}) {
        Load(Section({Uniform(c.cells, 2, 0, 0, 0, 7)}));
        ASSERT_EQ(Block(0).lightmapWidth, c.texels);
        EXPECT_EQ(Block(0).skipIndex.size(), c.entries) << c.texels << " texels: one slot per 64 in each of two rows";
    }
}

TEST_F(Coverage, DecodingThroughTheSkipIndexMatchesDecodingFromTheRowStart) {
    const CoverageCells cells = Patterned(400, 12, 0, 0, 0);
    Load(Section({cells}));
    const CoverageBlock& block = Block(0);
    ASSERT_FALSE(block.skipIndex.empty());
    // A copy without its index makes DecodeType walk the runs from the start of the row, which
    // gives an independent answer for the same data.
    CoverageBlock walked = block;
    walked.skipIndex.clear();
    int columns = 0;
    for (int r = 0; r < block.lightmapHeight; ++r) {
        for (int c = 0; c < block.lightmapWidth; ++c, ++columns) {
            int next, nextWalked;
            const int type = Terrain::DecodeType(block, r, c, &next);
            ASSERT_EQ(type, Terrain::DecodeType(walked, r, c, &nextWalked)) << r << ", " << c;
            ASSERT_EQ(next, nextWalked) << r << ", " << c;
            int unused;
            // The next type has to be what decoding the following column returns. The last column
            // has no follower, so there the two decoders are only compared with each other.
            if (c + 1 < block.lightmapWidth) {
                ASSERT_EQ(next, Terrain::DecodeType(walked, r, c + 1, &unused)) << r << ", " << c;
            }
        }
    }
    EXPECT_EQ(columns, 12 * 394);
    // Row 3's entry for column 128 names its column and row and the rest of its run from there.
    const Terrain::SkipEntry& entry = block.skipIndex[3 * 6 + 1];
    // The key packs the column in bits 0 to 11, the row in bits 12 to 23 and the type in the four
    // bits from 24. A row has six entries and the first stands for column 64, so index 3 * 6 + 1
    // is row 3, column 128. Twelve bits reach 4095, enough for the widest lightmap of 4096 texels.
    EXPECT_EQ(entry.key & 0xFFF, 128u);
    EXPECT_EQ((entry.key >> 12) & 0xFFF, 3u);
    int next;
    EXPECT_EQ(static_cast<int>(entry.key >> 24 & 15), Terrain::DecodeType(walked, 3, 128, &next));
}

TEST_F(Coverage, FlatGroundUnderTheDefaultSunIs251AndNoLightingIs255) {
    Load(Section({Uniform(30, 30, 500, 500, 1, 4)}));
    // 1 - sin 81 is about 0.0123; times 306 it is 3.77, which rounds to 4 and leaves 251.
    for (uint8_t light : Block(0).lightmap) ASSERT_EQ(light, 251) << "255 - round((1 - sin 81) * 306)";
    Config::SetBool("NoLighting", true);
    Load(Section({Uniform(30, 30, 500, 500, 1, 4)}));
    for (uint8_t light : Block(0).lightmap) ASSERT_EQ(light, 255);
}

// The texel of the only block nearest to world (x, z).
uint8_t LightNear(float x, float z) {
    const CoverageBlock& block = Terrain::GetBlocks().at(0);
    // Lightmap positions count steps of 16/63 of a unit from the world's edge at -32768, and
    // neighbouring texels lie 2^(level + 2) steps apart. At level 2 that is 16 steps, about 4.06
    // units.
    const float d = static_cast<float>(1 << (block.level + 2)) * 16.0f / 63.0f;
    const int j = static_cast<int>(lroundf((x + 32768.0f - block.lightmapX * 16.0f / 63.0f) / d));
    const int i = static_cast<int>(lroundf((z + 32768.0f - block.lightmapZ * 16.0f / 63.0f) / d));
    // The bounds check covers the whole array, not the row: a j outside the width would silently
    // read another row, so (x, z) has to lie within the block.
    return block.lightmap.at(static_cast<size_t>(i) * block.lightmapWidth + j);
}

TEST_F(Coverage, TerrainShadowHalvesTheLightWhereTheHillHidesTheSun) {
    ASSERT_NO_FATAL_FAILURE(LoadHill());
    Config::SetFloat("SunPhi", 30);     // low in the south: shadows fall northwards, far
    Config::SetFloat("SunTheta", 270);
    Weather::RecalcSunDirection();
    // Cells of 4 units over x -64..64, z -1000..0, north of the hill.
    const std::string section = Section({Uniform(32, 250, (32768 - 64) / 4, (32768 - 1000) / 4, 2, 4)});
    Load(section);
    EXPECT_EQ(LightNear(0, -10), 102) << "flat: 255 - (1 - sin 30) * 306";
    EXPECT_EQ(LightNear(0, -800), 102);
    Config::SetBool("TerrainShadow", true);
    Load(section);
    // A ray climbing at 30 degrees from z -10 is only about 6 units up at z 0, while the one from
    // z -800 has reached about 462. The first load, without shadows, shows that the drop comes
    // from the setting and not from the ground.
    EXPECT_EQ(LightNear(0, -10), 51) << "in the hill's shadow: 102 * 0.5";
    EXPECT_EQ(LightNear(0, -800), 102) << "the ray passes over the hill";
}

TEST_F(Coverage, ACachedLoadGivesTheComputedBlocks) {
    ASSERT_NO_FATAL_FAILURE(LoadHill());
    const std::string section = Section({Patterned(200, 180, (32768 - 300) / 2, (32768 - 100) / 2, 1), Patterned(70, 9, 5, 7, 0)});
    MemoryCache fresh;
    Load(section, &fresh);
    // A copy, because the second Load replaces the blocks it is compared with.
    const std::vector<CoverageBlock> computed = Terrain::GetBlocks();
    ASSERT_EQ(computed.size(), 2u);
    const auto [darkest, brightest] = std::minmax_element(computed[1].lightmap.begin(), computed[1].lightmap.end());
    EXPECT_LT(*darkest + 100, *brightest) << "the hill's slopes, lit and turned away";
    const std::string cache = fresh.Written();
    ASSERT_FALSE(cache.empty());
    // The cache keeps the order of the section, where the level 1 block comes first, although
    // GetBlocks lists it second. Both sizes are 16-bit with the low byte first: 0xb1 = 177 and
    // 0xc5 = 197.
    EXPECT_EQ(cache.substr(0, 4), std::string("\xb1\x00\xc5\x00", 4)) << "in the section's order: 177 rows of 197 first";

    Config::SetBool("NoLighting", true);  // a read takes the cached lightmaps as they were lit
    MemoryCache warm(cache);
    Load(section, &warm);
    // Had the lightmaps been lit again, NoLighting would have made them all 255. No restart and no
    // writer show that the cache was accepted and left as it was.
    EXPECT_EQ(warm.restarts, 0);
    EXPECT_EQ(warm.Writer(), nullptr);
    ASSERT_EQ(Terrain::GetBlocks().size(), computed.size());
    for (size_t i = 0; i < computed.size(); ++i) {
        EXPECT_EQ(Block(i).lightmap, computed[i].lightmap) << i;
        EXPECT_EQ(Block(i).runs, computed[i].runs) << i;
        EXPECT_EQ(Block(i).rowOffsets, computed[i].rowOffsets) << i;
        EXPECT_EQ(Block(i).skipIndex.size(), computed[i].skipIndex.size()) << i;
    }
}

void PutU16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

TEST_F(Coverage, TruncatedOrInconsistentCachesAreComputedAnewIntoANewCache) {
    ASSERT_NO_FATAL_FAILURE(LoadHill());
    // One block of 20 x 1 texels (offset 0 only, two runs) and one of 63 x 2.
    const std::string section = Section({Uniform(20, 1, 0, 0, 0, 4), Patterned(64, 2, 100, 0, 0)});
    MemoryCache fresh;
    Load(section, &fresh);
    const std::vector<CoverageBlock> computed = Terrain::GetBlocks();
    const std::string good = fresh.Written();
    // Block 0: rows and length (4 bytes), its offset (4), the run count (4), 2 runs, 20 lightmap
    // bytes; block 1 follows at 34.
    ASSERT_EQ(good.substr(8, 4), std::string("\x02\x00\x00\x00", 4));

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""}, {"cut in the sizes", good.substr(0, 3)}, {"cut in the runs", good.substr(0, 13)},
        {"cut in a lightmap", good.substr(0, 30)}, {"cut at the last byte", good.substr(0, good.size() - 1)},
    };
    // Every case starts from the good bytes again, so it differs from them in one place only.
    auto changed = [&](const char* what, size_t at, char byte) {
        std::string bytes = good;
        bytes[at] = byte;
        cases.push_back({what, bytes});
    };
    std::string rows = good;
    PutU16(rows, 0, 2);
    cases.push_back({"another row count", rows});
    std::string length = good;
    PutU16(length, 2, 21);
    cases.push_back({"another row length", length});
    changed("an offset not at its row", 4, 1);
    // Twenty-one runs cannot fit a block of 20 texels, since a run covers at least one.
    changed("more runs than texels", 8, 21);
    changed("a run of no texels", 12, 0x04);
    changed("runs past the row's end", 12, static_cast<char>(0x64));
    // Runs of 15 and 4 cover 19 of the 20 texels.
    changed("runs short of the row's end", 13, static_cast<char>(0x44));
    // Block 1 starts at 34; past its sizes (4 bytes) and the offset of row 0 (4), this is the low
    // byte of row 1's offset.
    changed("block 1's offsets", 34 + 4 + 4, 9);

    for (const Case& c : cases) {
        MemoryCache bad(c.bytes);
        Load(section, &bad);
        EXPECT_EQ(bad.restarts, 1) << c.what;
        // Comparing all the bytes also shows that nothing of the bad cache is left in front of or
        // behind the new one.
        EXPECT_EQ(bad.Written(), good) << c.what << ": the new cache is written whole";
        ASSERT_EQ(Terrain::GetBlocks().size(), computed.size()) << c.what;
        for (size_t i = 0; i < computed.size(); ++i) {
            EXPECT_EQ(Block(i).lightmap, computed[i].lightmap) << c.what << ", block " << i;
            EXPECT_EQ(Block(i).runs, computed[i].runs) << c.what << ", block " << i;
        }
    }
}

TEST_F(Coverage, SectionsNoBlockCanComeFromAreRefusedNamingTheFile) {
    const std::string one = Section({Uniform(4, 4, 10, 10, 1, 2)});
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"no count", "", "The terrain coverage of 'test.qvt' ends early."},
        {"a header cut short", one.substr(0, 14), "The terrain coverage of 'test.qvt' is too short for its block count 1."},
        {"cells cut short", one.substr(0, one.size() - 1), "The terrain coverage of 'test.qvt' ends early."},
        {"more blocks than the file holds", std::string("\x02\x00\x00\x00", 4) + one.substr(4),
         "The terrain coverage of 'test.qvt' is too short for its block count 2."},
        {"an empty block", Section({Uniform(0, 4, 10, 10, 1, 2)}), "The terrain coverage of 'test.qvt' has an empty block."},
        {"level 16", Section({Uniform(1, 1, 0, 0, 16, 2)}), "The terrain coverage of 'test.qvt' has a block of level 16."},
        {"beyond the world", Section({Uniform(2, 2, (1 << 14) - 1, 0, 3, 2)}),
         "The terrain coverage of 'test.qvt' has a block beyond the world."},
        {"a lightmap 4135 wide", Section({Uniform(4200, 1, 0, 0, 0, 2)}),
         "The terrain coverage of 'test.qvt' has a lightmap over 4096 texels a side."},
    };
    for (const Case& c : cases) {
        // A valid section goes in first, so that the empty list after the error shows the old
        // blocks were dropped too.
        Load(one);
        ASSERT_EQ(Terrain::GetBlocks().size(), 1u);
        try {
            Load(c.bytes);
            ADD_FAILURE() << c.what << ": no Error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.Message(), c.message) << c.what;
        }
        EXPECT_TRUE(Terrain::GetBlocks().empty()) << c.what;
    }
    Load(Section({Uniform(4161, 1, 0, 0, 0, 2)}));
    EXPECT_EQ(Block(0).lightmapWidth, 4096) << "the widest lightmap there is";
}

// At namespace scope because the handler is a lambda without captures.
int progressCalls = 0;

TEST_F(Coverage, ReadingKeepsTheLoadingScreenMovingPerBlockAndEveryTenLitRows) {
    LoadProgress::SetHandler([] { ++progressCalls; });
    Load(Section({Uniform(8, 100, 300, 300, 0, 4)}));  // 25 lightmap rows: lit rows 0, 10 and 20
    const int computed = progressCalls;
    EXPECT_GE(computed, 3 + 3);
    MemoryCache fresh;
    Load(Section({Uniform(8, 100, 300, 300, 0, 4), Uniform(8, 100, 300, 300, 0, 4)}), &fresh);
    MemoryCache warm(fresh.Written());
    // The load that filled the cache has also called the handler, so the count starts again for
    // the cached load alone.
    progressCalls = 0;
    Load(Section({Uniform(8, 100, 300, 300, 0, 4), Uniform(8, 100, 300, 300, 0, 4)}), &warm);
    EXPECT_GE(progressCalls, 2 * 2) << "without lighting, still before and during each block";
    // The handler is global and the fixture does not reset it; later tests would go on counting.
    LoadProgress::SetHandler(nullptr);
}

TEST_F(Coverage, RebuildingTheLightmapsFollowsTheSunSettings) {
    Terrain::Open();
    Weather::Open();
    Load(Section({Uniform(8, 8, 300, 300, 2, 4)}));
    ASSERT_EQ(Block(0).lightmap[0], 251);
    Config::SetFloat("SunPhi", 90);  // overhead: every flat texel faces it squarely
    // Only the setting has changed so far. The script command itself has to recompute the sun
    // direction before it lights the blocks, which the check of the direction below confirms.
    ASSERT_TRUE(Lua::DoString("terrain_rebuild_lightmaps()"));
    for (uint8_t light : Block(0).lightmap) ASSERT_EQ(light, 255);
    EXPECT_NEAR(Weather::GetSunDirection()->y, -1.0f, 1e-6f);
}

}  // namespace
