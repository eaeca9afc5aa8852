/*
 * Loads the mountain's surface-type blocks and their brightness maps into one shared vector. For
 * each header ReadSection takes either the cached runs and lightmap, or the cells, which are
 * resampled to the lightmap grid, run-length coded and lit. Both paths then build the skip index,
 * and LoadCoverage sorts the vector once it is full. Section and cache advance in step, block by
 * block, so the order written by ComputeBlock and the order read by ReadFromCache have to stay the
 * same. Lighting samples the terrain mesh, which therefore has to be in place first.
 */
#include "terrain/TerrainCoverage.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/Error.h"
#include "core/Geometry.h"
#include "core/Lua.h"
#include "core/Utility.h"
#include "formats/Assert.h"
#include "terrain/LoadProgress.h"
#include "terrain/SurfaceCache.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/Weather.h"

namespace Terrain {
namespace {

constexpr uint32_t MaxLevel = 15;
constexpr uint32_t MaxBlocks = 65536;
constexpr long BlockHeaderBytes = 20;
// Blocks reach no further than the world and as much again, which keeps every fine-unit
// product inside an int.
constexpr uint64_t CoordinateLimit = uint64_t{1} << 17;
constexpr int MaxRun = 15;
constexpr int LightRowsPerProgress = 10;
constexpr float FineToWorld = 16.0f / 63.0f;
// World units the shadow ray starts above the ground, to keep it from meeting the very surface it
// leaves.
constexpr float ShadowRayLift = 0.25f;

std::vector<CoverageBlock> blocks;

struct Section {
    FILE* file;
    const char* fileName;
};

[[noreturn]] void EndsEarly(const Section& section) {
    throw Error("The terrain coverage of '%s' ends early.", section.fileName);
}

// --- Block geometry -------------------------------------------------------------------------------

// The fine-unit coordinate of a file-frame one, rounded down.
int Fine(int fileCoordinate) { return (fileCoordinate * 63) >> 4; }

// The lightmap's origin and texel count along one axis for cells from origin, count of 2^level.
void LayOutAxis(int origin, int count, int level, int* lightmapOrigin, int* texels) {
    *lightmapOrigin = Fine(origin) & ~3;
    // The end is rounded up to a multiple of 4 as the origin is rounded down. For 4 cells of level
    // 2 from 16, the origin goes from 63 to 60 and the end from 126 to 128; 68 fine units at 16 a
    // texel give 4 texels, the remainder being dropped.
    const int end = (Fine(origin + (count << level)) + 3) & ~3;
    *texels = (end - *lightmapOrigin) >> (level + 2);
}

// Reads one block's header and lays out its grids; throws on what no block may be.
CoverageBlock ReadBlockHeader(const Section& section) {
    // The declarators run left to right, so the fields are read in file order, and one check after
    // all five covers them.
    const uint32_t width = Utility::ReadU32LE(section.file), height = Utility::ReadU32LE(section.file);
    const uint32_t x = Utility::ReadU32LE(section.file), z = Utility::ReadU32LE(section.file);
    const uint32_t level = Utility::ReadU32LE(section.file);
    if (Utility::ReadPastEnd(section.file)) EndsEarly(section);
    if (level > MaxLevel) throw Error("The terrain coverage of '%s' has a block of level %u.", section.fileName, level);
    if (width == 0 || height == 0) throw Error("The terrain coverage of '%s' has an empty block.", section.fileName);
    // Sum and shift are done in 64 bits, where even the largest fields stay below 2^48, so nothing
    // wraps past the limit and the int casts below keep their values. The level has to be checked
    // before it is used as a shift.
    if ((uint64_t{x} + width) << level > CoordinateLimit || (uint64_t{z} + height) << level > CoordinateLimit) {
        throw Error("The terrain coverage of '%s' has a block beyond the world.", section.fileName);
    }
    CoverageBlock block{};
    block.level = static_cast<int>(level);
    block.width = static_cast<int>(width);
    block.height = static_cast<int>(height);
    block.xOrigin = static_cast<int>(x << level);
    block.zOrigin = static_cast<int>(z << level);
    LayOutAxis(block.xOrigin, block.width, block.level, &block.lightmapX, &block.lightmapWidth);
    LayOutAxis(block.zOrigin, block.height, block.level, &block.lightmapZ, &block.lightmapHeight);
    if (block.lightmapWidth > MaxLightmapSide || block.lightmapHeight > MaxLightmapSide) {
        throw Error("The terrain coverage of '%s' has a lightmap over 4096 texels a side.", section.fileName);
    }
    return block;
}

// --- The computed coverage ---------------------------------------------------------------------

// The cell index under each lightmap texel along one axis.
std::vector<int> CellsUnderTexels(int lightmapOrigin, int texels, int origin, int cells, int level) {
    std::vector<int> index(static_cast<size_t>(texels));
    for (int t = 0; t < texels; ++t) {
        const float fine = static_cast<float>((lightmapOrigin + (t << (level + 2))) * 16);
        const int file = static_cast<int>(fine * (1.0f / 63.0f));
        // The rounded-down lightmap origin can lie before the first cell, giving a negative index
        // that is clamped to 0. With 4 cells of level 2 from 16 and a lightmap origin of 60, the
        // texels fall on file coordinates 15, 19, 23 and 27 and take cells 0, 0, 1 and 2.
        const int cell = (file - origin) >> level;
        index[t] = cell < 1 ? 0 : std::min(cell, cells - 1);
    }
    return index;
}

// The cells resampled onto the lightmap grid, row by row.
std::vector<uint8_t> Resample(const CoverageBlock& block, const std::vector<uint8_t>& cells) {
    const std::vector<int> columns =
        CellsUnderTexels(block.lightmapX, block.lightmapWidth, block.xOrigin, block.width, block.level);
    const std::vector<int> rows =
        CellsUnderTexels(block.lightmapZ, block.lightmapHeight, block.zOrigin, block.height, block.level);
    std::vector<uint8_t> texels(static_cast<size_t>(block.lightmapWidth) * block.lightmapHeight);
    uint8_t* out = texels.data();
    for (int row : rows) {
        const uint8_t* cellRow = cells.data() + static_cast<size_t>(row) * block.width;
        for (int column : columns) *out++ = cellRow[column];
    }
    return texels;
}

// Calls run(length, value) for each run of a row, left to right.
template <typename Run>
void ForEachRun(const uint8_t* row, int length, Run run) {
    // Whole bytes are compared, not just types. 40 equal texels give runs of 15, 15 and 10,
    // because a length has only four bits.
    for (int start = 0; start < length;) {
        int end = start + 1;
        while (end < length && row[end] == row[start] && end - start < MaxRun) ++end;
        run(end - start, row[start]);
        start = end;
    }
}

// Codes the texels' rows into the block's runs and row offsets, counting first so the runs are
// allocated once.
void RunLengthCode(CoverageBlock& block, const std::vector<uint8_t>& texels) {
    const int width = block.lightmapWidth;
    size_t count = 0;
    for (int r = 0; r < block.lightmapHeight; ++r) {
        ForEachRun(texels.data() + static_cast<size_t>(r) * width, width, [&](int, uint8_t) { ++count; });
    }
    block.runs.resize(count);
    block.rowOffsets.resize(static_cast<size_t>(block.lightmapHeight));
    size_t at = 0;
    for (int r = 0; r < block.lightmapHeight; ++r) {
        block.rowOffsets[r] = static_cast<uint32_t>(at);
        ForEachRun(texels.data() + static_cast<size_t>(r) * width, width, [&](int length, uint8_t value) {
            // A run of 10 texels of type 3 becomes 0xA3; the mask drops the cell's high nibble,
            // which would otherwise spill into the length.
            block.runs[at++] = static_cast<uint8_t>(length << 4 | (value & 15));
        });
    }
}

// --- Lighting ----------------------------------------------------------------------------------------

struct Lighting {
    bool off;
    int diffuse;  // the brightness a face edge-on to the sun loses
    vec3 sun;
    bool shadows;
    float shadowFactor;
};

// A copy of the settings and the sun, taken once per pass over the blocks so that all of them are
// lit alike. The diffuse loss is truncated: a factor of 0.5 gives 127.
Lighting CurrentLighting() {
    return {Config::GetBool("NoLighting"), static_cast<int>(Config::GetFloat("DiffuseLightingFactor") * 255.0f),
            *Weather::GetSunDirection(), Config::GetBool("TerrainShadow"), Config::GetFloat("ShadowLightingFactor")};
}

// The heights of texel row i, with one texel more on each side.
void SampleRow(std::vector<float>& heights, float x0, float z, float d) {
    for (size_t k = 0; k < heights.size(); ++k) {
        // Entry 0 lies one texel west of x0, so column j of the lightmap is at heights[j + 1].
        heights[k] = TerrainMesh::GetHeight(x0 + (static_cast<float>(k) - 1.0f) * d, z);
    }
}

uint8_t TexelLight(const Lighting& lighting, float westEast, float northSouth, float d, const vec3& ground) {
    vec3 down = {westEast, -2.0f * d, northSouth};  // the surface normal turned downwards
    vec3::Normalize(down);
    // The sun vector points from the sun to the ground, so at unit length the dot product is 1 for
    // a face square to the light, which keeps 255. Edge-on it is 0, and a diffuse of 127 leaves
    // 128.
    float light = 255.0f - nearbyintf((1.0f - vec3::Dot(down, lighting.sun)) * static_cast<float>(lighting.diffuse));
    if (lighting.shadows) {
        const vec3 origin = {ground.x, ground.y + ShadowRayLift, ground.z};
        // A result of 0 or more counts as something in the way towards the sun; a factor of 0.5
        // then takes 128 to 64.
        if (TerrainMesh::CheckRay(origin, -lighting.sun) >= 0.0f) light = truncf(light * lighting.shadowFactor);
    }
    return static_cast<uint8_t>(std::clamp(light, 0.0f, 255.0f));
}

// Lights every texel from the mesh's heights: the neighbours d apart on each side give the
// normal. Heights are sampled once per texel, three rows at a time.
void LightBlock(CoverageBlock& block, const Lighting& lighting) {
    block.lightmap.resize(static_cast<size_t>(block.lightmapWidth) * block.lightmapHeight);
    if (lighting.off) {
        std::fill(block.lightmap.begin(), block.lightmap.end(), uint8_t{255});
        return;
    }
    const float d = static_cast<float>(1 << (block.level + 2)) * FineToWorld;
    const float x0 = static_cast<float>(block.lightmapX) * FineToWorld - 32768.0f;
    const float z0 = static_cast<float>(block.lightmapZ) * FineToWorld - 32768.0f;
    const size_t samples = static_cast<size_t>(block.lightmapWidth) + 2;
    std::vector<float> north(samples), here(samples), south(samples);
    auto rowZ = [&](int i) { return z0 + static_cast<float>(i) * d; };
    // Primes the window one step early: the first pass of the loop shifts row -1 into north and
    // row 0 into here, then samples row 1 into south.
    SampleRow(here, x0, rowZ(-1), d);
    SampleRow(south, x0, rowZ(0), d);
    uint8_t* out = block.lightmap.data();
    for (int i = 0; i < block.lightmapHeight; ++i) {
        // The swaps exchange buffers without copying heights. Their order matters: north takes the
        // old here, then here takes the old south, and what is left in south is overwritten.
        std::swap(north, here);
        std::swap(here, south);
        SampleRow(south, x0, rowZ(i + 1), d);
        for (int j = 0; j < block.lightmapWidth; ++j) {
            const vec3 ground = {x0 + static_cast<float>(j) * d, here[j + 1], rowZ(i)};
            *out++ = TexelLight(lighting, here[j + 2] - here[j], south[j + 1] - north[j + 1], d, ground);
        }
        if (i % LightRowsPerProgress == 0) LoadProgress::Update();
    }
}

// --- The skip index --------------------------------------------------------------------------------

void BuildSkipIndex(CoverageBlock& block) {
    const int length = block.lightmapWidth, perRow = length / SkipSpacing;
    block.skipIndex.clear();
    if (perRow == 0) return;
    // Entries without a column keep the all-ones key, as the second one does in a row of 128
    // texels, where column 128 is past the end. No real key equals it, because its column field is
    // a multiple of 64.
    block.skipIndex.assign(static_cast<size_t>(perRow) * block.lightmapHeight, SkipEntry{~0u, ~0u});
    for (int r = 0; r < block.lightmapHeight; ++r) {
        uint32_t at = block.rowOffsets[r];
        int start = 0;  // the column where the run at `at` starts
        for (int k = 1; k <= perRow && SkipSpacing * k < length; ++k) {
            // The walk has no bounds check: it stops inside the row because the runs are non-zero
            // and fill the row exactly, as RunLengthCode makes them and RunsFitRows checks for
            // cached ones.
            const int column = SkipSpacing * k;
            while (start + (block.runs[at] >> 4) <= column) start += block.runs[at++] >> 4;
            // For a run of 10 of type 3 from column 60, column 64 leaves a rest of 6 and the byte
            // 0x63. In row 2 the key is then 0x63002040.
            const uint32_t rest = static_cast<uint32_t>(start + (block.runs[at] >> 4) - column);
            const uint32_t run = rest << 4 | (block.runs[at] & 15u);
            block.skipIndex[static_cast<size_t>(r) * perRow + k - 1] =
                SkipEntry{static_cast<uint32_t>(column) | static_cast<uint32_t>(r) << 12 | run << 24, at + 1};
        }
    }
}

// --- The cache -----------------------------------------------------------------------------------

void WriteRuns(FILE* cache, const CoverageBlock& block) {
    Utility::WriteU16LE(cache, static_cast<uint16_t>(block.lightmapHeight));
    Utility::WriteU16LE(cache, static_cast<uint16_t>(block.lightmapWidth));
    for (uint32_t offset : block.rowOffsets) Utility::WriteU32LE(cache, offset);
    Utility::WriteU32LE(cache, static_cast<uint32_t>(block.runs.size()));
    fwrite(block.runs.data(), 1, block.runs.size(), cache);
}

// No size goes before the bytes: the reader works it out from the row count and length written by
// WriteRuns.
void WriteLightmap(FILE* cache, const CoverageBlock& block) {
    fwrite(block.lightmap.data(), 1, block.lightmap.size(), cache);
}

bool ReadBytes(FILE* file, std::vector<uint8_t>& bytes, size_t count) {
    bytes.resize(count);
    return fread(bytes.data(), 1, count, file) == count;
}

// True when each row's runs, 1 to 15 texels long, start at its offset and fill its length, and
// the rows use every run byte.
bool RunsFitRows(const CoverageBlock& block) {
    size_t at = 0;
    for (int r = 0; r < block.lightmapHeight; ++r) {
        if (block.rowOffsets[r] != at) return false;
        for (int filled = 0; filled < block.lightmapWidth; ++at) {
            // The index is tested before the byte is read; a zero length is refused because it
            // would add nothing to filled.
            if (at >= block.runs.size() || (block.runs[at] >> 4) == 0) return false;
            filled += block.runs[at] >> 4;
            if (filled > block.lightmapWidth) return false;
        }
    }
    return at == block.runs.size();
}

// Reads the block's runs and lightmap from the cache; false when they do not fit its header.
bool ReadFromCache(FILE* cache, CoverageBlock& block) {
    const int rows = Utility::ReadU16LE(cache), length = Utility::ReadU16LE(cache);
    if (Utility::ReadPastEnd(cache) || rows != block.lightmapHeight || length != block.lightmapWidth) return false;
    const size_t texels = static_cast<size_t>(rows) * length;
    if (static_cast<size_t>(Utility::BytesLeft(cache)) < rows * sizeof(uint32_t)) return false;
    block.rowOffsets.resize(static_cast<size_t>(rows));
    for (uint32_t& offset : block.rowOffsets) offset = Utility::ReadU32LE(cache);
    const uint32_t count = Utility::ReadU32LE(cache);
    // Each run covers at least one texel, so a count above the texels cannot fit the block.
    if (Utility::ReadPastEnd(cache) || count > texels || count > static_cast<size_t>(Utility::BytesLeft(cache))) return false;
    if (!ReadBytes(cache, block.runs, count) || !RunsFitRows(block)) return false;
    return ReadBytes(cache, block.lightmap, texels);
}

// --- The section ----------------------------------------------------------------------------------

void ReadCells(const Section& section, const CoverageBlock& block, std::vector<uint8_t>& cells) {
    if (!ReadBytes(section.file, cells, static_cast<size_t>(block.width) * block.height)) EndsEarly(section);
}

// The runs go to the cache before the lightmap, the order in which ReadFromCache takes them. The
// cached brightness keeps the settings of this moment; a later load from the cache does not apply
// the current ones.
void ComputeBlock(const Section& section, CoverageBlock& block, FILE* writer, const Lighting& lighting) {
    std::vector<uint8_t> cells;
    ReadCells(section, block, cells);
    LoadProgress::Update();
    RunLengthCode(block, Resample(block, cells));
    if (writer != nullptr) WriteRuns(writer, block);
    LoadProgress::Update();
    LightBlock(block, lighting);
    if (writer != nullptr) WriteLightmap(writer, block);
}

// Reads every block, from the cache's reader or computed into its writer (either may be null);
// false when the reader's cache does not fit the section.
bool ReadSection(const Section& section, FILE* reader, FILE* writer) {
    const uint32_t count = Utility::ReadU32LE(section.file);
    if (Utility::ReadPastEnd(section.file)) EndsEarly(section);
    // Bounds the count before reserve allocates for it: 100 bytes left allow at most 5 headers.
    if (count > MaxBlocks || count > Utility::BytesLeft(section.file) / BlockHeaderBytes) {
        throw Error("The terrain coverage of '%s' is too short for its block count %u.", section.fileName, count);
    }
    const Lighting lighting = CurrentLighting();
    blocks.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        LoadProgress::Update();
        CoverageBlock block = ReadBlockHeader(section);
        const long cells = static_cast<long>(block.width) * block.height;
        // Needed on both paths: it comes before the cells are allocated, and fseek can move past
        // the end of a file without failing.
        if (cells > Utility::BytesLeft(section.file)) EndsEarly(section);
        LoadProgress::Update();
        if (reader != nullptr) {
            if (!ReadFromCache(reader, block)) return false;
            if (fseek(section.file, cells, SEEK_CUR) != 0) EndsEarly(section);
        } else {
            ComputeBlock(section, block, writer, lighting);
        }
        LoadProgress::Update();
        // Not stored in the cache, so it is built from the runs on either path.
        BuildSkipIndex(block);
        blocks.push_back(std::move(block));
    }
    return true;
}

// Blocks equal in all three keys keep their file order through the stable sort.
bool FinerFirst(const CoverageBlock& a, const CoverageBlock& b) {
    if (a.level != b.level) return a.level < b.level;
    if (a.xOrigin != b.xOrigin) return a.xOrigin < b.xOrigin;
    return a.zOrigin < b.zOrigin;
}

int RebuildLightmapsFromLua() {
    RebuildLightmaps();
    return 0;
}

}  // namespace

