// Node texture synthesis over Brenvale (the noise tile, the lightmap and coverage tiles, the
// composed texture, and all three per node, at node levels 4, 6 and 8; the aim is 0.2 ms a node)
// and Brenvale's coverage loads, cold (lit from the heights) and warm (from the build's cache).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/Utility.h"
#include "game/LightmapCache.h"
#include "game/MountainFile.h"
#include "platform/ProgDir.h"
#include "terrain/CoverageLookup.h"
#include "terrain/Surface.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Topography.h"
#include "terrain/Weather.h"

namespace {

std::string DataDirectory() { return ProgDir::Path() + "/../data"; }
std::string MountainPath() { return DataDirectory() + "/Brenvale/Brenvale.qvt"; }
std::string CachePath() { return DataDirectory() + "/Brenvale/Brenvale.dat"; }

// The mountain file positioned at its coverage section; the mesh loaded from it.
long coverageStart = 0;

Utility::FilePtr OpenAtCoverage() {
    Utility::FilePtr file(fopen(MountainPath().c_str(), "rb"));
    if (file == nullptr) throw std::runtime_error("no " + MountainPath() + ": build the demo data first");
    fseek(file.get(), coverageStart, SEEK_SET);
    return file;
}

// Brenvale's mesh, coverage (warm) and surface types, loaded once.
void LoadBrenvale() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    Config::SetDefaults();
    Weather::RecalcSunDirection();
    Utility::FilePtr file(fopen(MountainPath().c_str(), "rb"));
    if (file == nullptr) throw std::runtime_error("no " + MountainPath() + ": build the demo data first");
    MountainFile::ReadHeader(file.get(), "Brenvale.qvt");
    TerrainMesh::Load(file.get(), "Brenvale.qvt");
    coverageStart = ftell(file.get());
    Game::LightmapCache cache(CachePath(), MountainPath());
    Terrain::LoadCoverage(file.get(), "Brenvale.qvt", &cache);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(DataDirectory());  // the textures' plain names
    Surface::LoadTypes();
    Surface::LoadShadeTable("shadetable.psd");
    std::filesystem::current_path(previous);
}

struct Node {
    int x, z;  // fine units
};

// 16 x 16 neighbouring nodes of the level in the ride area, from the slopes to the valley.
std::vector<Node> Nodes(int level) {
    std::vector<Node> nodes;
    const int side = 2 << level;  // file-frame units between node origins
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) {
            const int fileX = 32768 - 8 * side + i * side, fileZ = 32768 - 1200 + j * side;
            nodes.push_back({(fileX * 63) >> 4, (fileZ * 63) >> 4});
        }
    }
    return nodes;
}

struct Work {
    uint16_t noise[Surface::TileTexels];
    uint8_t lightmap[Surface::TileTexels], coverage[Surface::TileTexels];
    bitmap32 texture{Surface::TileSide, Surface::TileSide};
};

enum class Stage { Noise, Tiles, Compose, Whole };

template <Stage stage>
void BM_NodeTexture(benchmark::State& state) {
    LoadBrenvale();
    const int level = static_cast<int>(state.range(0)), scale = level + 2;
    const std::vector<Node> nodes = Nodes(level);
    Work work;
    for (const Node& node : nodes) {
        Surface::BuildNoiseTile(work.noise, node.x, node.z, scale);
        Terrain::FillLightmapTile(work.lightmap, work.coverage, node.x, node.z, scale, work.noise);
    }
    size_t next = 0;
    for (auto _ : state) {
        const Node& node = nodes[next++ % nodes.size()];
        if (stage == Stage::Noise || stage == Stage::Whole) Surface::BuildNoiseTile(work.noise, node.x, node.z, scale);
        if (stage == Stage::Tiles || stage == Stage::Whole) {
            Terrain::FillLightmapTile(work.lightmap, work.coverage, node.x, node.z, scale, work.noise);
        }
        if (stage == Stage::Compose || stage == Stage::Whole) {
            Surface::ComposeNodeTexture(work.texture, node.x, node.z, scale, work.lightmap, work.coverage, work.noise);
        }
        benchmark::DoNotOptimize(work.texture.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NodeTexture<Stage::Noise>)->Arg(4)->Arg(6)->Arg(8)->Name("BM_NoiseTile");
BENCHMARK(BM_NodeTexture<Stage::Tiles>)->Arg(4)->Arg(6)->Arg(8)->Name("BM_FillLightmapTile");
BENCHMARK(BM_NodeTexture<Stage::Compose>)->Arg(4)->Arg(6)->Arg(8)->Name("BM_ComposeNodeTexture");
BENCHMARK(BM_NodeTexture<Stage::Whole>)->Arg(4)->Arg(6)->Arg(8)->Name("BM_NodeTextureWhole");

// The reader's share of a load, without the mountain load's other steps.
void BM_LoadCoverageCold(benchmark::State& state) {
    LoadBrenvale();
    for (auto _ : state) {
        Utility::FilePtr file = OpenAtCoverage();
        Terrain::LoadCoverage(file.get(), "Brenvale.qvt", nullptr);
    }
    state.counters["blocks"] = static_cast<double>(Terrain::GetBlocks().size());
}
BENCHMARK(BM_LoadCoverageCold)->Unit(benchmark::kMillisecond);

void BM_LoadCoverageWarm(benchmark::State& state) {
    LoadBrenvale();
    for (auto _ : state) {
        Utility::FilePtr file = OpenAtCoverage();
        Game::LightmapCache cache(CachePath(), MountainPath());
        if (cache.Reader() == nullptr) state.SkipWithError("the build's cache is not current");
        Terrain::LoadCoverage(file.get(), "Brenvale.qvt", &cache);
    }
}
BENCHMARK(BM_LoadCoverageWarm)->Unit(benchmark::kMillisecond);

}  // namespace
