#include "tools/lib/LightmapWarmup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Config.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "core/Utility.h"
#include "game/LightmapCache.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/Weather.h"

namespace LightmapWarmup {
namespace {

constexpr long Nudge = 1000000;  // ns

int RecalcSunDirectionFromLua() {
    Weather::RecalcSunDirection();
    return 0;
}

// The settings and the sun as the game has them when it reads the coverage, started without a
// config.txt: the defaults and data/preload.lua, the sun as the weather computes it at start-up,
// then the mountain's scope and its preload.lua, which may turn the sun through the Lua function.
void UseGameSettings(const std::string& dataDirectory, const std::string& name) {
    Lua::Open();
    Config::SetDefaults();
    Lua::DoFile((dataDirectory + "/preload.lua").c_str());
    Lua::Register("weather_recalc_sun_direction", RecalcSunDirectionFromLua);
    Weather::RecalcSunDirection();
    Config::SetScope(name.c_str());
    Lua::DoFile((dataDirectory + "/" + name + "/preload.lua").c_str());
}

bool IsLater(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The game trusts a cache only when it is strictly newer than the mountain file; when the clock
// has not ticked since the mountain was written, the cache's time is set a little past it.
bool MakeNewer(const std::string& cachePath, const std::string& mountainPath) {
    struct stat cache, mountain;
    if (stat(cachePath.c_str(), &cache) != 0 || stat(mountainPath.c_str(), &mountain) != 0) return false;
    if (IsLater(cache.st_mtim, mountain.st_mtim)) return true;
    timespec later = mountain.st_mtim;
    later.tv_nsec += Nudge;
    if (later.tv_nsec >= 1000000000) later.tv_sec += 1, later.tv_nsec -= 1000000000;
    const timespec times[2] = {later, later};
    return utimensat(AT_FDCWD, cachePath.c_str(), times, 0) == 0;
}

Report Measure(double seconds) {
    Report report = {static_cast<int>(Terrain::GetBlocks().size()), 0, 0, 0, seconds};
    for (const Terrain::CoverageBlock& block : Terrain::GetBlocks()) {
        report.texels += static_cast<long>(block.lightmapWidth) * block.lightmapHeight;
        report.widest = std::max(report.widest, block.lightmapWidth);
        report.tallest = std::max(report.tallest, block.lightmapHeight);
    }
    return report;
}

}  // namespace

bool Write(const std::string& dataDirectory, const std::string& name, const std::string& coverage, Report* report,
           std::string* reason) {
    const std::string stem = dataDirectory + "/" + name + "/" + name;
    const std::string mountainPath = stem + ".qvt", cachePath = stem + ".dat";
    UseGameSettings(dataDirectory, name);
    unlink(cachePath.c_str());
    Game::LightmapCache cache(cachePath, mountainPath);
    Utility::FilePtr section(fmemopen(const_cast<char*>(coverage.data()), coverage.size(), "rb"));
    if (cache.Writer() == nullptr || section == nullptr) {
        *reason = "the cache can't be created";
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        Terrain::LoadCoverage(section.get(), (name + ".qvt").c_str(), &cache);
    } catch (const Error& error) {
        *reason = error.Message();
        return false;
    }
    *report = Measure(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!cache.Commit() || !MakeNewer(cachePath, mountainPath)) {
        *reason = "the cache can't be saved";
        return false;
    }
    return true;
}

}  // namespace LightmapWarmup
