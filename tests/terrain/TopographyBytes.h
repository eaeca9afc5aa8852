#pragma once
// Shared by the terrain tests: topography sections written record by record and loaded with the
// game's reader.

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace TopographyBytes
