#pragma once
// A mountain's lightmap cache, "<mountain>.dat" beside "<mountain>.qvt": the coverage reader takes
// its lightmaps from it when it is current, and otherwise computes them into a new one. The new
// cache is written through a temporary file beside it (byte 0, the format, first) and replaces the
// old one only once the coverage has been read whole, so a failed or killed load never leaves a
// partial cache behind.

#include <cstdio>
#include <memory>
#include <string>

#include "terrain/TerrainCoverage.h"

namespace SafeFile {
class Writer;
}

namespace Game {

class LightmapCache : public Terrain::CoverageCache {
public:
    // Decides: the cache at cachePath is read when it exists, its modification time is strictly
    // later than mountainPath's (to the nanosecond; a mountain file without a time counts as 0),
    // it opens and its first byte is 0. Otherwise a new cache is started; when none can be
    // created there is neither a reader nor a writer.
    LightmapCache(const std::string& cachePath, const std::string& mountainPath);
    // Closes the reader; a writer not committed is dropped with its temporary file.
    ~LightmapCache();
    LightmapCache(const LightmapCache&) = delete;
    LightmapCache& operator=(const LightmapCache&) = delete;

    // The cache to read, positioned after its format byte; null when it is not read.
    FILE* Reader() const override { return reader; }
    // The new cache's stream, after its format byte; null when none is written.
    FILE* Writer() const override;
    // The reader found the cache bad: closes it and starts a new cache instead. Gives its stream,
    // null when none can be created.
    FILE* RestartAsWriter() override;
    // Replaces the old cache with the new one (nothing without a writer); a failure is a console
    // line and the old cache stays as it was. True when a new cache was committed.
    bool Commit();

private:
    void StartWriter();

    std::string cachePath;
    FILE* reader = nullptr;
    std::unique_ptr<SafeFile::Writer> writer;
};

}  // namespace Game
