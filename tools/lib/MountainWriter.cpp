/*
 * Builds mountain files from section writers that return false on failure, each running only if
 * the one before succeeded. WriteEmpty hands a flat topography to WriteBareTerrain, which adds the
 * other sections and passes the whole to Write. WriteToString runs the same kind of writer into
 * memory instead.
 */
#include "tools/lib/MountainWriter.h"

#include <cstdlib>

#include "core/SafeFile.h"
#include "game/MountainFile.h"
#include "terrain/Regions.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/Topography.h"
#include "world/Model.h"

namespace MountainWriter {

bool Write(const std::string& path, const std::function<bool(FILE*)>& writeSections, std::string* reason) {
    SafeFile::Writer writer(path);
    bool written = writer.IsOpen() && MountainFile::WriteHeader(writer.File()) && writeSections(writer.File());
    if (written && writer.Commit()) return true;
    // A section writer can fail without the file writer having a reason, hence the general text.
    if (reason != nullptr) *reason = writer.Reason().empty() ? "a write failed" : writer.Reason();
    return false;
}

bool WriteToString(const std::function<bool(FILE*)>& write, std::string* bytes) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return false;
    const bool written = write(stream);
    // open_memstream brings buffer and size up to date only on a flush or close, so the close
    // comes before they are read. The buffer is freed even after a failure, which leaves *bytes
    // unchanged.
    const bool closed = fclose(stream) == 0;
    if (written && closed) bytes->assign(buffer, size);
    free(buffer);
    return written && closed;
}

bool WriteEmpty(const std::string& path, std::string* reason) {
    // A flat root, 7 bytes.
    return WriteBareTerrain(path, [](FILE* file) { return TerrainMesh::WriteSquareRecord(file, 0, 0, 0, 0); }, reason);
}

bool WriteBareTerrain(const std::string& path, const std::function<bool(FILE*)>& writeTopography, std::string* reason) {
    return Write(
        path,
        [&writeTopography](FILE* file) {
            if (!writeTopography(file)) return false;
            if (!Terrain::WriteCoverage(file, {})) return false;
            if (!WriteNoModelsOrObjects(file)) return false;
            return Regions::Write(file, {});
        },
        reason);
}

bool WriteNoModelsOrObjects(FILE* file) {
    return Model::WriteGModels(file, {}) && Model::WriteSModelCount(file, 0) && Model::WriteObjectCount(file, 0);
}

}  // namespace MountainWriter
