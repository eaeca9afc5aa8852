#pragma once
// Walking the loaded terrain mesh for tests: every node with its record, from the root down.

#include "terrain/TerrainMesh.h"

namespace TestEnvironment {

// Calls visit (const TerrainMesh::qcorner&) for the node of record and each node below it, parents first.
template <typename Visit>
void ForEachTerrainNode(const TerrainMesh::qcorner& record, Visit&& visit) {
    visit(record);
    for (int i = 0; i < 4; ++i) {
        if (record.square->child[i] == TerrainMesh::NoSquare) continue;
        ForEachTerrainNode(TerrainMesh::ChildCorner(record, *record.square, i), visit);
    }
}

}  // namespace TestEnvironment
