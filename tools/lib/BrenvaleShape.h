#pragma once
// Brenvale's shape: an island near the world's centre with a summit ridge running east-west, a
// south face down to a valley that falls eastwards into a basin, lower hills beyond the valley,
// cliff bands and a couloir's rock walls, and its runs' corridors carved in, each falling all
// the way to its run-out and rising again after it, but for the kickers of the terrain park on
// the West Shoulder. Everything is made from fixed numbers and a
// seeded noise, so every build gets the same mountain.

#include <vector>

#include "tools/lib/RunsFile.h"
#include "tools/lib/TerrainBuilder.h"

namespace BrenvaleShape {

// Rides and forests stay inside |x|, |z| < RideLimit.
constexpr int RideLimit = 3000;
// The most the mesh's height misses the shape inside the ride area, in world units.
constexpr float RideAreaBound = 0.5f;

// Makes the shape on a 4-unit grid and carves the runs in; once before Height, Field or Runs.
void Make();
// Lets the grid go; the runs stay.
void Free();

// The shape's height in world units; 0 off the island (and after Free).
float Height(float x, float z);
// What the terrain mesh is built from: Height, missed by at most 0.3 units in the ride area (plus
// the mesh's 1/32 unit rounding) and 1 unit elsewhere, in nodes no finer than level 3.
TerrainBuilder::Field Field();
// The runs in their order, the guided practice groove where a new player starts first, then
// the easiest on, with their corridors as carved.
const std::vector<RunsFile::Run>& Runs();

}  // namespace BrenvaleShape
