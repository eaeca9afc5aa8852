// The boarder's physics on Brenvale: sub-steps per second with one boarder and with four (one per
// player, at the tops of four runs), each riding under its physics alone and put back at its
// start every two seconds of game time, in ticks of 20 ms (four sub-steps of 5 ms each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Error.h"
#include "platform/ProgDir.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunsFile.h"
#include "world/Snowboarder.h"

namespace {

constexpr int TickMs = 20;
constexpr int SubStepsPerTick = 4;
constexpr int TicksPerRide = 100;

std::string DataDirectory() { return ProgDir::Path() + "/../data"; }

struct Start {
    float x, z, heading;
};

// The tops of Brenvale's runs, each facing down its first stretch.
std::vector<Start> RunStarts() {
    std::vector<RunsFile::Run> runs;
    std::string reason;
    if (!RunsFile::Read(DataDirectory() + "/Brenvale/Brenvale.runs", &runs, &reason)) throw std::runtime_error(reason);
    std::vector<Start> starts;
    for (const RunsFile::Run& run : runs) {
        const RunsFile::Point a = run.centre[0], b = run.centre[1];
        starts.push_back({static_cast<float>(a.x), static_cast<float>(a.z),
                          atan2f(-static_cast<float>(b.z - a.z), static_cast<float>(b.x - a.x)) * 57.29578f});
    }
    return starts;
}

void BM_PhysicsSubSteps(benchmark::State& state) {
    const int boarders = static_cast<int>(state.range(0));
    const std::vector<Start> starts = RunStarts();
    if (static_cast<int>(starts.size()) < boarders) throw std::runtime_error("too few runs");
    try {
        RideHarness::LoadMountain(DataDirectory());
    } catch (const Error& error) {
        throw std::runtime_error(std::string(error.Message()) + ": build the demo data first");
    }
    std::vector<Snowboarder*> riders;
    for (int i = 0; i < boarders; ++i) riders.push_back(RideHarness::AddBoarder(i, starts[i].x, starts[i].z, starts[i].heading));
    const RideHarness::Script script;
    RideHarness::Ride ride(script, TickMs);
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks % TicksPerRide == 0) {
            for (int i = 0; i < boarders; ++i) RideHarness::PutOnGround(*riders[i], starts[i].x, starts[i].z, starts[i].heading);
        }
        ride.Tick();
        benchmark::DoNotOptimize(riders[0]->GetLocation());
    }
    state.SetItemsProcessed(state.iterations() * boarders * SubStepsPerTick);
    state.SetLabel("items: physics sub-steps");
    RideHarness::UnloadMountain();
}
BENCHMARK(BM_PhysicsSubSteps)->Arg(1)->Arg(4)->ArgName("boarders");

}  // namespace
