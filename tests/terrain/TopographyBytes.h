#pragma once
// Shared by the terrain tests: topography sections written record by record and loaded with the
// game's reader, and the nodes of the loaded tree found by their place.

#include <cstdint>
#include <string>
#include <vector>

#include "terrain/TerrainMesh.h"
#include "tools/lib/Ground.h"

namespace TopographyBytes {

// One node record as the file holds it: centre, east, south, child mask.
struct Record {
    uint16_t centre, east, south;
    uint8_t mask;
};

inline std::string Section(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& r : records) {
        for (uint16_t value : {r.centre, r.east, r.south}) {
            bytes += static_cast<char>(value & 0xFF);
            bytes += static_cast<char>(value >> 8);
        }
        bytes += static_cast<char>(r.mask);
    }
    return bytes;
}

// Loads the records with TerrainMesh::Load; the check code.
inline uint32_t Load(const std::vector<Record>& records) { return Ground::Adopt(Section(records), "fixture.qvt"); }

// The record of the node reached from the root through the quadrants of path; its square is
// null when the node is not there.
inline TerrainMesh::qcorner Reach(const std::vector<int>& path, std::vector<TerrainMesh::qcorner>* chain) {
    chain->clear();
    chain->reserve(path.size() + 1);
    chain->push_back(TerrainMesh::GetRootCorner());
    for (int quadrant : path) {
        const TerrainMesh::qcorner& parent = chain->back();
        if (parent.square == nullptr) break;
        chain->push_back(TerrainMesh::ChildCorner(parent, *parent.square, quadrant));
    }
    return chain->back();
}

}  // namespace TopographyBytes
