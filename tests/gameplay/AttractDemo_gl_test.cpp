// The attract screen's demo on Brenvale with the recording the build makes: the boarder follows
// its records, and at its end a new choice starts it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "game/AttractMode.h"
#include "game/Recording.h"
#include "game/UI.h"
#include "support/RunFixture.h"
#include "support/TestEnvironment.h"
#include "world/BoarderRecord.h"
#include "world/Snowboarder.h"

namespace {

class AttractDemo : public TestWindow::RunFixture {
protected:
    // The build's demo recording where the game looks for recordings; "Recordings" is a run
    // output the test's tree does not link.
    static void CopyTheDemo() {
        std::ifstream in(TestEnvironment::BuildDir() + "/Recordings/Brenvale-demo.qvr", std::ios::binary);
        ASSERT_TRUE(in.good()) << "the build writes the demo recording";
        std::stringstream bytes;
        bytes << in.rdbuf();
        TestEnvironment::ReplaceFile(File("Recordings/Brenvale-demo.qvr"), bytes.str());
    }
};

TEST_F(AttractDemo, TheBoarderFollowsTheGeneratedRecordingAndAtItsEndANewChoiceStarts) {
    ASSERT_NO_FATAL_FAILURE(CopyTheDemo());
    UI::SetModeForPlayer(UI::ModeAttract, Now(), 0);
    ASSERT_TRUE(AttractMode::IsDemoRunning());
    EXPECT_EQ(Recording::GetMode(), Recording::ModePlaying);
    EXPECT_EQ(Recording::GetSelectedSlot(), 0) << "no run ridden yet: the recording on disk";
    EXPECT_STREQ(Recording::GetPlayerName(), "Demo");
    ASSERT_NE(Boarder(), nullptr);
    constexpr int DemoStep = 100;
    int reached = 0;
    bool chosenAgain = false;
    while (!chosenAgain && Now() < 400000) {
        Tick(DemoStep);
        const int playback = Recording::GetPlaybackTime();
        chosenAgain = playback < reached;
        reached = std::max(reached, playback);
        const uint8_t *current = nullptr, *next = nullptr;
        float fraction = 0.0f;
        Recording::FindRecord(BoarderRecord::BodyKind, &current, &next, &fraction);
        if (current == nullptr) continue;  // the last stamp of a full buffer has none
        const vec3 recorded = BoarderRecord::ReadBody(current, next, fraction).location;
        ASSERT_LT(vec3::Magnitude(Boarder()->GetLocation() - recorded), 0.5f) << "at " << playback;
    }
    EXPECT_TRUE(chosenAgain) << "a new choice at the end of the demo";
    EXPECT_GT(reached, 170000) << "the whole recording played";
    EXPECT_EQ(Recording::GetMode(), Recording::ModePlaying);
    UI::SetModeForPlayer(UI::ModeIdle, Now(), 0);
}

}  // namespace
