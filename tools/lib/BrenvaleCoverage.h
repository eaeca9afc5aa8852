#pragma once
// Brenvale's terrain coverage over the ground Ground has adopted: a coarse block over the whole
// world (water around the island), finer tiles over the island and the finest blocks along the
// runs' corridors, each reaching a few texels beyond its corridor. Every cell takes the surface of
// the ground at its centre: water at sea level, hardpack on a run, rock on cliffs, ice on the
// steepest faces, forest below the tree line and powder above it.

#include <vector>

#include "terrain/TerrainCoverage.h"
#include "tools/lib/RunsFile.h"

namespace BrenvaleCoverage {

// The surface types the coverage uses (the game's coverage values).
enum Surface { Forest = 0, Ice = 1, Hardpack = 3, Powder = 4, Rock = 5, Water = 8 };

constexpr int WorldLevel = 8;     // cells of 256 units
constexpr int IslandLevel = 3;    // 8 units
constexpr int CorridorLevel = 1;  // 2 units
constexpr int IslandTile = 1024;  // units a tile steps by (tiles overlap by two cells)
constexpr int IslandHalf = 5120;  // the tiles cover |x|, |z| < this where there is land
constexpr float RockSlope = 48.0f;  // degrees and steeper
constexpr float IceSlope = 38.0f;
constexpr float SeaLevel = 1.0f;    // below it the ground is water

// The tree line's height at (x, z): forest grows below it.
float TreeLine(float x, float z);

// The blocks, in the order the section holds them: corridors, island tiles, then the world.
std::vector<Terrain::CoverageCells> Make(const std::vector<RunsFile::Run>& runs);

// The surface the blocks give the point (x, z): the first block in their order whose cells hold
// it answers; water where none does.
Surface CoveredSurface(const std::vector<Terrain::CoverageCells>& blocks, float x, float z);

}  // namespace BrenvaleCoverage
