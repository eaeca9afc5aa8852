/*
 * Turns the runs and the heights from Ground into blocks of surface cells, and looks points up in
 * them. Make stamps all runs into one RunMask before it builds any block, because a cell in any
 * block may lie on any run. Block then samples the heights and lets SurfaceAt choose each cell's
 * surface. Make adds the finest blocks first and CoveredSurface takes the first block that holds
 * the point, so the order of the list decides which level answers. Make needs Ground to have its
 * heights already; CoveredSurface reads nothing but the blocks.
 */
#include "tools/lib/BrenvaleCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/lib/Ground.h"

namespace BrenvaleCoverage {
namespace {

// Moves world coordinates from -32768 up to 0 and above, so that block corners can be stored
// unsigned. World x = 0 is column 128 at the world level, 32768 / 256.
constexpr int FileOffset = 32768;  // world to file frame
constexpr float Degrees = 57.29578f;

// Where the runs lie: a mask of points MaskStep apart over the ride area and its run-outs.
constexpr int MaskStep = 2;
// Points run from -3300 to 3300, 3301 to a side, at one byte each: about 11 MB.
constexpr int MaskHalf = 3300;
constexpr int MaskSide = 2 * MaskHalf / MaskStep + 1;

// A corridor block reaches this far beyond the corridor's edge: three texels, so every point of
// the run has the block's texel cell, whose last row and column the lookups leave out.
constexpr int CorridorMargin = 6;
// Centre-line points per corridor block.
constexpr int PiecePoints = 16;
// The world block reaches a few cells beyond the world's east and south edges for the same reason.
constexpr int WorldCells = 260;
// At the island level a tile is 128 + 2 cells, 1040 units wide, and the next one starts 1024 units
// on.
constexpr int TileOverlapCells = 2;
constexpr int LandProbeStep = 32;

// Stamping only ever sets points, so runs may cross or overlap and their order doesn't matter.
class RunMask {
public:
    RunMask() : on(static_cast<size_t>(MaskSide) * MaskSide, 0) {}

    void Stamp(const RunsFile::Run& run) {
        const float half = static_cast<float>(run.width) * 0.5f;
        // Written as k + 1 < size because size() - 1 would wrap around for an empty centre line; a
        // run of fewer than two points stamps nothing.
        for (size_t k = 0; k + 1 < run.centre.size(); ++k) Stamp(run.centre[k], run.centre[k + 1], half);
    }

    bool On(float x, float z) const {
        // Rounds to the nearest mask point: x = 1.4 gives 3301.4 / 2 = 1650.7, so index 1651, the
        // point at x = 2.
        const int i = static_cast<int>(lroundf((x + MaskHalf) / MaskStep)), j = static_cast<int>(lroundf((z + MaskHalf) / MaskStep));
        if (i < 0 || j < 0 || i >= MaskSide || j >= MaskSide) return false;
        return on[static_cast<size_t>(j) * MaskSide + i] != 0;
    }

private:
    void Stamp(const RunsFile::Point& a, const RunsFile::Point& b, float half) {
        const float ax = static_cast<float>(a.x), az = static_cast<float>(a.z);
        const float dx = static_cast<float>(b.x) - ax, dz = static_cast<float>(b.z) - az;
        const float lengthSquared = dx * dx + dz * dz;
        // Rounded up with a step to spare, so the box below holds every point the exact distance
        // test could accept. A segment beyond the mask leaves the box empty or clipped to the
        // mask's edge.
        const int reach = static_cast<int>(ceilf(half)) + MaskStep;
        const int i0 = std::max(0, (std::min(a.x, b.x) - reach + MaskHalf) / MaskStep);
        const int i1 = std::min(MaskSide - 1, (std::max(a.x, b.x) + reach + MaskHalf) / MaskStep);
        const int j0 = std::max(0, (std::min(a.z, b.z) - reach + MaskHalf) / MaskStep);
        const int j1 = std::min(MaskSide - 1, (std::max(a.z, b.z) + reach + MaskHalf) / MaskStep);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const float px = static_cast<float>(i * MaskStep - MaskHalf) - ax, pz = static_cast<float>(j * MaskStep - MaskHalf) - az;
                // The nearest place on the segment, as a fraction of its length. Clamping rounds
                // the ends, which closes the outer side of a bend between two segments; two equal
                // points give a disc instead of a division by zero.
                const float f = lengthSquared > 0 ? std::clamp((px * dx + pz * dz) / lengthSquared, 0.0f, 1.0f) : 0.0f;
                if (hypotf(px - f * dx, pz - f * dz) <= half) on[static_cast<size_t>(j) * MaskSide + i] = 1;
            }
        }
    }

