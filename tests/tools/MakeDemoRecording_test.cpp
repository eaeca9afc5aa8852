// The demo recording the build writes: a Brenvale recording the game lists and loads, of a ride
// down the West Shoulder whose stamps rise every 50 ms or so with the run time up to the finish,
// and which a boarder on Brenvale follows when it is played back to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/Recording.h"
#include "support/ProgramDirectory.h"
#include "support/TestEnvironment.h"
#include "tools/lib/RideHarness.h"
#include "world/BoarderRecord.h"
#include "world/Snowboarder.h"

namespace {

// Checks the built demo recording by reading its bytes and by riding it. SetUp copies the file
// into a scratch program directory, from which Recording then lists and loads it by name.
// Recording's state is shared between tests, so it is cleared and put back to slot 0 both before
// and after each one. The first test walks the raw records and checks their times and heights; the
// second plays them over the loaded mountain and compares the boarder with the interpolated record
// at each tick.
class DemoRecording : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(TestEnvironment::BuildDir() + "/Recordings/Brenvale-demo.qvr", std::ios::binary);
        ASSERT_TRUE(in.good()) << "the build writes the demo recording";
        std::stringstream bytes;
        bytes << in.rdbuf();
        directory.Write("Recordings/Brenvale-demo.qvr", bytes.str());
        Recording::Clear();
        Recording::SelectSlot(0);
    }
    void TearDown() override {
        Recording::Clear();
        Recording::SelectSlot(0);
    }
    TestEnvironment::ProgramDirectory directory;
};

TEST_F(DemoRecording, IsABrenvaleRideWhoseStampsAndRunTimeRiseTogether) {
    std::vector<std::string> listed;
    // The callback captures nothing, so the address of listed travels as the last argument and
    // comes back as names.
    Recording::ListForMountain(
        "Brenvale",
        [](const char* name, void* names) { static_cast<std::vector<std::string>*>(names)->push_back(name); }, &listed);
    EXPECT_EQ(listed, std::vector<std::string>{"Brenvale-demo"});
    ASSERT_TRUE(Recording::Load("Brenvale-demo"));
    EXPECT_STREQ(Recording::GetMountainName(), "Brenvale");
    EXPECT_EQ(Recording::GetVersion(), 4);
    EXPECT_EQ(Recording::GetRunIndex(), 2) << "the West Shoulder, Brenvale's third run";
    const uint8_t* data = Recording::GetData();
    int stamps = 0, lastStamp = -1, lastRunTime = -1;
    // NAN means that no body record has been met yet, since 0 could be a real height. If none ever
    // came, the comparison at the end would fail.
    float firstHeight = NAN, lastHeight = NAN;
    // A record is a byte with the payload's length, a byte with its kind, then the payload: a
    // length of 4 moves p on by 6.
    for (int p = 0; p < Recording::GetLength(); p += data[p] + 2) {
        const int kind = data[p + 1];
        if (kind == Recording::StampKind) {
            uint32_t time = 0;
            Utility::GetU32LE(&time, data, p + 2);
            if (lastStamp >= 0) {
                EXPECT_GE(static_cast<int>(time) - lastStamp, 16) << "at " << time;
                EXPECT_LE(static_cast<int>(time) - lastStamp, 64) << "at " << time;
            }
            lastStamp = static_cast<int>(time);
            ++stamps;
        } else if (kind == Game::GameStateRecordKind) {
            // The same record serves as both current and next, at fraction 0, so the state is the
            // stored one and not a blend.
            const Game::GameState state = Game::ReadGameState(data + p + 2, data + p + 2, 0.0f);
            EXPECT_GE(state.runTime, lastRunTime) << "at " << lastStamp;
            EXPECT_LE(state.runTime, lastStamp + 20) << "the run timer ran from the first stamp";
            lastRunTime = state.runTime;
        } else if (kind == BoarderRecord::BodyKind) {
            const float height = BoarderRecord::BodyLocation(data + p + 2).y;
            if (std::isnan(firstHeight)) firstHeight = height;
            lastHeight = height;
        }
    }
    // With a last stamp of 120000, the run time must have stopped within 100 of 118500.
    EXPECT_NEAR(lastRunTime, lastStamp - 1500, 100) << "stopped at the finish row, 1.5 s before the end";
    EXPECT_GT(stamps, 2000) << "minutes of riding";
    EXPECT_GT(lastStamp, 100000);
    EXPECT_GT(firstHeight - lastHeight, 100.0f) << "down the mountain";
}

TEST_F(DemoRecording, ABoarderOnBrenvaleFollowsItWhenItIsPlayedBackToItsEnd) {
    RideHarness::LoadMountain(TestEnvironment::BuildDir() + "/data");
    Snowboarder* boarder = RideHarness::NewBoarder(0, 1);
    boarder->Suspend(false);  // as the attract mode holds it: the records alone move it
    ASSERT_TRUE(Recording::Load("Brenvale-demo"));
    InputSample sample{};
    sample.time = 50000;
    // The step is given twice, in milliseconds and in seconds, and the two must agree.
    sample.step = 100;
    sample.stepSeconds = 0.1f;
    Recording::SetMode(Recording::ModeOff, sample.time);
    Recording::SetMode(Recording::ModePlaying, sample.time);
    int ticks = 0;
    // The limit of 10000 ticks, 1000 seconds of playback, ends the loop if the recording never
    // reports its end.
    while (!Recording::IsPlaybackAtEnd() && ticks < 10000) {
        sample.time += sample.step;
        // Playback moves on before the world updates, so the boarder is placed for the same
        // playback time at which FindRecord then looks up the record to compare.
        Recording::AdvancePlayback(sample.step);
        RideHarness::UpdateWorld(sample);
        const uint8_t *current = nullptr, *next = nullptr;
        float fraction = 0.0f;
        Recording::FindRecord(BoarderRecord::BodyKind, &current, &next, &fraction);
        if (current == nullptr) {
            // The ride filled the buffer: its last stamp had no room for the records after it.
            ASSERT_TRUE(Recording::IsPlaybackAtEnd())
                << "a boarder record at every stamp, at " << Recording::GetPlaybackTime();
            break;
        }
        const vec3 recorded = BoarderRecord::ReadBody(current, next, fraction).location;
        ASSERT_LT(vec3::Magnitude(boarder->GetLocation() - recorded), 0.5f) << "at " << Recording::GetPlaybackTime();
        ++ticks;
    }
    EXPECT_TRUE(Recording::IsPlaybackAtEnd());
    EXPECT_GT(ticks, 1000);
    EXPECT_EQ(Recording::GetMode(), Recording::ModePlaying) << "a demo at its end waits for the next choice";
    RideHarness::ClearRiders();
    RideHarness::UnloadMountain();
}

}  // namespace
