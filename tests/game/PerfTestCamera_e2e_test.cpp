// The real program as a benchmark and as an inspection camera: "PerfTest=1 PerfTestExit=1" flies
// a short path the test writes and prints its average frame rate before quitting; "Camera=1"
// starts in the free camera, Ctrl+F12 leaves it for the main menu and comes back, and Escape ends
// the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "game/PerfTestPath.h"
#include "support/GameRunner.h"

namespace {

using TestEnvironment::GameRunner;

// The bytes of a path of count points high over Brenvale's middle, flying east.
std::string HighFlight(int count) {
    std::vector<PerfTestPath::Point> points;
    for (int i = 0; i < count; ++i) points.push_back({{-400.0f + 20.0f * i, 2500.0f, 0.0f}, quaternion::Identity()});
    char* bytes = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&bytes, &size);
    EXPECT_TRUE(PerfTestPath::Write(stream, points));
    fclose(stream);
    std::string text(bytes, size);
    free(bytes);
    return text;
}

TEST(PerfTestEndToEnd, AShortFlightPrintsItsAverageFrameRateAndQuits) {
    GameRunner game;
    game.WriteFile("data/Brenvale/PerfTestPath.dat", HighFlight(40));
    game.Start({"Fullscreen=0", "PerfTest=1", "PerfTestExit=1"});
    EXPECT_EQ(game.WaitForExit(60000), 0) << game.Output();
    const std::string output = game.Output();
    const size_t at = output.find("Average FPS: ");
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_GT(std::strtod(output.c_str() + at + 13, nullptr), 0.0) << output;
}

// Holds Ctrl while F12 goes down and up, so the tick that sees the press sees Ctrl held.
void CtrlF12(const GameRunner& game) {
    game.KeyDown("ctrl");
    usleep(250000);
    game.SendKeys({"F12"});
    usleep(250000);
    game.KeyUp("ctrl");
}

TEST(CameraEndToEnd, CtrlF12GoesToTheMainMenuAndBackAndEscapeEndsTheProgram) {
    GameRunner game;
    // Only the free camera writes RayDistXX, every tick: a frame saved for each sighting tells
    // from outside that the camera's mode is on (once the runner's first frame is written).
    const std::string postload = game.ReadFile("data/Brenvale/postload.lua") +
                                 "\ndebug_watch('if RayDistXX and not SaveFramePPM then SaveFramePPM = \"" +
                                 game.File("in-camera.ppm") + "\"; RayDistXX = nil end')\n";
    game.WriteFile("data/Brenvale/postload.lua", postload);
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0", "Camera=1"})) << game.Output();
    ASSERT_TRUE(game.WaitForFile("in-camera.ppm")) << "the camera's mode from the start";

    CtrlF12(game);
    usleep(500000);
    game.Remove("in-camera.ppm");
    usleep(1000000);
    EXPECT_FALSE(game.FileExists("in-camera.ppm")) << "the main menu, no longer the camera";

    CtrlF12(game);
    EXPECT_TRUE(game.WaitForFile("in-camera.ppm")) << "the camera's mode again";

    game.SendKeys({"Escape"});
    EXPECT_EQ(game.WaitForExit(), 0) << game.Output();
}

}  // namespace
