#pragma once
// Brenvale's trees and static objects over the ground Ground has adopted: image trees (firs and
// pines of several sizes) scattered over the forest of the coverage and thicker in bands along
// the runs' edges, never on a corridor; a few rocks beside the runs; a hut off the easy run with
// a mesh fir behind it. The solid-model table gives the trees trunks and the props solids of their
// size; the objects section holds the trees as tree records and the props as oriented statics.
//
// Everything stands inside the tree grid and keeps AxisMargin from x = 0 and z = 0, so no clump
// or prop reaches across either axis (the object store would keep it among the objects every
// collision search tests).

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Geometry.h"
#include "terrain/TerrainCoverage.h"
#include "tools/lib/RunsFile.h"

namespace BrenvaleObjects {

constexpr float GridLimit = 2990.0f;    // |x|, |z| of every object: inside the tree grid
constexpr float AxisMargin = 60.0f;     // |x|, |z| at least this
constexpr float CorridorClearance = 3;  // a tree's trunk this far beyond a corridor's edge at least
constexpr float BandWidth = 26;         // the thicker trees beyond a corridor's edge

// The solid-model table's entries, 1-based as the records index them.
enum Solid : uint32_t { NoSolid = 0, LargeTrunk, MediumTrunk, SmallTrunk, BoulderSolid, SlabSolid, CragSolid, HutSolid, SolidCount };

struct Record {
    vec3 location;   // world
    uint32_t visual;  // into the visual-model table (Props::TableModels, 1-based)
    uint32_t solid;
    float heading;  // degrees; statics only
};

struct Objects {
    std::vector<Record> trees;    // tree records
    std::vector<Record> statics;  // oriented statics
};

// The objects for those runs and that coverage (BrenvaleCoverage::Make's blocks) over the ground.
Objects Place(const std::vector<RunsFile::Run>& runs, const std::vector<Terrain::CoverageCells>& coverage);

// How far (x, z) lies beyond the nearest corridor's edge (negative inside one).
float BeyondCorridors(const std::vector<RunsFile::Run>& runs, float x, float z);

// The solid-model table; false when a write failed.
bool WriteSolids(FILE* file);
// The objects section's count (with more records that the caller writes after these), the trees,
// then the statics; false when a write failed.
bool WriteObjects(FILE* file, const Objects& objects, uint32_t moreRecords = 0);

}  // namespace BrenvaleObjects
