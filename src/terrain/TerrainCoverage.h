#pragma once
// The mountain's coverage blocks: rectangular maps of surface types, each at its own level L
// (cells of 2^L world units), each with a lightmap of brightness bytes from the heights and the
// sun, texels 2^(L+2) fine units apart (fine units: 16/63 world unit, so a texel spans a little
// over a cell). The coverage is kept resampled onto the lightmap grid, run-length coded (a run
// byte: length 1 to 15 in the high nibble, type in the low one; runs never cross a row's end),
// with a skip index for rows of 64 texels or more.
//
// The "terrain coverage" section of the mountain file (little-endian): a uint32 block count,
// then per block the uint32 width and height in cells, x and z of cell (0, 0) in units of 2^L in
// the file frame (world + 32768), L, and width x height cell bytes (type in the low nibble), rows
// of width. The lightmap cache beside the mountain file holds, after its format byte, per block
// in the section's order: uint16 row count and row length, the uint32 row offsets, the uint32 run
// byte count, the run bytes and the lightmap bytes, row by row.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Terrain {

// The most lightmap texels a block has across and down: the skip index's column and row fields
// hold 12 bits, and the cache's sizes 16.
constexpr int MaxLightmapSide = 4096;
// Skip index entries of a row lie every this many texels.
constexpr int SkipSpacing = 64;

// One entry of the skip index for column 64k of a row: key holds the column (bits 0 to 11), the
// row (12 to 23) and the run byte (24 to 31) of the run that covers the column, its length counted
// from the column to the run's end; next is the offset of the run byte after that run.
struct SkipEntry {
    uint32_t key;
    uint32_t next;
};

struct CoverageBlock {
    int xOrigin, zOrigin;          // file frame, of cell (0, 0)
    int width, height;             // cells
    int level;                     // L
    int lightmapX, lightmapZ;      // fine units, multiples of 4
    int lightmapWidth, lightmapHeight;
    std::vector<uint8_t> lightmap;     // rows of lightmapWidth
    std::vector<uint32_t> rowOffsets;  // of each row's first run byte, one per lightmap row
    std::vector<uint8_t> runs;
    std::vector<SkipEntry> skipIndex;  // (row length >> 6) per row; empty below 64
};

// A block as the section stores it, for the section's writer.
struct CoverageCells {
    uint32_t width, height, x, z, level;
    std::vector<uint8_t> cells;  // width x height, rows of width
};

// The lightmap cache as the coverage reader uses it; the game decides which one there is and
// commits a new one after the reader returns.
class CoverageCache {
public:
    // The cache to read, positioned after its format byte; null when it is not read.
    virtual FILE* Reader() const = 0;
    // The new cache's stream; null when none is written.
    virtual FILE* Writer() const = 0;
    // The reader's cache is bad: drop it and give a new cache's stream (null when none).
    virtual FILE* RestartAsWriter() = 0;

protected:
    ~CoverageCache() = default;
};

// Start-up: registers terrain_rebuild_lightmaps; no blocks.
void Open();
// Shut-down: Clear.
void Close();
// Frees every block (the mountain's unload).
void Clear();

// Reads the section at the file's position, replacing the blocks. With the cache's reader, the
// run-length rows and lightmaps come from it and the cells are skipped; a cache that does not fit
// the section (sizes, offsets, runs, its end) is dropped for a writer and the section is read
// again from its start. Otherwise they are computed, and written to the cache's writer when there
// is one. The blocks end up sorted by level, x origin and z origin, finest first. Throws Error
// naming fileName for a section that ends early, an empty block, a level above 15, a block that
// reaches beyond twice the world or a lightmap of more than 4096 texels a side; no blocks then.
// Keeps the loading screen moving.
void LoadCoverage(FILE* file, const char* fileName, CoverageCache* cache);

// terrain_rebuild_lightmaps: runs weather_recalc_sun_direction(), then relights every block with
// the current settings (the cache file stays as it is) and flushes the node textures, so every
// node is built again in the new light.
void RebuildLightmaps();

// Writes the section; false when a write failed.
bool WriteCoverage(FILE* file, const std::vector<CoverageCells>& blocks);

// The loaded blocks in their sorted order.
const std::vector<CoverageBlock>& GetBlocks();

}  // namespace Terrain
