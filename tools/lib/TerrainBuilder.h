#pragma once
// Building a mountain's terrain mesh from a height field, top-down with the game's own node code:
// a node is split where the bilinear patches of its nine vertices miss the field by more than
// the tolerance at that place; its heights are the field's, taken to 1/16 unit and clamped to
// 0..65535, its north and west edges are what the game's reader takes for them, and where its
// east or south neighbour of its level is not written that edge is the truncated average of its
// corners, so the level of detail never opens a crack there. The tree is left in the mesh
// (TerrainMesh::GetRoot), ready for TerrainMesh::WriteTopography.

#include <functional>

namespace TerrainBuilder {

struct Field {
    // The height in world units at a point.
    std::function<float(float x, float z)> height;
    // How far a node's patches may miss the height field, in world units, for the square
    // (x0, z0) of side size.
    std::function<float(int x0, int z0, int size)> tolerance;
    // Nodes of this level or finer are never split.
    int finestLevel;
};

// Replaces the mesh by the tree for field.
void Build(const Field& field);

// The mesh height unit value of a world height: 1/16 unit, nearest, clamped to 0..65535.
unsigned short MeshHeight(float height);

}  // namespace TerrainBuilder
