// Brenvale's coverage as the build wrote it: the blocks and their levels, the lightmap cache that
// fits the section and holds the light of the game's defaults, hardpack along every run inside
// its finest blocks, the island's surfaces, and lit and shaded slopes. The lightmap, the coverage
// by type and the ground as the node textures show it go to the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Geometry.h"
#include "core/Lua.h"
#include "core/Utility.h"
#include "game/MountainFile.h"
#include "support/CoverageBytes.h"
#include "support/Png.h"
#include "support/TestEnvironment.h"
#include "terrain/CoverageLookup.h"
#include "terrain/Surface.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Topography.h"
#include "terrain/Weather.h"
#include "tools/lib/BrenvaleCoverage.h"
#include "tools/lib/RunsFile.h"

namespace {

using Terrain::CoverageBlock;

// Loads the built mountain as the game does and samples it through the terrain lookups, comparing
// surface types, block levels and light with what Brenvale's builder promises. Each test gets a
// fresh load in a fixed order: settings, file header, mesh, then the coverage section with its
// lightmap cache. Terrain, mesh and Config are process-wide, so the fixture clears the first two
// afterwards. The last test runs the node texture steps over the ride area and writes three images
// for looking at.
std::string DataFile(const std::string& name) { return TestEnvironment::BuildDir() + "/data/" + name; }

// The settings the game lights Brenvale with when nobody changed any: the sun is computed at
// start-up, before Brenvale's settings join.
void UseDefaultSettings() {
    Config::SetDefaults();
    Lua::DoFile(DataFile("preload.lua").c_str());
    // Must stay between the two preload files. Opened after the second, the sun could follow
    // Brenvale's own settings, and light computed afresh could differ from the cached light.
    Weather::Open();
    Config::SetScope("Brenvale");
    Lua::DoFile(DataFile("Brenvale/preload.lua").c_str());
}

class BrenvaleSurfaces : public ::testing::Test {
protected:
    void SetUp() override {
        UseDefaultSettings();
        // Kept open as a member, because the cache test returns to the coverage section and reads
        // it a second time.
        file.reset(fopen(DataFile("Brenvale/Brenvale.qvt").c_str(), "rb"));
        ASSERT_NE(file, nullptr);
        MountainFile::ReadHeader(file.get(), "Brenvale.qvt");
        TerrainMesh::Load(file.get(), "Brenvale.qvt");
        // The header and the mesh have been read by now, so this is where the coverage section
        // begins. Taken any earlier it would send the second load to the wrong bytes.
        sectionStart = ftell(file.get());
        std::string cache;
        Utility::FilePtr cacheFile(fopen(DataFile("Brenvale/Brenvale.dat").c_str(), "rb"));
        ASSERT_NE(cacheFile, nullptr);
        // The format byte is consumed here and does not go into the memory cache, which starts at
        // the byte after it.
        ASSERT_EQ(fgetc(cacheFile.get()), 0) << "the format byte";
        // c is an int so that a data byte of 0xFF stays distinct from EOF; in a char it could end
        // the copy early.
        for (int c; (c = fgetc(cacheFile.get())) != EOF;) cache.push_back(static_cast<char>(c));
        warm = std::make_unique<CoverageBytes::MemoryCache>(cache);
        Terrain::LoadCoverage(file.get(), "Brenvale.qvt", warm.get());
        std::string reason;
        ASSERT_TRUE(RunsFile::Read(DataFile("Brenvale/Brenvale.runs"), &runs, &reason)) << reason;
    }
    // Runs even when an ASSERT in SetUp stopped the load halfway, so both calls may meet a
    // mountain that is only partly there.
    void TearDown() override {
        Terrain::Clear();
        TerrainMesh::Clear();
    }

