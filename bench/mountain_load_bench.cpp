// Brenvale's whole load as the game does it at start-up, in the open game loop of a 640 x 480
// window: the scripts, every section of the mountain file, the surface types, the weather and
// the players. Cold: without the lightmap cache, so the lightmaps are lit from the heights and the
// cache is written anew; warm: the cache is read. The aims are 5 s cold and 1 s warm. Runs in a
// temporary copy of the runnable tree and needs an X display (DISPLAY).
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "app/GameLoopOpen.h"
#include "app/Program.h"
#include "core/GameLoop.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "support/FixtureMountain.h"
#include "support/ProgramDirectory.h"
#include "terrain/Regions.h"
#include "terrain/TerrainCoverage.h"

namespace {

const char Mountain[] = "Brenvale";

std::unique_ptr<TestEnvironment::ProgramDirectory> directory;
bool open = false;

void CloseLoop() {
    if (open) GameLoop::Close();
    CloseSettings();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    directory.reset();
}

// The loop, opened once on the fixture mountain of empty sections, so each run loads Brenvale itself.
bool OpenLoop(benchmark::State& state) {
    if (open) return true;
    if (getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no X display: set DISPLAY");
        return false;
    }
    directory = std::make_unique<TestEnvironment::ProgramDirectory>(TestEnvironment::ProgramDirectory::RunnableTree |
                                                                    TestEnvironment::ProgramDirectory::WorkingDirectory);
    TestEnvironment::WriteEmptyMountain(directory->Path());
    const std::string settings =
        std::string("Fullscreen=0 OGLModeIndex=6 Sound=0 DefaultMountain=") + TestEnvironment::FixtureMountainName;
    OpenSettings(settings.c_str());
    GameLoop::Open();
    open = true;
    atexit(CloseLoop);
    return true;
}

std::string CachePath() { return directory->File(std::string("data/") + Mountain + "/" + Mountain + ".dat"); }

ino_t CacheInode() {
    struct stat status;
    return stat(CachePath().c_str(), &status) == 0 ? status.st_ino : 0;
}

void BM_LoadBrenvaleCold(benchmark::State& state) {
    if (!OpenLoop(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        Game::Clear();
        remove(CachePath().c_str());
        state.ResumeTiming();
        Game::LoadMountain(Mountain);
    }
    if (CacheInode() == 0) state.SkipWithError("the load wrote no cache");
    state.counters["coverage blocks"] = static_cast<double>(Terrain::GetBlocks().size());
    state.counters["regions"] = Regions::GetCount();
}
BENCHMARK(BM_LoadBrenvaleCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadBrenvaleWarm(benchmark::State& state) {
    if (!OpenLoop(state)) return;
    Game::Clear();
    Game::LoadMountain(Mountain);  // a cache of this tree's own, newer than the mountain file
    const ino_t cache = CacheInode();
    for (auto _ : state) {
        state.PauseTiming();
        Game::Clear();
        state.ResumeTiming();
        Game::LoadMountain(Mountain);
    }
    if (cache == 0 || CacheInode() != cache) state.SkipWithError("the cache was not read");
}
BENCHMARK(BM_LoadBrenvaleWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
