#pragma once
// Trees of the mountain file (object type 1): a placement with nothing after it. A tree in the
// central 6000 x 6000 units whose visual is an image model is not stored by itself: the tree grid
// gathers it, per 50-unit cell and per (image, solid) pair, into a TreeClump (world/TreeClump.h)
// that draws and collides for all its trees, and after the load files every clump in the object
// store. Any other tree is a static object of its own, drawn and collided as MObject does.
//
// The grid's hooks run with each mountain: Reset before its file is read, BuildClumps after it,
// Clear at its unload. Until BuildClumps the grid owns its clumps; after it the store does.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "world/Object.h"

class GStamp;
class TreeClump;

class Tree : public MObject {
public:
    const vec3& GetLocation() const override { return location; }
    void SetLocation(const vec3& newLocation) override { location = newLocation; }
    void Update(const InputSample&) override {}

    // The loader of type 1: reads the placement into the one spare tree, which goes into the
    // grid's clump for its cell and pair (and stays spare for the next record) or into the store
    // by itself. A record cut short is left to the objects' reader to report.
    static void Load(FILE* file, const char* fileName);
    // Writes a whole record, type id and placement, that Load reads back.
    static bool Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid);

    vec3 location = ZeroVector;
};

namespace TreeGrid {

constexpr int Cells = 120;           // along each side
constexpr float CellSize = 50.0f;    // world units
constexpr float HalfSize = 3000.0f;  // the grid spans -HalfSize .. HalfSize in x and z

// The row (of a z) or column (of an x): (coordinate + 3000) / 50 truncated toward zero, so
// -3020 is still 0; -1 outside 0..119 and for a coordinate that is not a number.
int CellIndex(float coordinate);

// Appends a tree at location to the clump of its cell showing image and colliding with solid,
// made at the cell's centre when the cell has none; false (and nothing kept) outside the grid.
bool AddTree(const vec3& location, GStamp* image, SModel* solid);

// Empties every cell (its clumps freed, unless the store holds them).
void Reset();
// Finishes every clump (TreeClump::Finish), row by row, column by column and in each cell's
// order, and files it in the store with Model::AddStaticObject.
void BuildClumps();
// Empties every cell as Reset does.
void Clear();

// The clumps of a cell, newest first; the cell must lie in the grid.
const std::vector<TreeClump*>& GetCell(int row, int column);

}  // namespace TreeGrid