    // The first block whose texel cell holds the point, as the surface lookup takes it; null for none.
    static const CoverageBlock* BlockAt(float x, float z) {
        // World coordinates from -32768 to 32768 become lightmap units from 0 to 258048, 3.9375 to
        // a world unit. World 0 lands on 129024.
        const int xi = static_cast<int>(nearbyintf((x + 32768) * 3.9375f)), zi = static_cast<int>(nearbyintf((z + 32768) * 3.9375f));
        // The first match wins, and the block over the whole world matches everywhere. Finer
        // blocks are found only because they stand ahead of it in the list.
        for (const CoverageBlock& block : Terrain::GetBlocks()) {
            const int shift = block.level + 2;
            // Texels are 4 << level units apart, hence the shift by level + 2. Shifting keeps
            // points before the block negative: -1 >> 2 is -1 and is rejected, where -1 / 4 would
            // give 0 and pass as the first cell.
            const int cx = (xi - block.lightmapX) >> shift, cz = (zi - block.lightmapZ) >> shift;
            // A row of n texels has n - 1 cells between them, so the last texel starts no cell of
            // its own.
            if (cx >= 0 && cz >= 0 && cx < block.lightmapWidth - 1 && cz < block.lightmapHeight - 1) return &block;
        }
        return nullptr;
    }
    // The light of the texel nearest to the point in that block.
    static int LightAt(float x, float z) {
        const CoverageBlock* block = BlockAt(x, z);
        const float spacing = static_cast<float>(4 << block->level);
        // Rounds to the nearest texel, where BlockAt rounds down to a cell. At level 1 the spacing
        // is 8, so 13 units into the block is cell 1 but texel 2. The index stays in the row
        // because BlockAt leaves out the last texel as a cell.
        const int j = static_cast<int>(lroundf(((x + 32768) * 3.9375f - block->lightmapX) / spacing));
        const int i = static_cast<int>(lroundf(((z + 32768) * 3.9375f - block->lightmapZ) / spacing));
        return block->lightmap[static_cast<size_t>(i) * block->lightmapWidth + j];
    }

