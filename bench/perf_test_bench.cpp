// The whole frame as a player sees it: the game's own performance test ("PerfTest=1
// PerfTestExit=1") flying Brenvale's PerfTestPath.dat in a 1366 x 768 window (OGLModeIndex 10)
// for one player, run as the real program in a temporary copy of the runnable tree. Reports the
// "Average FPS" the game prints (the aim is 60 on Mesa's software renderer). Needs an X display
// (DISPLAY).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "support/GameRunner.h"

namespace {

constexpr int WideModeIndex = 10;  // 1366 x 768
constexpr int FlightTimeoutMs = 180000;
const char ResultLabel[] = "Average FPS: ";

void BM_PerformanceTest(benchmark::State& state) {
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display: set DISPLAY");
        return;
    }
    for (auto _ : state) {
        TestEnvironment::GameRunner game;
        game.Start({"Fullscreen=0", "Sound=0", "PerfTest=1", "PerfTestExit=1", "OGLModeIndex=" + std::to_string(WideModeIndex)});
        const int status = game.WaitForExit(FlightTimeoutMs);
        const std::string output = game.Output();
        const size_t at = output.find(ResultLabel);
        if (status != 0 || at == std::string::npos) {
            state.SkipWithError(("the performance test did not report: " + output).c_str());
            return;
        }
        state.counters["Average FPS"] = std::strtod(output.c_str() + at + sizeof ResultLabel - 1, nullptr);
    }
}
BENCHMARK(BM_PerformanceTest)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
