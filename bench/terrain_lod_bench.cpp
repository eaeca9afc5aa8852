// The terrain's level-of-detail update along a fixed downhill path over Brenvale: a rider's
// camera down one run's corridor from Brenvale's runs file, at 60 frames a second and 15 units a
// second, ridden down and back up so the path never jumps. Each iteration is one frame: every
// viewport's camera takes its next step and its update runs, the viewports spread evenly along the
// path as split-screen riders on one run. Every case rides the same frames from the same starts.
// Arguments: the slider ("TerrainMeshSlider") and the number of viewports. Reported: time per
// viewport update (the target is 1 ms), and the mean active nodes per update and total nodes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Error.h"
#include "core/RenderSettings.h"
#include "core/Utility.h"
#include "core/View.h"
#include "game/MountainFile.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/TerrainMeshUpdate.h"
#include "terrain/Topography.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"

namespace {

constexpr float UnitsPerFrame = 15.0f / 60.0f;
const char PathRun[] = "Valley Trail";  // the easiest run: the longest ride across the mountain
constexpr int FramesPerCase = 6000;  // 100 s of riding, 1500 units

std::string BrenvaleFile(const char* name) { return std::string(KESTRUNE_BUILD_DIR) + "/data/Brenvale/" + name; }

// Loads Brenvale's topography once; the path down its run, there and back.
const std::vector<vec3>& Path() {
    static std::vector<vec3> path;
    if (!path.empty()) return path;
    Utility::FilePtr file(fopen(BrenvaleFile("Brenvale.qvt").c_str(), "rb"));
    if (file == nullptr) throw Error("no %s: build the demo data first", BrenvaleFile("Brenvale.qvt").c_str());
    MountainFile::ReadHeader(file.get(), "Brenvale.qvt");
    TerrainMesh::Load(file.get(), "Brenvale.qvt");
    std::vector<RunsFile::Run> runs;
    std::string reason;
    if (!RunsFile::Read(BrenvaleFile("Brenvale.runs"), &runs, &reason)) throw Error("%s", reason.c_str());
    const RunsFile::Run* run = RunsFile::Find(runs, PathRun);
    if (run == nullptr) throw Error("no %s in Brenvale's runs", PathRun);
    for (const RunProfile::Sample& s : RunProfile::SampleLine(*run, TerrainMesh::GetHeight, UnitsPerFrame)) {
        path.push_back({s.x, s.height + 2.0f, s.z});
    }
    for (size_t i = path.size() - 1; i-- > 1;) path.push_back(path[i]);
    return path;
}

void BM_TerrainMeshUpdate(benchmark::State& state) {
    const std::vector<vec3>& path = Path();
    const int slider = static_cast<int>(state.range(0));
    const int viewports = static_cast<int>(state.range(1));
    Render::SetLightSpeedFlag(false);
    TerrainMesh::OpenLevelOfDetail();
    Config::SetFloat("TerrainMeshSlider", static_cast<float>(slider));

    View views[4] = {};
    size_t at[4];
    for (int v = 0; v < viewports; ++v) at[v] = path.size() * static_cast<size_t>(v) / static_cast<size_t>(viewports);
    // Settle the mesh on the starting cameras, so the timing is of riding, not of the first build.
    for (int settle = 0; settle < 60; ++settle) {
        for (int v = 0; v < viewports; ++v) {
            views[v].cameraPosition = path[at[v]];
            TerrainMesh::Update(views[v]);
        }
    }

    int counter = 0;
    double activeSum = 0, totalSum = 0;
    for (auto _ : state) {
        for (int v = 0; v < viewports; ++v) {
            at[v] = (at[v] + 1) % path.size();
            views[v].viewCounter = ++counter;
            views[v].cameraPosition = path[at[v]];
            TerrainMesh::Update(views[v]);
            activeSum += TerrainMesh::GetActiveNodeCount();
        }
        totalSum += TerrainMesh::GetSquareCount();
    }
    const double updates = static_cast<double>(state.iterations()) * viewports;
    state.counters["per_viewport"] =
        benchmark::Counter(updates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["active_nodes"] = activeSum / updates;
    state.counters["total_nodes"] = totalSum / static_cast<double>(state.iterations());
    state.SetLabel("slider " + std::to_string(slider) + ", " + std::to_string(viewports) + " viewport(s)");
    // The next case starts from the file's nodes alone.
    for (int far = 0; far < 60; ++far) {
        View away = {};
        away.cameraPosition = {1e6f, 0.0f, 1e6f};
        TerrainMesh::Update(away);
    }
}
BENCHMARK(BM_TerrainMeshUpdate)
    ->ArgsProduct({{1, 6, 10}, {1, 2, 4}})
    ->ArgNames({"slider", "viewports"})
    ->Iterations(FramesPerCase)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