    Utility::FilePtr file;
    long sectionStart = 0;
    // Outlives the load so that a test can ask whether the cache had to be restarted.
    std::unique_ptr<CoverageBytes::MemoryCache> warm;
    std::vector<RunsFile::Run> runs;
};

TEST_F(BrenvaleSurfaces, TheCacheFitsTheSectionAndHoldsTheLightOfTheGamesDefaults) {
    EXPECT_EQ(warm->restarts, 0) << "the build's cache was read";
    // A copy, not a reference: the second load below replaces the blocks, and a reference would
    // compare the new lightmaps with themselves.
    const std::vector<CoverageBlock> cached = Terrain::GetBlocks();
    std::map<int, int> levels;
    for (const CoverageBlock& block : cached) {
        ++levels[block.level];
        EXPECT_LT(block.lightmapWidth, 4096);
        EXPECT_LT(block.lightmapHeight, 4096);
    }
    EXPECT_EQ(levels[BrenvaleCoverage::WorldLevel], 1) << "one block over the whole world";
    EXPECT_GT(levels[BrenvaleCoverage::IslandLevel], 20);
    EXPECT_GT(levels[BrenvaleCoverage::CorridorLevel], 20);
    EXPECT_LT(cached.size(), 200u);

    // Second load of the same section, this time without a cache, so the light has to be computed
    // under the current settings. Equality texel by texel shows that the cache was built with the
    // same light.
    ASSERT_EQ(fseek(file.get(), sectionStart, SEEK_SET), 0);
    Terrain::LoadCoverage(file.get(), "Brenvale.qvt", nullptr);
    ASSERT_EQ(Terrain::GetBlocks().size(), cached.size());
    for (size_t i = 0; i < cached.size(); ++i) ASSERT_EQ(Terrain::GetBlocks()[i].lightmap, cached[i].lightmap) << i;
}

TEST_F(BrenvaleSurfaces, EveryRunIsHardpackInsideItsFinestBlocks) {
    for (const RunsFile::Run& run : runs) {
        int points = 0, hardpack = 0;
        // Written as k + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty centre line.
        for (size_t k = 0; k + 1 < run.centre.size(); ++k) {
            const float ax = static_cast<float>(run.centre[k].x), az = static_cast<float>(run.centre[k].z);
            const float dx = static_cast<float>(run.centre[k + 1].x) - ax, dz = static_cast<float>(run.centre[k + 1].z) - az;
            // Two equal centre points would give a length of 0. With at least 1 the division
            // holds, and all five samples fall on the point itself.
            const float length = std::max(1.0f, hypotf(dx, dz));
            const float reach = static_cast<float>(run.width) * 0.5f - 4.0f;  // a texel cell inside the edges
            // Five points across the middle of the segment. For a width of 30 the reach is 11,
            // giving -11, -5.5, 0, 5.5 and 11.
            for (float across : {-reach, -reach * 0.5f, 0.0f, reach * 0.5f, reach}) {
                // (-dz, dx) / length is the unit vector square to the segment. For a segment along
                // +x it is (0, 1), so across moves the point in z alone.
                const float x = ax + dx * 0.5f - dz / length * across, z = az + dz * 0.5f + dx / length * across;
                const CoverageBlock* block = BlockAt(x, z);
                ASSERT_NE(block, nullptr);
                ASSERT_EQ(block->level, BrenvaleCoverage::CorridorLevel) << run.name << " at " << x << ", " << z;
                ++points;
                // The comparison counts as 0 or 1. Misses are added up and reported once for each
                // run instead of at each point.
                hardpack += Terrain::GetSurfaceType({x, 0, z}) == BrenvaleCoverage::Hardpack;
            }
        }
        EXPECT_EQ(hardpack, points) << run.name;
    }
}

TEST_F(BrenvaleSurfaces, TheIslandHasForestBelowItsTreeLineSnowAboveRockAndIceOnItsSteepsAndWaterAround) {
    std::map<int, int> counts;
    int forestAboveTreeLine = 0, rockOnGentleGround = 0, samples = 0;
    // Steps of 23 from -4000 give 348 values on each axis, 121104 samples in all. The bounds below
    // follow from that: samples / 400 is 302 and samples / 500 is 242.
    for (float z = -4000; z <= 4000; z += 23) {
        for (float x = -4000; x <= 4000; x += 23, ++samples) {
            const int type = Terrain::GetSurfaceType({x, 0, z});
            ++counts[type];
            vec3 normal;
            Terrain::GetNormal(normal, {x, 0, z});
            // Rounding can leave normal.y a little above 1, for which acosf returns NaN; the cap
            // makes that a slope of 0. The factor turns radians into degrees.
            const float slope = acosf(std::min(1.0f, normal.y)) * 57.29578f;
            // The 30 units of tolerance, and the small share allowed below, leave room for a
            // ragged border between the surfaces.
            forestAboveTreeLine += type == BrenvaleCoverage::Forest && Terrain::GetHeight(x, z) > BrenvaleCoverage::TreeLine(x, z) + 30;
            rockOnGentleGround += type == BrenvaleCoverage::Rock && slope < 30;
        }
    }
    for (int type : {BrenvaleCoverage::Forest, BrenvaleCoverage::Powder, BrenvaleCoverage::Rock, BrenvaleCoverage::Ice,
                     BrenvaleCoverage::Hardpack, BrenvaleCoverage::Water}) {
        EXPECT_GT(counts[type], samples / 400) << "type " << type;
    }
    EXPECT_LT(forestAboveTreeLine, samples / 500);
    EXPECT_LT(rockOnGentleGround, samples / 500);
    // Points outside the sampled square, up to 68 units from the world's corner, where the coarse
    // block has to answer.
    for (const vec3& sea : {vec3{-6000, 0, 0}, vec3{0, 0, 9000}, vec3{-30000, 0, -30000}, vec3{32700, 0, 32700}}) {
        EXPECT_EQ(Terrain::GetSurfaceType(sea), BrenvaleCoverage::Water) << sea.x << ", " << sea.z;
    }
}

TEST_F(BrenvaleSurfaces, SlopesFacingTheSunAreLighterThanSlopesTurnedAway) {
    // GetSunDirection gives the way the light travels, so it is negated to point from the ground
    // to the sun.
    const vec3 towardsSun = -*Weather::GetSunDirection();
    long sunlit = 0, shaded = 0;
    int sunlitCount = 0, shadedCount = 0;
    for (float z = -2500; z <= 2500; z += 17) {
        for (float x = -2800; x <= 2800; x += 17) {
            vec3 normal;
            Terrain::GetNormal(normal, {x, 0, z});
            // Keeps slopes between 20 and 45 degrees. A larger normal.y means gentler ground, so
            // the first test drops what is too flat and the second what is too steep.
            if (normal.y > cosf(20 / 57.29578f) || normal.y < cosf(45 / 57.29578f)) continue;
            const float facing = vec3::Dot(normal, towardsSun);
            // The comma keeps the sum and its count under one if. Above 0.93 the normal is within
            // about 22 degrees of the sun, below 0.80 more than about 37 degrees away; ground in
            // between counts for neither side.
            if (facing > 0.93f) sunlit += LightAt(x, z), ++sunlitCount;
            if (facing < 0.80f) shaded += LightAt(x, z), ++shadedCount;
        }
    }
    // These have to be ASSERTs, since the averages below divide by both counts.
    ASSERT_GT(sunlitCount, 100);
    ASSERT_GT(shadedCount, 100);
    EXPECT_GT(sunlit / sunlitCount, shaded / shadedCount + 30) << sunlit / sunlitCount << " against " << shaded / shadedCount;
}

// The ride area as the node textures see it, through the game's tile fill: 13 x 13 nodes of
// level 9 (texels 8 world units apart) from world (-3300, -3300).
TEST_F(BrenvaleSurfaces, TheLightmapTheCoverageAndTheGroundGoToTheTestOutput) {
    constexpr int Nodes = 13, Scale = 11, Side = Nodes * Surface::TileSide;
    // Clearing the low 11 bits puts the origin on a node boundary: 116030 becomes 114688, which is
    // world -3641. The 13 nodes of 2048 units then reach to about 3121.
    const int origin = static_cast<int>((32768 - 3300) * 3.9375f) & ~((1 << Scale) - 1);
    {
        // The types and the shade table are opened by relative name, so the working directory is
        // the data directory for this block only.
        TestEnvironment::ScopedChdir data(DataFile(""));
        Surface::LoadTypes();
        Surface::LoadShadeTable("shadetable.psd");
    }
    // Indexed by surface type. Nine rows are given and the other seven are zero, so a type without
    // a colour shows black.
    const uint8_t typeColours[16][3] = {{34, 90, 40}, {170, 220, 250}, {200, 200, 190}, {250, 250, 255}, {215, 225, 245},
                                        {110, 100, 95}, {220, 200, 140}, {60, 60, 60}, {30, 70, 160}};
    std::vector<uint8_t> light(static_cast<size_t>(Side) * Side * 3), types(light.size()), ground(light.size());
    uint8_t lightmapTile[Surface::TileTexels], coverageTile[Surface::TileTexels];
    uint16_t noiseTile[Surface::TileTexels];
    bitmap32 texture(Surface::TileSide, Surface::TileSide);
    std::map<int, int> typeTexels;
    for (int nz = 0; nz < Nodes; ++nz) {
        for (int nx = 0; nx < Nodes; ++nx) {
            const int x = origin + (nx << Scale), z = origin + (nz << Scale);
            // The order matters: the noise tile feeds both later calls, and the texture is
            // composed from the light and coverage tiles filled just before it.
            Surface::BuildNoiseTile(noiseTile, x, z, Scale);
            Terrain::FillLightmapTile(lightmapTile, coverageTile, x, z, Scale, noiseTile);
            Surface::ComposeNodeTexture(texture, x, z, Scale, lightmapTile, coverageTile, noiseTile);
            for (int k = 0; k < Surface::TileTexels; ++k) {
                // Turns texel k of node (nx, nz) into a byte offset in the whole picture. With T
                // for TileSide, node (2, 1) and k = T + 3 give row T + 1 and column 2T + 3.
                const size_t pixel = (static_cast<size_t>(nz * Surface::TileSide + k / Surface::TileSide) * Side +
                                      nx * Surface::TileSide + k % Surface::TileSide) * 3;
                ++typeTexels[coverageTile[k]];
                for (int c = 0; c < 3; ++c) {
                    light[pixel + c] = lightmapTile[k];
                    types[pixel + c] = typeColours[coverageTile[k] & 15][c];
                    // Texture pixels hold red in the top byte, so the shifts for c = 0, 1 and 2
                    // are 24, 16 and 8; alpha is dropped.
                    ground[pixel + c] = static_cast<uint8_t>(texture.pixels[k] >> (24 - 8 * c));
                }
            }
        }
    }
    EXPECT_GT(typeTexels[BrenvaleCoverage::Powder], Side * Side / 10);
    EXPECT_GT(typeTexels[BrenvaleCoverage::Forest], Side * Side / 20);
    const std::pair<const char*, const std::vector<uint8_t>*> images[] = {
        {"brenvale_lightmap.png", &light}, {"brenvale_coverage.png", &types}, {"brenvale_ground.png", &ground}};
    // EXPECT failures above do not end the test, so the images are written then too, when they are
    // most useful.
    for (const auto& [name, rgb] : images) {
        TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/" + name, TestEnvironment::Png(Side, Side, *rgb));
    }
}

}  // namespace
