#include "tools/lib/MountainWriter.h"

#include "core/SafeFile.h"
#include "game/MountainFile.h"

namespace MountainWriter {

bool Write(const std::string& path, const std::function<bool(FILE*)>& writeSections, std::string* reason) {
    SafeFile::Writer writer(path, SafeFile::TemporaryFor(path));
    bool written = writer.IsOpen() && MountainFile::WriteHeader(writer.File()) && writeSections(writer.File());
    if (written && writer.Commit()) return true;
    if (reason != nullptr) *reason = writer.Reason().empty() ? "a write failed" : writer.Reason();
    return false;
}

bool WriteEmpty(const std::string& path, std::string* reason) {
    return Write(
        path,
        [](FILE*) {
            // each section's empty form joins here, in the file's order
            return true;
        },
        reason);
}

}  // namespace MountainWriter
