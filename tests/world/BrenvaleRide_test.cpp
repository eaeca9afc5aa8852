// Boarders ridden by the ride harness over Brenvale's terrain, coverage and surfaces, without a
// window: dropped upside down a boarder crashes once and is asked two seconds later, its state
// finite throughout; a script ridden twice gives the same state every tick, also beside a second
// boarder on the same figure and after a placement that ends another ride; a restore gives the
// checkpoint's state exactly, and two rides from it on the same input are one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "game/UI.h"
#include "support/TestEnvironment.h"
#include "terrain/Terrain.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunsFile.h"
#include "world/BoarderTestSupport.h"
#include "world/Model.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace {

using BoarderTest::EntryCounter;

// Jets on and off along the way, steering and lean the physics alone does not read, the camera
// key.
const char RideScript[] =
    "# a ride down the first run\n"
    "0 steer=0.3 lean=-0.2\n"
    "200 b1=1\n"
    "700 b1=0 steer=-0.8\n"
    "900 b2=1\n"
    "950 b2=0 b1=1 mousex=40\n"
    "1600 b1=0\n";

class BrenvaleRide : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string data = TestEnvironment::BuildDir() + "/data";
        RideHarness::LoadMountain(data);
        std::string reason;
        ASSERT_TRUE(RunsFile::Read(data + "/Brenvale/Brenvale.runs", &runs, &reason)) << reason;
    }
    static void TearDownTestSuite() { RideHarness::UnloadMountain(); }
    void SetUp() override {
        ASSERT_TRUE(RideHarness::ParseScript(RideScript, &script, &reason)) << reason;
        Config::SetInt("EnableJets", 1);
        const RunsFile::Run& valley = *RunsFile::Find(runs, "Valley Trail");
        const RunsFile::Point a = valley.centre[0], b = valley.centre[1];
        x = static_cast<float>(a.x);
        z = static_cast<float>(a.z);
        heading = atan2f(-static_cast<float>(b.z - a.z), static_cast<float>(b.x - a.x)) * 57.29578f;
    }
    void TearDown() override {
        Model::Clear();
        Snowboarder::ClearPlayerTable();
        UI::ClearModeHandlers();
        for (int p = 0; p < UI::MaxPlayers; ++p) UI::SetModeForPlayer(UI::ModeIdle, 0, p);
        SetPlayerCount(1);
        Config::SetInt("EnableJets", 0);
    }

    // The hashes of a ride of the script, tick by tick.
    std::vector<uint64_t> Ride(Snowboarder& boarder, int ms) {
        std::vector<uint64_t> hashes;
        RideHarness::Ride ride(script);
        while (ride.GetSample().time < ms) {
            ride.Tick();
            hashes.push_back(RideHarness::StateHash(boarder));
        }
        return hashes;
    }
    static void ExpectSameRide(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, const char* what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << what << ", tick " << i;
    }

    static std::vector<RunsFile::Run> runs;
    RideHarness::Script script;
    std::string reason;
    float x = 0, z = 0, heading = 0;
};
std::vector<RunsFile::Run> BrenvaleRide::runs;

TEST_F(BrenvaleRide, DroppedUpsideDownABoarderCrashesOnceAndIsAskedTwoSecondsLater) {
    EntryCounter crash, query;
    UI::RegisterModeHandler(UI::ModeShowCrash, &crash);
    UI::RegisterModeHandler(UI::ModeCrashQuery, &query);
    Snowboarder* boarder = RideHarness::AddBoarder(0, x, z, heading);
    RideHarness::PutUpsideDown(*boarder, {x, Terrain::GetHeight(x, z) + 3, z}, heading);
    const RideHarness::Script quiet;
    RideHarness::Ride ride(quiet);
    std::vector<int> modes = {UI::GetModeForPlayer(0)};
    int crashedAt = 0, askedAt = 0;
    while (ride.GetSample().time < 10000) {
        const int time = ride.Tick().time;
        ASSERT_TRUE(RideHarness::IsFinite(*boarder)) << RideHarness::Describe(*boarder, time);
        const int mode = UI::GetModeForPlayer(0);
        if (mode == modes.back()) continue;
        modes.push_back(mode);
        (mode == UI::ModeShowCrash ? crashedAt : askedAt) = time;
    }
    EXPECT_EQ(modes, (std::vector<int>{UI::ModePlaying, UI::ModeShowCrash, UI::ModeCrashQuery}));
    EXPECT_EQ(crash.entries, 1);
    EXPECT_EQ(query.entries, 1);
    EXPECT_GT(crashedAt, 400) << "a fall of 3 units first";
    EXPECT_NEAR(askedAt - crashedAt, 2000, 16);
    EXPECT_TRUE(boarder->crashed);
    EXPECT_LT(boarder->GetLocation().y - Terrain::GetHeight(boarder->GetLocation()), 1.5f) << "lying on the snow";
}

