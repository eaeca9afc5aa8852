#include "tools/lib/Ground.h"

#include <cstdio>
#include <cstdlib>

#include "core/Error.h"
#include "formats/ByteOrder.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/Topography.h"

namespace Ground {

bool WriteSection(std::string* section, uint32_t* code) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return false;
    const bool written = TerrainMesh::WriteTopography(stream, code);
    const bool closed = fclose(stream) == 0;
    if (written && closed) section->assign(buffer, size);
    free(buffer);
    return written && closed;
}

uint32_t Adopt(const std::string& section, const char* fileName) {
    Utility::FilePtr stream(fmemopen(const_cast<char*>(section.data()), section.size(), "rb"));
    if (stream == nullptr) throw Error("Can't read the topography of '%s'.", fileName);
    return TerrainMesh::Load(stream.get(), fileName);
}

float Height(float x, float z) { return TerrainMesh::GetHeight(x, z); }

}  // namespace Ground
