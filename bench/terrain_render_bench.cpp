// The terrain on screen: the whole game loop in this process over a linked copy of the runnable
// tree, Brenvale in a 1366 x 768 window, the camera flown by the benchmark itself down the centre
// line of Brenvale's easiest run at a rider's 15 units a second and 60 frames a second (eyes 2
// units above the snow, looking along the run), ridden down and back up so the path never jumps.
// With four viewports the riders are spread evenly along the path; the one camera object takes
// each viewport's pose at the hook after the viewport before it.
//
// Each iteration is one GameLoop::Frame (ticks, both depth passes of every viewport, layers,
// swap), timed by hand. Arguments: the detail ("low" both sliders at 1, "default" 6, "high" 10)
// and the viewports. Reported per frame: frames per second, triangles (terrain and objects, per
// frame, per view and the most of one view), node textures built and their build time, textures evicted,
// live textures at the end; and the level-of-detail update's time for the same frames, ridden again without drawing from
// the same start after the timed run. Targets: 60 frames a second for one viewport, 30 for four.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "app/Program.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Render.h"
#include "core/View.h"
#include "support/ProgramDirectory.h"
#include "terrain/SurfaceCache.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/TerrainMeshRender.h"
#include "terrain/TerrainMeshUpdate.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"
#include "world/Model.h"
#include "world/Object.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WideModeIndex = 10;  // 1366 x 768
constexpr float UnitsPerFrame = 15.0f / 60.0f;
constexpr float EyeHeight = 2.0f;
constexpr int SettleFrames = 60;
constexpr int FramesPerCase = 1200;  // 20 s of riding
constexpr int MaxViewports = 4;

struct Detail {
    const char* name;
    int slider;  // "TerrainMeshSlider" and "TextureDetailSlider"
};
const Detail Details[] = {{"low", 1}, {"default", 6}, {"high", 10}};

struct Pose {
    vec3 position, forward, up;
};

class CameraObject : public MOriented {
public:
    void Update(const InputSample&) override {}
    void Take(const Pose& pose) { matrix = matrix::FromTwoColumnsAndOrigin(pose.forward, pose.up, pose.position); }
};

