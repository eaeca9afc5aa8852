/*
 * Answers which surface type lies under a point and paints the light and type tiles under a
 * terrain node. Both work in fine integer units: a position less the block's origin, shifted right
 * by level + 2, gives a lightmap row or column. Light is read straight from an array, while types
 * are decoded from a row's runs by a cursor that only moves forward, so columns are asked for from
 * left to right. Where a cell's corners differ in type, a noise word picks one of them.
 */
#include "terrain/CoverageLookup.h"

#include <algorithm>
#include <cstring>

#include "formats/Assert.h"

namespace Terrain {
namespace {

constexpr float FinePerWorld = 3.9375f;
// Fine coordinates beyond this lie outside every block; clamping keeps the conversion defined.
constexpr float FineLimit = 16777216.0f;
constexpr uint8_t UncoveredLight = 255;
constexpr uint8_t UncoveredType = 0;

int FineCoordinate(float world) {
    // World 0 becomes 32768 * 3.9375 = 129024 fine units.
    float fine = (world + 32768.0f) * FinePerWorld;
    // The negated test is true for NaN as well, which must not reach the cast to int, where it
    // would be undefined.
    if (!(fine > -FineLimit)) fine = -FineLimit;  // NaN too
    if (!(fine < FineLimit)) fine = FineLimit;
    return static_cast<int>(nearbyintf(fine));
}

// Walks one row's runs left to right: the run covering the current column, its type and the run
// byte after it. Columns asked must not go back before the current run.
class RunCursor {
public:
    RunCursor(const CoverageBlock& block, int row, int column) : runs(block.runs.data()) {
        next = block.rowOffsets[row];
        Take(runs[next++], 0);
        // A row's first SkipSpacing columns have no entry, so they are walked from the row's
        // start. After that, column / SkipSpacing - 1 picks the entry: column 2 * SkipSpacing + 5
        // uses the row's second.
        if (column < SkipSpacing || block.skipIndex.empty()) return;
        const int perRow = block.lightmapWidth / SkipSpacing;
        const SkipEntry& entry = block.skipIndex[static_cast<size_t>(row) * perRow + column / SkipSpacing - 1];
        // The key packs the column in bits 0 to 11, the row in bits 12 to 23 and the run byte in
        // the top eight. An entry for another row, or for a column past the one wanted, is
        // ignored, and the cursor stays at the row's start, which gives the same answer with more
        // steps.
        const int entryColumn = static_cast<int>(entry.key & 0xFFF), entryRow = static_cast<int>((entry.key >> 12) & 0xFFF);
        if (entryRow != row || entryColumn > column) return;
        Take(static_cast<uint8_t>(entry.key >> 24), entryColumn);
        next = entry.next;
    }

    // Steps over runs until one reaches the column, passing runs of length 0. The column must lie
    // within the row, as the loop ends only on a run that covers it.
    int TypeAt(int column) {
        while (column - start >= length) Take(runs[next++], start + length);
        return type;
    }

private:
    // The upper four bits hold the length and the lower four the type: 0x35 taken at column 10
    // covers columns 10 to 12 with type 5. A run spans at most 15 columns, so longer stretches
    // need several.
    void Take(uint8_t run, int column) {
        start = column;
        length = run >> 4;
        type = run & 15;
    }

