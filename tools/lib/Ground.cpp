/*
 * Passes the topography through memory, from the mesh to a string and back through the game's
 * loader, so that Height answers from what was written.
 */
#include "tools/lib/Ground.h"

#include <cstdio>

#include "core/Error.h"
#include "formats/ByteOrder.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/Topography.h"
#include "tools/lib/MountainWriter.h"

namespace Ground {

bool WriteSection(std::string* section, uint32_t* code) {
    return MountainWriter::WriteToString([code](FILE* stream) { return TerrainMesh::WriteTopography(stream, code); }, section);
}

uint32_t Adopt(const std::string& section, const char* fileName) {
    // The cast only satisfies fmemopen's signature; mode "rb" does not write. The stream reads
    // section's own bytes.
    Utility::FilePtr stream(fmemopen(const_cast<char*>(section.data()), section.size(), "rb"));
    if (stream == nullptr) throw Error("Can't read the topography of '%s'.", fileName);
    return TerrainMesh::Load(stream.get(), fileName);
}

float Height(float x, float z) { return TerrainMesh::GetHeight(x, z); }

}  // namespace Ground