    std::vector<uint8_t> on;
};

// The order of the tests matters. Water wins even on a run, and a run stays hardpack however steep
// it is. Rock has to come before ice, since a slope of 50 degrees passes both limits while one of
// 40 is ice only.
Surface SurfaceAt(float x, float z, float height, float slope, const RunMask& runs) {
    if (height < SeaLevel) return Water;
    if (runs.On(x, z)) return Hardpack;
    if (slope >= RockSlope) return Rock;
    if (slope >= IceSlope) return Ice;
    return height < TreeLine(x, z) ? Forest : Powder;
}

// The block of width x height cells of 2^level from the file-frame corner (fileX, fileZ), each
// cell the surface at its centre, with the slope taken across its neighbours' centres.
Terrain::CoverageCells Block(int level, int fileX, int fileZ, int width, int height, const RunMask& runs) {
    const float cell = static_cast<float>(1 << level);
    const float x0 = static_cast<float>(fileX - FileOffset) + cell * 0.5f, z0 = static_cast<float>(fileZ - FileOffset) + cell * 0.5f;
    // One extra cell on each side gives the cells at the edge neighbours for their slope, so the
    // cells two tiles share come out the same in both.
    const int columns = width + 2;
    std::vector<float> heights(static_cast<size_t>(columns) * (height + 2));
    for (int j = -1; j <= height; ++j) {
        for (int i = -1; i <= width; ++i) {
            heights[static_cast<size_t>(j + 1) * columns + (i + 1)] = Ground::Height(x0 + static_cast<float>(i) * cell, z0 + static_cast<float>(j) * cell);
        }
    }
    auto h = [&](int i, int j) { return heights[static_cast<size_t>(j + 1) * columns + (i + 1)]; };
    // The corner is stored in cells, so fileX and fileZ must be multiples of the cell size or the
    // shift would move the block.
    Terrain::CoverageCells block{static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(fileX >> level),
                                 static_cast<uint32_t>(fileZ >> level), static_cast<uint32_t>(level), {}};
    block.cells.resize(static_cast<size_t>(width) * height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // Rise over the two cells between the neighbours' centres. At the island level heights
            // of 10 and 18 give 8 / 16 = 0.5, a slope of about 26.6 degrees. Coarser levels
            // measure over a longer distance and smooth out short steep faces.
            const float gx = (h(i + 1, j) - h(i - 1, j)) / (2 * cell), gz = (h(i, j + 1) - h(i, j - 1)) / (2 * cell);
            const float slope = atanf(sqrtf(gx * gx + gz * gz)) * Degrees;
            const float x = x0 + static_cast<float>(i) * cell, z = z0 + static_cast<float>(j) * cell;
            block.cells[static_cast<size_t>(j) * width + i] = static_cast<uint8_t>(SurfaceAt(x, z, h(i, j), slope, runs));
        }
    }
    return block;
}

// Integer division rounds towards zero, so negative values need their own branch: FloorTo(-3, 2)
// is -4, and through it CeilTo(5, 2) is 6.
int FloorTo(int value, int step) { return value >= 0 ? value / step * step : -((-value + step - 1) / step) * step; }
int CeilTo(int value, int step) { return -FloorTo(-value, step); }

