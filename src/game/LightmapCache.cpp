/*
 * Picks between reading a mountain's existing lightmap cache and writing a new one, so that a
 * reader and a writer are not held together. The constructor tries the reader first and falls back
 * to StartWriter; RestartAsWriter makes the same switch later, when the data proves bad. What is
 * written takes the old cache's place through Commit.
 */
#include "game/LightmapCache.h"

#include <sys/stat.h>

#include "core/ConsoleOutput.h"
#include "core/SafeFile.h"

namespace Game {
namespace {

constexpr int FormatByte = 0;

// The modification time, {0, 0} when it cannot be read.
timespec ModificationTime(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return timespec{0, 0};
    return status.st_mtim;
}

bool IsLater(const timespec& a, const timespec& b) {
    // Nanoseconds count when the seconds are equal: 10 s 5 ns is later than 9 s 900 ns.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// The cache opened after its format byte, or null when it is not usable.
FILE* OpenCurrentCache(const std::string& cachePath, const std::string& mountainPath) {
    if (!Exists(cachePath) || !IsLater(ModificationTime(cachePath), ModificationTime(mountainPath))) return nullptr;
    FILE* file = fopen(cachePath.c_str(), "rb");
    if (file == nullptr) return nullptr;
    // An empty file is refused too, as fgetc then gives EOF, which is not 0.
    if (fgetc(file) == FormatByte) return file;
    fclose(file);
    return nullptr;
}

}  // namespace

LightmapCache::LightmapCache(const std::string& cachePath, const std::string& mountainPath) : cachePath(cachePath) {
    reader = OpenCurrentCache(cachePath, mountainPath);
    if (reader == nullptr) StartWriter();
}

LightmapCache::~LightmapCache() {
    if (reader != nullptr) fclose(reader);
}

FILE* LightmapCache::Writer() const { return writer != nullptr ? writer->File() : nullptr; }

FILE* LightmapCache::RestartAsWriter() {
    if (reader != nullptr) fclose(reader);
    reader = nullptr;
    // A writer that already exists is kept along with what it has written.
    if (writer == nullptr) StartWriter();
    return Writer();
}

bool LightmapCache::Commit() {
    if (writer == nullptr) return false;
    bool committed = writer->Commit();
    if (!committed) Console::Printf("Lightmap cache not saved: %s", writer->Reason().c_str());
    // Dropping the writer makes Writer() null and a second Commit return false.
    writer.reset();
    return committed;
}

void LightmapCache::StartWriter() {
    writer = std::make_unique<SafeFile::Writer>(cachePath);
    if (!writer->IsOpen()) {
        writer.reset();
        return;
    }
    fputc(FormatByte, writer->File());
}

}  // namespace Game