vec3 Normalised(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// The game open over its own tree, Brenvale loaded, and the path down its easiest run.
struct Ride {
    std::unique_ptr<TestEnvironment::ProgramDirectory> directory;
    CameraObject camera;
    std::vector<Pose> path;

    Ride() {
        directory = std::make_unique<TestEnvironment::ProgramDirectory>(
            TestEnvironment::ProgramDirectory::RunnableTree | TestEnvironment::ProgramDirectory::WorkingDirectory);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw Error("no video: %s", SDL_GetError());
        const std::string settings =
            "Fullscreen=0 Sound=0 DefaultMountain=Brenvale OGLModeIndex=" + std::to_string(WideModeIndex);
        OpenSettings(settings.c_str());
        GameLoop::Open();
        GameLoop::SetCameraObject(&camera);
        std::vector<RunsFile::Run> runs;
        std::string reason;
        if (!RunsFile::Read(directory->File("data/Brenvale/Brenvale.runs"), &runs, &reason)) throw Error("%s", reason.c_str());
        const RunsFile::Run* valley = RunsFile::Find(runs, "Valley Trail");
        if (valley == nullptr) throw Error("no Valley Trail in Brenvale's runs");
        const std::vector<RunProfile::Sample> line = RunProfile::SampleLine(*valley, TerrainMesh::GetHeight, UnitsPerFrame);
        for (size_t i = 0; i + 1 < line.size(); ++i) path.push_back(Along(line[i], line[i + 1]));
        for (size_t i = line.size() - 1; i > 0; --i) path.push_back(Along(line[i], line[i - 1]));
    }
    ~Ride() {
        GameLoop::SetCameraObject(nullptr);
        GameLoop::Close();
        CloseSettings();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static Pose Along(const RunProfile::Sample& from, const RunProfile::Sample& to) {
        const vec3 forward = Normalised({to.x - from.x, to.height - from.height, to.z - from.z});
        return {{from.x, from.height + EyeHeight, from.z}, forward, Normalised(YAxis - vec3::Dot(YAxis, forward) * forward)};
    }
};

// Open from the first case until the program's end (main closes it).
std::unique_ptr<Ride> ride;

Ride& TheRide() {
    if (ride == nullptr) ride = std::make_unique<Ride>();
    return *ride;
}

// What one frame's viewports read at the hook, and the poses they are drawn from.
struct FrameViews {
    const Pose* poses[MaxViewports];
    int viewports;
    int drawn;
    long triangles;
    int mostTriangles;
    long built;
};
FrameViews frame;

void AfterViewport() {
    const int triangles = TerrainMesh::GetTriangleCount() + Model::GetTriangleCount();
    frame.triangles += triangles;
    frame.mostTriangles = std::max(frame.mostTriangles, triangles);
    frame.built += Surface::GetNodesBuiltCount();
    if (++frame.drawn < frame.viewports) TheRide().camera.Take(*frame.poses[frame.drawn]);
}

// Far from every node, often enough that the mesh falls back to the nodes of the file.
void LeaveTheMountain() {
    View away{};
    away.cameraPosition = {1e6f, 0.0f, 1e6f};
    for (int i = 0; i < 60; ++i) TerrainMesh::Update(away);
}

void BM_TerrainOnScreen(benchmark::State& state) {
    Ride& game = TheRide();
    const Detail& detail = Details[state.range(0)];
    const int viewports = static_cast<int>(state.range(1));
    Config::SetFloat("TerrainMeshSlider", static_cast<float>(detail.slider));
    Config::SetInt("TextureDetailSlider", detail.slider);
    SetPlayerCount(viewports);
    LeaveTheMountain();
    Surface::FlushNodeTextures();
    Render::SetPostSceneHook(AfterViewport);

    const size_t length = game.path.size();
    size_t at[MaxViewports];
    for (int v = 0; v < viewports; ++v) at[v] = length * static_cast<size_t>(v) / static_cast<size_t>(viewports);
    std::vector<vec3> ridden;  // every viewport's camera of every frame, settling included
    auto drawFrame = [&] {
        frame = {{}, viewports, 0, 0, 0, 0};
        for (int v = 0; v < viewports; ++v) {
            frame.poses[v] = &game.path[at[v]];
            ridden.push_back(game.path[at[v]].position);
        }
        game.camera.Take(*frame.poses[0]);
        GameLoop::Frame();
    };
    for (int settle = 0; settle < SettleFrames; ++settle) drawFrame();

    const int evictionsBefore = Surface::GetEvictionCount();
    const long long buildBefore = Surface::GetBuildMicroseconds();
    long triangles = 0, built = 0;
    int most = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (int v = 0; v < viewports; ++v) at[v] = (at[v] + 1) % length;
        const Clock::time_point start = Clock::now();
        drawFrame();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        triangles += frame.triangles;
        most = std::max(most, frame.mostTriangles);
        built += frame.built;
    }
    Render::SetPostSceneHook(nullptr);
    const double frames = static_cast<double>(state.iterations());
    const double buildMs = static_cast<double>(Surface::GetBuildMicroseconds() - buildBefore) / 1000.0;
    const int evictions = Surface::GetEvictionCount() - evictionsBefore;

    // The level of detail alone over the same cameras from the same start.
    LeaveTheMountain();
    int counter = GameLoop::GetViewCounter();
    double lodSeconds = 0;
    const size_t settled = static_cast<size_t>(SettleFrames) * static_cast<size_t>(viewports);
    for (size_t i = 0; i < ridden.size(); ++i) {
        View view{};
        view.viewCounter = ++counter;
        view.cameraPosition = ridden[i];
        const Clock::time_point start = Clock::now();
        TerrainMesh::Update(view);
        if (i >= settled) lodSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }

    state.counters["live_textures"] = Surface::GetActiveNodeCount();
    state.counters["fps"] = frames / seconds;
    state.counters["tris_per_frame"] = static_cast<double>(triangles) / frames;
    state.counters["tris_per_view"] = static_cast<double>(triangles) / (frames * viewports);
    state.counters["most_tris_view"] = most;
    state.counters["lod_ms"] = lodSeconds * 1000.0 / frames;
    state.counters["build_ms"] = buildMs / frames;
    state.counters["builds"] = static_cast<double>(built) / frames;
    state.counters["evictions"] = evictions / frames;
    state.SetLabel(std::string(detail.name) + " detail, " + std::to_string(viewports) + " viewport(s)");
}
BENCHMARK(BM_TerrainOnScreen)
    ->ArgsProduct({{0, 1, 2}, {1, 4}})
    ->ArgNames({"detail", "viewports"})
    ->Iterations(FramesPerCase)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (ride != nullptr) printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    ride.reset();
    benchmark::Shutdown();
    return 0;
}