// One block per stretch of PiecePoints centre-line points: their bounds with the corridor's half
// width and the margin around them, on the corridor level's grid.
void AddCorridor(const RunsFile::Run& run, const RunMask& runs, std::vector<Terrain::CoverageCells>* blocks) {
    const int step = 1 << CorridorLevel, reach = (run.width + 1) / 2 + CorridorMargin;
    for (size_t first = 0; first + 1 < run.centre.size(); first += PiecePoints) {
        // Neighbouring blocks share a centre-line point: 40 points give 0 to 16, 16 to 32 and 32
        // to 39. Without the shared point the segment between two blocks would belong to neither.
        const size_t last = std::min(first + PiecePoints, run.centre.size() - 1);
        int x0 = run.centre[first].x, x1 = x0, z0 = run.centre[first].z, z1 = z0;
        for (size_t k = first; k <= last; ++k) {
            x0 = std::min(x0, run.centre[k].x), x1 = std::max(x1, run.centre[k].x);
            z0 = std::min(z0, run.centre[k].z), z1 = std::max(z1, run.centre[k].z);
        }
        // Snapped outwards to whole cells, so that Block gets an aligned corner and the divisions
        // below leave no remainder.
        const int fileX0 = FloorTo(x0 - reach + FileOffset, step), fileX1 = CeilTo(x1 + reach + FileOffset, step);
        const int fileZ0 = FloorTo(z0 - reach + FileOffset, step), fileZ1 = CeilTo(z1 + reach + FileOffset, step);
        blocks->push_back(Block(CorridorLevel, fileX0, fileZ0, (fileX1 - fileX0) / step, (fileZ1 - fileZ0) / step, runs));
    }
}

bool HasLand(int x0, int z0, int size) {
    for (int z = z0; z <= z0 + size; z += LandProbeStep) {
        for (int x = x0; x <= x0 + size; x += LandProbeStep) {
            if (Ground::Height(static_cast<float>(x), static_cast<float>(z)) >= SeaLevel) return true;
        }
    }
    return false;
}

void AddIslandTiles(const RunMask& runs, std::vector<Terrain::CoverageCells>* blocks) {
    const int cells = IslandTile >> IslandLevel;
    const int size = (cells + TileOverlapCells) << IslandLevel;
    // Ten steps a side, from -5120 to 4096. A tile where no probe finds land is left out, and
    // points there fall through to the world block.
    for (int z = -IslandHalf; z < IslandHalf; z += IslandTile) {
        for (int x = -IslandHalf; x < IslandHalf; x += IslandTile) {
            if (!HasLand(x, z, size)) continue;
            blocks->push_back(Block(IslandLevel, x + FileOffset, z + FileOffset, cells + TileOverlapCells, cells + TileOverlapCells, runs));
        }
    }
}

}  // namespace

// Stays between 770 and 1030, since the two waves add at most 90 and 40 to 900 or take them away.
float TreeLine(float x, float z) { return 900.0f + 90.0f * sinf(x / 410.0f) * cosf(z / 530.0f) + 40.0f * sinf((x + z) / 170.0f); }

std::vector<Terrain::CoverageCells> Make(const std::vector<RunsFile::Run>& runs) {
    RunMask mask;
    for (const RunsFile::Run& run : runs) mask.Stamp(run);
    std::vector<Terrain::CoverageCells> blocks;
    for (const RunsFile::Run& run : runs) AddCorridor(run, mask, &blocks);
    AddIslandTiles(mask, &blocks);
    // 260 cells of 256 units from file corner 0 make 66560, which passes the 65536 units of the
    // world by four cells. Being last, it answers only where no finer block does.
    blocks.push_back(Block(WorldLevel, 0, 0, WorldCells, WorldCells, mask));
    return blocks;
}

Surface CoveredSurface(const std::vector<Terrain::CoverageCells>& blocks, float x, float z) {
    for (const Terrain::CoverageCells& block : blocks) {
        const float cell = static_cast<float>(1 << block.level);
        // floorf and not a cast, which would round -0.5 up into column 0. The range is tested
        // while the values are still floats, as converting a negative one to size_t is undefined;
        // the negated test also turns away NaN.
        const float column = floorf((x + FileOffset) / cell) - static_cast<float>(block.x);
        const float row = floorf((z + FileOffset) / cell) - static_cast<float>(block.z);
        if (!(column >= 0 && row >= 0 && column < static_cast<float>(block.width) && row < static_cast<float>(block.height))) continue;
        return static_cast<Surface>(block.cells[static_cast<size_t>(row) * block.width + static_cast<size_t>(column)]);
    }
    return Water;
}

}  // namespace BrenvaleCoverage
