#pragma once
// The ground of a generated mountain for every placement after its terrain: the topography
// section as written, loaded with the game's own reader, and the game's height over it. What a
// later generator step stands on the ground is where the game will find the ground.

#include <cstdint>
#include <string>

namespace Ground {

// Writes the mesh's tree (TerrainMesh::WriteTopography) into *section; false when that failed.
bool WriteSection(std::string* section, uint32_t* code);
// Loads the section with TerrainMesh::Load, replacing the mesh, and gives its check code; throws
// Error naming fileName when the game would refuse it.
uint32_t Adopt(const std::string& section, const char* fileName);
// TerrainMesh::GetHeight over the adopted section.
float Height(float x, float z);

}  // namespace Ground