TEST_F(BrenvaleRide, AScriptRiddenTwiceGivesTheSameStateEveryTickBesideAnotherBoarderAndAfterAnotherRide) {
    StickMan figure;
    Snowboarder* boarder = RideHarness::AddBoarder(0, x, z, heading, 6.0f, UI::ModePlaying, &figure);
    const std::vector<uint64_t> first = Ride(*boarder, 3000);
    ASSERT_FALSE(first.empty());

    RideHarness::PutOnGround(*boarder, x, z, heading, 6.0f);
    UI::SetModeForPlayer(UI::ModePlaying, 0, 0);
    ExpectSameRide(first, Ride(*boarder, 3000), "the same boarder placed again");

    Model::Clear();
    boarder = RideHarness::AddBoarder(0, x, z, heading, 6.0f, UI::ModePlaying, &figure);
    const RunsFile::Point elsewhere = RunsFile::Find(runs, "West Shoulder")->centre[3];
    RideHarness::AddBoarder(1, static_cast<float>(elsewhere.x), static_cast<float>(elsewhere.z), 30.0f, 9.0f,
                            UI::ModePlaying, &figure);
    ExpectSameRide(first, Ride(*boarder, 3000), "beside a second boarder on the figure");

    // Another ride, ended by a placement.
    RideHarness::PutOnGround(*boarder, x + 40, z + 10, heading + 40, 12.0f);
    UI::SetModeForPlayer(UI::ModePlaying, 0, 0);
    Ride(*boarder, 1700);
    RideHarness::PutOnGround(*boarder, x, z, heading, 6.0f);
    UI::SetModeForPlayer(UI::ModePlaying, 0, 0);
    RideHarness::PutOnGround(*Snowboarder::GetPlayerBoarder(1), static_cast<float>(elsewhere.x),
                             static_cast<float>(elsewhere.z), 30.0f, 9.0f);
    UI::SetModeForPlayer(UI::ModePlaying, 0, 1);
    ExpectSameRide(first, Ride(*boarder, 3000), "after a placement ended another ride");
}

TEST_F(BrenvaleRide, ARestoreGivesItsCheckpointExactlyAndTwoRidesFromItAreOne) {
    Snowboarder* boarder = RideHarness::AddBoarder(0, x, z, heading, 3.0f);
    // High above the run and tumbling: a long fall in play takes all twelve checkpoints.
    boarder->SetLocation(boarder->GetLocation() + vec3{0, 190, 0});
    boarder->angularVelocity = {4, 9, -3};
    boarder->SetFeetOnBoard();
    Ride(*boarder, 6600);
    ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << "still falling";
    const Snowboarder::Checkpoint c = boarder->checkpoints[boarder->checkpointIndex];
    ASSERT_GT(c.time, 500) << "a checkpoint of the fall, not the start";
    EXPECT_EQ(boarder->RestoreCheckpoint(), c.time);
    EXPECT_EQ(boarder->GetLocation().x, c.location.x);
    EXPECT_EQ(boarder->GetLocation().y, c.location.y);
    EXPECT_EQ(boarder->velocity.y, c.velocity.y);
    EXPECT_EQ(boarder->angularVelocity.x, c.angularMomentum.x);
    const quaternion q = quaternion::FromMatrix(boarder->matrix.R);
    EXPECT_NEAR(fabsf(q.w * c.orientation.w + q.x * c.orientation.x + q.y * c.orientation.y + q.z * c.orientation.z),
                1.0f, 1e-6f);
    for (int i = 0; i < BoarderPose::Count; ++i) EXPECT_EQ(boarder->pose[i], c.pose[i]) << i;
    const uint64_t restored = RideHarness::StateHash(*boarder);
    const std::vector<uint64_t> first = Ride(*boarder, 3900);
    EXPECT_EQ(boarder->RestoreCheckpoint(), c.time) << "fewer than twelve checkpoints since: it is still there";
    EXPECT_EQ(RideHarness::StateHash(*boarder), restored);
    ExpectSameRide(first, Ride(*boarder, 3900), "the second ride from the restore");
}

TEST(RideHarnessScript, ScriptsReadTheirEntriesInOrderAndRefuseWhatTheyDoNotKnow) {
    RideHarness::Script script;
    std::string reason;
    ASSERT_TRUE(RideHarness::ParseScript("# comment\n\n10 steer=-1 b45=1\n10 mouse=3\n20 lean=0.5 mousey=-7\n", &script, &reason))
        << reason;
    ASSERT_EQ(script.entries.size(), 5u);
    EXPECT_EQ(script.entries[1].field, RideHarness::Script::Entry::Button);
    EXPECT_EQ(script.entries[1].code, 45);
    EXPECT_EQ(script.entries[4].value, -7.0f);
    const struct {
        const char* text;
        const char* why;
    } bad[] = {{"10 steer=1\n5 lean=0\n", "script line 2: a time before the one above it"},
               {"10 wiggle=1\n", "script line 1: unknown setting 'wiggle=1'"},
               {"10 b46=1\n", "script line 1: unknown setting 'b46=1'"},
               {"10 steer=left\n", "script line 1: no number in 'steer=left'"},
               {"soon steer=1\n", "script line 1: no time in ms"}};
    for (const auto& b : bad) {
        EXPECT_FALSE(RideHarness::ParseScript(b.text, &script, &reason)) << b.text;
        EXPECT_EQ(reason, b.why);
    }
}

}  // namespace
