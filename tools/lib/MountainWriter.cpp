#include "tools/lib/MountainWriter.h"

#include "core/SafeFile.h"
#include "game/MountainFile.h"
#include "terrain/Topography.h"
#include "world/Model.h"

namespace MountainWriter {

bool Write(const std::string& path, const std::function<bool(FILE*)>& writeSections, std::string* reason) {
    SafeFile::Writer writer(path);
    bool written = writer.IsOpen() && MountainFile::WriteHeader(writer.File()) && writeSections(writer.File());
    if (written && writer.Commit()) return true;
    if (reason != nullptr) *reason = writer.Reason().empty() ? "a write failed" : writer.Reason();
    return false;
}

bool WriteEmpty(const std::string& path, std::string* reason) {
    return Write(
        path,
        [](FILE* file) {
            if (!TerrainMesh::WriteSquareRecord(file, 0, 0, 0, 0)) return false;  // a flat root, 7 bytes
            // the terrain coverage's empty form joins here
            if (!WriteNoModelsOrObjects(file)) return false;
            // the regions' empty form joins here
            return true;
        },
        reason);
}

bool WriteNoModelsOrObjects(FILE* file) {
    return Model::WriteGModels(file, {}) && Model::WriteSModelCount(file, 0) && Model::WriteObjectCount(file, 0);
}

}  // namespace MountainWriter