    const uint8_t* runs;
    uint32_t next;
    int start = 0, length = 0, type = 0;
};

// The corner chosen for fractions (fx, fz) in 1/256ths of a cell against the noise word's bytes.
int DitheredCorner(const int corners[4], int fx, int fz, int noiseX, int noiseZ) {
    // Corners are ordered upper left, upper right, lower left, lower right. With both noise values
    // 128, fx = 200 and fz = 50 choose corner 1, the upper right.
    return corners[(fz > noiseZ ? 2 : 0) + (fx > noiseX ? 1 : 0)];
}

struct Node {
    int x, z, span, texelShift;  // fine units; texels 2^texelShift apart
};

// Fine units between neighbouring texels: 4 at level 0, 8 at level 1.
int Spacing(const CoverageBlock& block) { return 1 << (block.level + 2); }

// A block reaches from its first texel to its last, which is one spacing less than its texel
// count. Equal edges still count as holding the node.
bool HoldsNode(const CoverageBlock& block, const Node& node) {
    const int reachX = (block.lightmapWidth - 1) * Spacing(block), reachZ = (block.lightmapHeight - 1) * Spacing(block);
    return block.lightmapX <= node.x && block.lightmapZ <= node.z && block.lightmapX + reachX >= node.x + node.span &&
           block.lightmapZ + reachZ >= node.z + node.span;
}

// Strict comparisons leave out a block that merely shares an edge with the node.
bool Overlaps(const CoverageBlock& block, const Node& node) {
    const int reachX = (block.lightmapWidth - 1) * Spacing(block), reachZ = (block.lightmapHeight - 1) * Spacing(block);
    return block.lightmapX < node.x + node.span && node.x < block.lightmapX + reachX &&
           block.lightmapZ < node.z + node.span && node.z < block.lightmapZ + reachZ;
}

// A block at least as fine as the node's texels: the block texel under each node texel.
void PaintTexels(const CoverageBlock& block, const Node& node, uint8_t* lightmap, uint8_t* coverage) {
    const int shift = block.level + 2;
    for (int i = 0; i < Surface::TileSide; ++i) {
        // The right shift rounds down, so a texel just before the block gives -1 and is skipped; a
        // division would round it to row 0.
        const int row = ((node.z + (i << node.texelShift)) - block.lightmapZ) >> shift;
        if (row < 0 || row >= block.lightmapHeight) continue;
        const uint8_t* light = block.lightmap.data() + static_cast<size_t>(row) * block.lightmapWidth;
        int j = 0;
        while (j < Surface::TileSide && node.x + (j << node.texelShift) < block.lightmapX) ++j;
        if (j == Surface::TileSide) continue;
        const int firstColumn = ((node.x + (j << node.texelShift)) - block.lightmapX) >> shift;
        if (firstColumn >= block.lightmapWidth) continue;
        // The cursor starts at the first column inside the block, and the columns asked for below
        // never decrease, as it requires.
        RunCursor cursor(block, row, firstColumn);
        for (; j < Surface::TileSide; ++j) {
            const int column = ((node.x + (j << node.texelShift)) - block.lightmapX) >> shift;
            if (column >= block.lightmapWidth) break;
            lightmap[i * Surface::TileSide + j] = light[column];
            coverage[i * Surface::TileSide + j] = static_cast<uint8_t>(cursor.TypeAt(column));
        }
    }
}

// The four corners' bytes weighted by the fractions fx, fz out of 2^shift, rounded to nearest.
uint8_t Bilinear(const uint8_t* upper, const uint8_t* lower, int column, int64_t fx, int64_t fz, int shift) {
    const int64_t spacing = int64_t{1} << shift;
    // The weights add up to 2^(2 * shift), which outgrows 32 bits on coarse blocks, hence the
    // 64-bit sums. With shift 4, fx = 8, fz = 0 and upper bytes 100 and 101, the sum is 25728;
    // adding 128 and shifting by 8 gives 101.
    const int64_t sum = (upper[column] * (spacing - fx) + upper[column + 1] * fx) * (spacing - fz) +
                        (lower[column] * (spacing - fx) + lower[column + 1] * fx) * fz;
    return static_cast<uint8_t>((sum + (int64_t{1} << (2 * shift - 1))) >> (2 * shift));
}

// A block coarser than the node's texels: each block cell spans several node texels, which get
// its lightmap interpolated at their corner and its corners' types dithered at their centre.
void PaintCells(const CoverageBlock& block, const Node& node, const uint16_t* noise, uint8_t* lightmap, uint8_t* coverage) {
    const int shift = block.level + 2;
    const int halfTexel = (1 << node.texelShift) * 128;  // half a node texel in 1/256ths of a fine unit
    for (int i = 0; i < Surface::TileSide; ++i) {
        const int dz = (node.z + (i << node.texelShift)) - block.lightmapZ, row = dz >> shift;
        // Interpolation also reads row + 1, so the last row serves only as a lower neighbour.
        if (row < 0 || row > block.lightmapHeight - 2) continue;
        // With texels 1 unit apart and shift 2, fzn = 3 gives (768 + 128) >> 2 = 224, which is 3.5
        // / 4 in 256ths.
        const int fzn = dz - (row << shift), fz = (fzn * 256 + halfTexel) >> shift;
        const uint8_t* upper = block.lightmap.data() + static_cast<size_t>(row) * block.lightmapWidth;
        const uint8_t* lower = upper + block.lightmapWidth;
        int j = 0;
        while (j < Surface::TileSide && node.x + (j << node.texelShift) < block.lightmapX) ++j;
        if (j == Surface::TileSide) continue;
        const int firstColumn = ((node.x + (j << node.texelShift)) - block.lightmapX) >> shift;
        if (firstColumn > block.lightmapWidth - 2) continue;
        RunCursor upperRuns(block, row, firstColumn), lowerRuns(block, row + 1, firstColumn);
        int corners[4] = {};
        // Columns start at 0, so -2 can be neither the current cell nor the one before it, and the
        // first cell loads all its corners.
        int cellColumn = -2;
        for (; j < Surface::TileSide; ++j) {
            const int dx = (node.x + (j << node.texelShift)) - block.lightmapX, column = dx >> shift;
            if (column > block.lightmapWidth - 2) break;
            if (column != cellColumn) {
                // Node texels are closer together than block texels here, so the column grows by
                // at most one. The old right corners must be carried over, because the cursors may
                // already be on the run past them.
                if (column == cellColumn + 1) {
                    corners[0] = corners[1];
                    corners[2] = corners[3];
                } else {
                    corners[0] = upperRuns.TypeAt(column);
                    corners[2] = lowerRuns.TypeAt(column);
                }
                corners[1] = upperRuns.TypeAt(column + 1);
                corners[3] = lowerRuns.TypeAt(column + 1);
                cellColumn = column;
            }
            const int fxn = dx - (column << shift);
            const int k = i * Surface::TileSide + j;
            lightmap[k] = Bilinear(upper, lower, column, fxn, fzn, shift);
            // Four equal corners give the same type whatever the noise.
            if (corners[0] == corners[1] && corners[0] == corners[2] && corners[0] == corners[3]) {
                coverage[k] = static_cast<uint8_t>(corners[0]);
            } else {
                const int fx = (fxn * 256 + halfTexel) >> shift;
                // The noise word's high byte is compared along x and its low byte along z, as in
                // GetSurfaceType. Flipping the top bit turns byte 0 into threshold 128 and byte
                // 128 into 0.
                coverage[k] = static_cast<uint8_t>(
                    DitheredCorner(corners, fx, fz, ((noise[k] >> 8) & 255) ^ 128, (noise[k] & 255) ^ 128));
            }
        }
    }
}

}  // namespace

int GetSurfaceType(const vec3& p) {
    const int xi = FineCoordinate(p.x), zi = FineCoordinate(p.z);
    for (const CoverageBlock& block : GetBlocks()) {
        const int shift = block.level + 2;
        const int cx = (xi - block.lightmapX) >> shift, cz = (zi - block.lightmapZ) >> shift;
        // A cell needs a texel to its right and one below it, so the last row and column start
        // none.
        if (cx < 0 || cz < 0 || cx >= block.lightmapWidth - 1 || cz >= block.lightmapHeight - 1) continue;
        RunCursor upper(block, cz, cx), lower(block, cz + 1, cx);
        // Braced initialisers are evaluated in order, so each cursor is asked for cx before cx +
        // 1.
        const int corners[4] = {upper.TypeAt(cx), upper.TypeAt(cx + 1), lower.TypeAt(cx), lower.TypeAt(cx + 1)};
        const int n = Surface::FractalNoise(xi, zi);
        // The mask drops the whole cells: with shift 4, an offset of 20 gives 5120 >> 4 = 320, and
        // 320 & 255 = 64, a quarter of a cell.
        const int fz = (((zi - block.lightmapZ) << 8) >> shift) & 255, fx = (((xi - block.lightmapX) << 8) >> shift) & 255;
        return DitheredCorner(corners, fx, fz, ((n >> 8) & 255) ^ 128, (n & 255) ^ 128);
    }
    return 0;
}

void FillLightmapTile(uint8_t lightmap[Surface::TileTexels], uint8_t coverage[Surface::TileTexels], int x, int z,
                      int scale, const uint16_t noise[Surface::TileTexels]) {
    // A smaller scale would make texelShift negative.
    KESTRUNE_ASSERT(scale >= 6, "fill node tiles of level 4 or coarser");
    memset(lightmap, UncoveredLight, Surface::TileTexels);
    memset(coverage, UncoveredType, Surface::TileTexels);
    const std::vector<CoverageBlock>& blocks = GetBlocks();
    if (blocks.empty()) return;
    const Node node = {x, z, 1 << scale, scale - 6};
    // When no block holds the whole node, painting starts from the last block, so all of them get
    // a chance.
    size_t start = blocks.size() - 1;
    for (size_t b = 0; b + 1 < blocks.size(); ++b) {
        if (HoldsNode(blocks[b], node)) {
            start = b;
            break;
        }
    }
    // Counts down from start to 0 inclusive without the unsigned index passing below zero inside
    // the loop.
    for (size_t b = start + 1; b-- > 0;) {
        const CoverageBlock& block = blocks[b];
        if (!Overlaps(block, node)) continue;
        // At scale 8 texelShift is 2, so a level 0 block is painted by texels and a level 1 block
        // by cells.
        if (block.level + 2 <= node.texelShift) PaintTexels(block, node, lightmap, coverage);
        else PaintCells(block, node, noise, lightmap, coverage);
    }
}

int DecodeType(const CoverageBlock& block, int row, int column, int* next) {
    KESTRUNE_ASSERT(row >= 0 && row < block.lightmapHeight && column >= 0 && column < block.lightmapWidth,
                    "decode a texel inside the block's lightmap");
    RunCursor cursor(block, row, column);
    // Must come before the question for column + 1, since the cursor cannot go back.
    const int type = cursor.TypeAt(column);
    *next = column + 1 < block.lightmapWidth ? cursor.TypeAt(column + 1) : type;
    return type;
}

}  // namespace Terrain
