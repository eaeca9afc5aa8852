// A ride on Brenvale's West Shoulder drawn in the game loop for people to look at: carves down to
// a park kicker, off it with the toe side grab held, the landing. Eight frames from behind
// the boarder, in a strip of two rows (trick_ride.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Sound.h"
#include "game/Score.h"
#include "support/MountainView.h"
#include "support/Png.h"
#include "support/TestEnvironment.h"
#include "terrain/Terrain.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunProfile.h"
#include "world/BoarderTestSupport.h"
#include "world/Model.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace {

constexpr int Frames = 8, Columns = 4;
constexpr int Width = 640, Height = 480, Tile = 2;  // each frame shrunk by Tile
// The times must ascend, because the ride is ticked onward from one frame to the next and can't go
// back. The last one sets how long the ride lasts.
constexpr int FrameTimes[Frames] = {1500, 3000, 4500, 6600, 7100, 7500, 7900, 8700};  // ms

// Record is a plain function with no object to write to, so the messages are collected here. The
// test empties the list before it rides.
std::vector<std::string> paid;
void Record(const char* text, int, const char*, const SoundParams&) { paid.push_back(text); }

class TrickRide : public TestWindow::MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
    void TearDown() override {
        // The hook is taken off so that bonuses in a later test don't end up in this file's list.
        Game::SetBonusMessageHook(nullptr);
        Snowboarder::ClearPlayerTable();
        MountainView::TearDown();
    }
};

TEST_F(TrickRide, CarvesAJumpWithTheGrabAndTheLandingToTheTestOutput) {
    StickMan* figure = BoarderTest::TableFigure();
    ASSERT_NE(figure, nullptr);
    const std::vector<RunsFile::Run> runs = RideHarness::ReadRuns(ProgramPath() + "/data");
    const RunsFile::Run& park = *RunsFile::Find(runs, "West Shoulder");
    ASSERT_GE(park.kickers.size(), 2u);
    // The ride begins 80 units before the second kicker, which leaves room for the carves and the
    // run-up.
    const float start = static_cast<float>(park.kickers[1].from) - 80.0f;
    const std::vector<RunProfile::Sample> line = RunProfile::SampleLine(park, [](float, float) { return 0.0f; }, 1.0f);
    // Stops at the last sample before the start: with samples at 0, 1 and 2 and a start of 1.5, at
    // 1. The size check keeps line[i + 1] valid for the heading.
    size_t i = 0;
    while (i + 2 < line.size() && line[i + 1].along < start) ++i;
    // The heading in degrees from this sample to the next: 0 along +x and 90 along -z, hence the
    // minus sign.
    const float heading = atan2f(-(line[i + 1].z - line[i].z), line[i + 1].x - line[i].x) * 57.29578f;

    paid.clear();
    Game::SetBonusMessageHook(Record);
    Config::SetInt("Particles", 1);
    Snowboarder* boarder = Snowboarder::Make(0);
    boarder->visual = figure;
    RideHarness::PutOnGround(*boarder, line[i].x, line[i].z, heading, 16.0f);
    Model::AddDynamicObject(boarder);  // the store frees it
    RideHarness::Script script;
    std::string reason;
    // Each script line begins with its time in ms. Two gentle opposite turns come first, then b1
    // is down from 6850 to 7350, so the frame at 7100 shows the grab.
    ASSERT_TRUE(RideHarness::ParseScript("0 steer=0.25\n1000 steer=-0.25\n2000 steer=0\n"
                                         "6850 b1=1 steer=0.6\n7350 b1=0 steer=0\n",
                                         &script, &reason))
        << reason;

    // Three bytes a pixel for a strip of 1280 x 480: four columns of 320 and two rows of 240.
    std::vector<uint8_t> strip(static_cast<size_t>(Width / Tile * Columns) * (Height / Tile * (Frames / Columns)) * 3);
    const int stripWidth = Width / Tile * Columns;
    RideHarness::Ride ride(script);
    bool flew = false;
    for (int frame = 0; frame < Frames; ++frame) {
        // Ticks up to the frame's time. The boarder is looked at after every tick, not just in the
        // drawn frames, so a short flight isn't missed.
        while (ride.GetSample().time < FrameTimes[frame]) {
            ride.Tick();
            // A foot with surface type -1 touches nothing. Both must be off at once, and after
            // 6900 ms, so an earlier hop doesn't count as the jump.
            flew |= boarder->feet[0].surfaceType == -1 && boarder->feet[1].surfaceType == -1 && ride.GetSample().time > 6900;
        }
        const vec3 centre = boarder->GetLocation();
        // Only the horizontal part of the velocity steers the camera, so it doesn't swing up and
        // down with the jump. The boarder has to be moving across the ground for this to have a
        // direction.
        vec3 travel = {boarder->velocity.x, 0.0f, boarder->velocity.z};
        vec3::Normalize(travel);
        // 3.2 units behind, 1.2 above and 1.2 to the right of the boarder, who is then seen at an
        // angle.
        vec3 camera = centre - travel * 3.2f + vec3{0.0f, 1.2f, 0.0f} + vec3::Cross(travel, YAxis) * 1.2f;
        camera.y = std::max(camera.y, Terrain::GetHeight(camera) + 1.0f);  // above a steep landing behind
        vec3 forward = centre - camera;
        vec3::Normalize(forward);
        vec3 up = YAxis - forward * forward.y;
        vec3::Normalize(up);
        PlaceCamera(camera, forward, up);
        DrawFrame();
        // The tile's upper left corner: frame 5 is in column 1 of row 1, so it starts at (320,
        // 240).
        const int x0 = (frame % Columns) * Width / Tile, y0 = (frame / Columns) * Height / Tile;
        for (int y = 0; y < Height / Tile; ++y)
            for (int x = 0; x < Width / Tile; ++x) {
                // Shrinks by taking every second pixel of every second row, without averaging.
                const TestWindow::Rgba p = ScenePixel(x * Tile, y * Tile);
                uint8_t* out = &strip[(static_cast<size_t>(y0 + y) * stripWidth + x0 + x) * 3];
                out[0] = static_cast<uint8_t>(p.r), out[1] = static_cast<uint8_t>(p.g), out[2] = static_cast<uint8_t>(p.b);
            }
    }
    EXPECT_TRUE(flew) << "off the kicker";
    // Compares the whole list, so an extra bonus, a missing one or another order fails.
    EXPECT_EQ(paid, (std::vector<std::string>{"toe side grab +100", "air +50"})) << "the grab, then the air, landed";
    const std::string png = TestEnvironment::Png(stripWidth, Height / Tile * (Frames / Columns), strip);
    FILE* file = fopen((TestEnvironment::OutputDir() + "/trick_ride.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // This check isn't fatal, so the file is closed even when the write comes up short.
    EXPECT_EQ(fwrite(png.data(), 1, png.size(), file), png.size());
    fclose(file);
    for (const std::string& text : paid) printf("bonus: %s\n", text.c_str());
}

}  // namespace