void Open() {
    Lua::Register("terrain_rebuild_lightmaps", RebuildLightmapsFromLua);
    Clear();
}

void Close() { Clear(); }

// Swapping with an empty vector gives the memory back, which clear() on the vector would not do.
// Pointers to single blocks are invalid afterwards.
void Clear() { std::vector<CoverageBlock>().swap(blocks); }

void LoadCoverage(FILE* file, const char* fileName, CoverageCache* cache) {
    Clear();
    const Section section = {file, fileName};
    // Remembered before anything is read, since a refused cache makes the section start over from
    // here.
    const long start = ftell(file);
    try {
        FILE* reader = cache != nullptr ? cache->Reader() : nullptr;
        FILE* writer = cache != nullptr ? cache->Writer() : nullptr;
        if (!ReadSection(section, reader, writer)) {
            // The cache does not fit the section: it is computed anew from the section's start.
            Clear();
            if (start < 0 || fseek(file, start, SEEK_SET) != 0) EndsEarly(section);
            // Only a reader can make the first pass return false, so cache is not null here.
            // Without a reader this pass returns true or throws, and its result needs no check.
            ReadSection(section, nullptr, cache->RestartAsWriter());
        }
        std::stable_sort(blocks.begin(), blocks.end(), FinerFirst);
    } catch (...) {
        Clear();
        throw;
    }
}

void RebuildLightmaps() {
    // Has to run before CurrentLighting, which copies the sun direction.
    Lua::DoString("weather_recalc_sun_direction()");
    const Lighting lighting = CurrentLighting();
    for (CoverageBlock& block : blocks) LightBlock(block, lighting);
    Surface::FlushNodeTextures();
}

bool WriteCoverage(FILE* file, const std::vector<CoverageCells>& cells) {
    bool written = Utility::WriteU32LE(file, static_cast<uint32_t>(cells.size())) == 4;
    for (const CoverageCells& block : cells) {
        KESTRUNE_ASSERT(block.cells.size() == static_cast<size_t>(block.width) * block.height,
                        "give a coverage block width x height cells");
        // The order in which ReadBlockHeader reads. x and z count cells here, not yet shifted by
        // the level as CoverageBlock's origins are.
        for (uint32_t value : {block.width, block.height, block.x, block.z, block.level}) {
            written = written && Utility::WriteU32LE(file, value) == 4;
        }
        written = written && fwrite(block.cells.data(), 1, block.cells.size(), file) == block.cells.size();
    }
    return written;
}

const std::vector<CoverageBlock>& GetBlocks() { return blocks; }

}  // namespace Terrain
