// The real program left alone on the attract screen with a recording of Brenvale in Recordings/:
// the demo replays it under the attract movie. Two frames seconds apart, saved by a watch that
// counts frames (the console would stop the ticks and the movie), differ in the 3-D view and
// both show the movie's bands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/GameRunner.h"
#include "support/PpmImage.h"
#include "support/TestEnvironment.h"

namespace {

using TestEnvironment::GameRunner;

// The mean of the three channels over rows top..bottom.
double MeanBrightness(const TestEnvironment::PpmImage& frame, int top, int bottom) {
    double sum = 0.0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < frame.width; ++x) sum += frame.At(x, y)[0] + frame.At(x, y)[1] + frame.At(x, y)[2];
    return sum / (3.0 * frame.width * (bottom - top + 1));
}

TEST(AttractEndToEnd, LeftAloneTheAttractScreenReplaysTheMountainsRecording) {
    GameRunner game;
    std::ifstream demo(TestEnvironment::BuildDir() + "/Recordings/Brenvale-demo.qvr", std::ios::binary);
    ASSERT_TRUE(demo.good()) << "the build's demo recording";
    game.WriteFile("Recordings/Brenvale-demo.qvr", std::string(std::istreambuf_iterator<char>(demo), {}));
    const std::string first = game.File("attract-early.ppm"), second = game.File("attract-late.ppm");
    game.WriteFile("data/Brenvale/postload.lua",
                   game.ReadFile("data/Brenvale/postload.lua") +
                       "\nattractFrames = 0\n"
                       "debug_watch('attractFrames = attractFrames + 1; "
                       "if attractFrames == 90 then SaveFramePPM = \"" + first + "\" end; "
                       "if attractFrames == 330 then SaveFramePPM = \"" + second + "\" end; return \"\"')\n");
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0", "OGLModeIndex=6"})) << game.Output();
    ASSERT_TRUE(game.WaitForFile(first, 30000)) << game.Output();
    ASSERT_TRUE(game.WaitForFile(second, 30000)) << game.Output();
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();

    const TestEnvironment::PpmImage early = TestEnvironment::ReadPpm(first), late = TestEnvironment::ReadPpm(second);
    ASSERT_EQ(early.width, 640);
    ASSERT_EQ(late.width, 640);
    TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/attract-early.ppm", game.ReadFile("attract-early.ppm"));
    TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/attract-late.ppm", game.ReadFile("attract-late.ppm"));
    int differing = 0;
    for (int y = 140; y < 320; ++y)  // between the movie's bands: the world and the ride
        for (int x = 0; x < 640; ++x) differing += early.At(x, y)[1] != late.At(x, y)[1] ? 1 : 0;
    EXPECT_GT(differing, 640 * 180 / 10) << "the demo moves on";
    for (const TestEnvironment::PpmImage* frame : {&early, &late}) {
        EXPECT_LT(MeanBrightness(*frame, 0, 20), 80.0) << "the attract movie's dark band over the sky";
        EXPECT_GT(MeanBrightness(*frame, 140, 320), 80.0) << "the world between the bands";
    }
}

}  // namespace
