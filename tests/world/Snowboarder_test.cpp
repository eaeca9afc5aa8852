// The snowboarder around its physics: the factory and the per-player table (cleared whole under
// a lowered player count), checkpoints every half second of play and their restores, the resets
// that keep nothing from before, collisions that crash and the crash's query, the camera key
// switching once a tick however many boarders see it, suspending, the settings the physics reads
// once a tick, and the region triggers its moves reach while counting down and playing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/Score.h"
#include "game/UI.h"
#include "terrain/Regions.h"
#include "world/BoarderPhysics.h"
#include "world/BoarderTestSupport.h"

namespace {

using BoarderTest::GroundHeight;
using BoarderTest::Sample;

// The steering of the sub-steps recorded.
std::vector<float> Steering(const std::vector<InputSample>& samples) {
    std::vector<float> steering;
    for (const InputSample& s : samples) steering.push_back(s.state.steer);
    return steering;
}

class SnowboarderTest : public BoarderTest::Ground {
protected:
    // Ticks of step ms from time start for ms of game time; the time after the last.
    static int Play(int start, int ms, int step = 20) {
        // Each tick is given the time at its end: Play(0, 480, 30) ticks at 30, 60 and so on to
        // 480, 16 ticks, and returns 480. When ms is no multiple of step the last tick runs over:
        // 1000 ms from 600 in steps of 30 end at 1620.
        int time = start;
        for (; time < start + ms; time += step) Tick(Sample(time + step, step));
        return time;
    }
    static void ExpectSameVector(const vec3& a, const vec3& b, const char* what) {
        // Compared exactly, with no tolerance: it is for values that must be carried over
        // unchanged, not computed again.
        EXPECT_EQ(a.x, b.x) << what;
        EXPECT_EQ(a.y, b.y) << what;
        EXPECT_EQ(a.z, b.z) << what;
    }
    // Nothing of the ride before: no accelerations, no contact, the feet on the board as its
    // pose and placement put them, their normals the board's and the ground's under them.
    static void ExpectFreshBody(const Snowboarder& b) {
        ExpectSameVector(b.lastAcceleration, ZeroVector, "last acceleration");
        ExpectSameVector(b.lastAngularAcceleration, ZeroVector, "last angular acceleration");
        EXPECT_FALSE(b.crashed);
        EXPECT_EQ(b.crashTimer, 0);
        EXPECT_FALSE(b.boardLoose);
        EXPECT_FALSE(b.spray[0].active || b.spray[1].active);
        EXPECT_EQ(b.sprayCount, 0);
        // The board's centre is found two ways, halfway between the feet and from the pose.
        // Entries 3 to 5 of the pose shift the board from the figure's offset, with y counted
        // downward, and the boarder's matrix takes the sum into the world.
        const vec3 centre = (b.feet[0].point + b.feet[1].point) * 0.5f;
        vec3 offset;
        b.GetFigure()->GetOffset(offset);
        const vec3 expected = matrix::TransformPoint(b.matrix, offset + vec3{b.pose[3], -b.pose[4], b.pose[5]});
        EXPECT_NEAR(vec3::Magnitude(centre - expected), 0.0f, 1e-4f) << "the board's centre";
        EXPECT_NEAR(vec3::Magnitude(b.feet[0].point - b.feet[1].point), 1.4f, 1e-4f);
        for (const BoarderFoot& foot : b.feet) {
            EXPECT_EQ(foot.surfaceType, -1);
            EXPECT_FALSE(foot.grounded);
            ExpectSameVector(foot.contactPoint, foot.point, "contact point");
            EXPECT_NEAR(vec3::Dot(foot.boardNormal, b.matrix.R.Y), 1.0f, 1e-4f) << "the board's up, unrolled";
            EXPECT_NEAR(foot.groundNormal.y, 1.0f, 1e-5f) << "the flat ground's";
        }
    }
};

TEST_F(SnowboarderTest, TheFactoryFillsTheTableWithBoardersReadyForCheckpointsAndTheCreatedFlagGoesWithThem) {
    SetPlayerCount(2);
    SetCurrentPlayer(1);
    Snowboarder* boarder = Snowboarder::CreateForPlayer(1, 3, 7);  // tables are empty: no models
    EXPECT_EQ(Snowboarder::GetPlayerBoarder(1), boarder);
    EXPECT_EQ(Snowboarder::GetPlayerBoarder(0), nullptr);
    // There are four entries, 0 to 3; an index past them gives null.
    EXPECT_EQ(Snowboarder::GetPlayerBoarder(4), nullptr);
    EXPECT_EQ(boarder->visual, nullptr);
    EXPECT_EQ(boarder->solid, nullptr);
    ASSERT_NE(boarder->controller, nullptr);
    // The room for the controller's state is there from creation, in every slot, before any
    // checkpoint is saved.
    for (const Snowboarder::Checkpoint& c : boarder->checkpoints)
        EXPECT_EQ(c.controllerState.size(), static_cast<size_t>(boarder->controller->StateSize()));
    Snowboarder::SetCreated(1);
    EXPECT_TRUE(Snowboarder::WasCreated(1));
    EXPECT_FALSE(Snowboarder::WasCreated(0));
    Model::Clear();  // frees the boarder
    EXPECT_FALSE(Snowboarder::WasCreated(1));
}

TEST_F(SnowboarderTest, ClearingTheTableEmptiesAllFourEntriesUnderALoweredPlayerCount) {
    for (int p = 0; p < 4; ++p) NewBoarder(p);
    // Entries 2 and 3 now lie beyond the player count. A clearing that went by the count would
    // leave their pointers behind.
    SetPlayerCount(2);
    Snowboarder::ClearPlayerTable();
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Snowboarder::GetPlayerBoarder(p), nullptr) << p;
}

TEST_F(SnowboarderTest, ABoarderDeletedWhileInTheTableTakesOnlyItsOwnEntryWithIt) {
    Snowboarder* first = Snowboarder::Make(0);
    Snowboarder* second = Snowboarder::Make(1);
    // The boarder's player and its entry now differ, so its deletion can't go by the player's
    // number: that would empty entry 0, which is first's, and leave entry 2 pointing at freed
    // memory.
    SetCurrentPlayer(0);
    Snowboarder* other = Snowboarder::Make(2);  // made for player 0, kept in entry 2
    delete second;
    EXPECT_EQ(Snowboarder::GetPlayerBoarder(1), nullptr);
    delete other;
    EXPECT_EQ(Snowboarder::GetPlayerBoarder(2), nullptr);
    EXPECT_EQ(Snowboarder::GetPlayerBoarder(0), first) << "the others' entries stay";
    delete first;
    EXPECT_EQ(Snowboarder::GetPlayerBoarder(0), nullptr);
}

TEST_F(SnowboarderTest, PlaySavesACheckpointEveryHalfSecondIntoTheOldestSlotKeepingTheRemainder) {
    Snowboarder* boarder = NewBoarder();
    PlaceAt(*boarder, {0, GroundHeight + 1, 0});
    Game::SetScore(40);
    Game::SetRunTime(7000);
    Play(0, 480, 30);
    EXPECT_EQ(boarder->checkpointIndex, 0) << "16 ticks: 480 ms";
    // The 17th tick brings the clock to 510, the first value above 499. Saving takes 500 off and
    // leaves 10, so the lateness of one checkpoint doesn't delay those after it.
    Tick(Sample(510, 30));
    ASSERT_EQ(boarder->checkpointIndex, 1) << "the tick where the clock first exceeds 499";
    const Snowboarder::Checkpoint& c = boarder->checkpoints[0];
    EXPECT_EQ(c.time, 510);
    EXPECT_EQ(c.score, 40);
    EXPECT_EQ(c.runTime, 7000);
    ExpectSameVector(c.location, boarder->previousLocation, "where the tick began");
    EXPECT_EQ(boarder->checkpointClock, 10);
    // Three more ticks of 30 ms: 10 + 90 = 100 on the clock.
    Play(510, 90, 30);
    EXPECT_EQ(boarder->checkpointClock, 100) << "600 ms of play";
    UI::SetModeForPlayer(UI::ModeCountdown, 0, 0);
    // Over a second, enough for two more checkpoints if the countdown counted as play.
    Play(600, 1000, 30);
    EXPECT_EQ(boarder->checkpointIndex, 1) << "no checkpoints but in play";
}

TEST_F(SnowboarderTest, ARestoreAfterAPlaceGivesTheStartFromAnySlot) {
    Snowboarder* boarder = NewBoarder();
    const vec3 start = {10, GroundHeight + 1, -5};
    const vec3 direction = {0, 0, -1};  // a quarter turn from +x
    boarder->Place(start, direction, {0, 1, -2});
    for (int slot = 0; slot < Snowboarder::CheckpointCount; ++slot) {
        // A restore reads the slot at checkpointIndex, the next to be overwritten and so the
        // oldest. Trying each index shows that Place filled them all.
        boarder->checkpointIndex = slot;
        EXPECT_EQ(boarder->RestoreCheckpoint(), 0) << slot;
        ExpectSameVector(boarder->GetLocation(), start, "location");
        ExpectSameVector(boarder->velocity, {0, 1, -2}, "velocity");
        EXPECT_NEAR(boarder->matrix.R.X.z, -1.0f, 1e-6f) << "turned about y toward the direction";
        EXPECT_EQ(Game::GetScore(), 0);
        EXPECT_EQ(Game::GetRunTime(), 0);
    }
}

TEST_F(SnowboarderTest, TwoRestoresWithoutPlayBetweenThemReturnToOneCheckpointWithNothingFromBefore) {
    Snowboarder* boarder = NewBoarder();
    PlaceAt(*boarder, {0, GroundHeight + 1000, 0});  // falling all the while: nothing to crash on
    boarder->velocity = {4, 0, 1};
    Play(0, 7000);
    // A copy, not a reference, because the restore writes the checkpoint into every slot, this one
    // included.
    const Snowboarder::Checkpoint oldest = boarder->checkpoints[boarder->checkpointIndex];
    // Place leaves its checkpoints at time 0, so a later time in the oldest slot shows that seven
    // seconds of play have gone round all the slots.
    ASSERT_GT(oldest.time, 0);
    // A crash is put in by hand so that the restore has something to clear; ExpectFreshBody looks
    // for both values.
    boarder->crashed = true;
    boarder->crashTimer = 300;
    EXPECT_EQ(boarder->RestoreCheckpoint(), oldest.time);
    ExpectSameVector(boarder->GetLocation(), oldest.location, "location");
    ExpectSameVector(boarder->velocity, oldest.velocity, "velocity");
    // The checkpoint's angularMomentum is what comes back as the boarder's angularVelocity, with
    // no conversion between them.
    ExpectSameVector(boarder->angularVelocity, oldest.angularMomentum, "angular momentum");
    EXPECT_EQ(boarder->submersion, oldest.submersion);
    for (int i = 0; i < BoarderPose::Count; ++i) EXPECT_EQ(boarder->pose[i], oldest.pose[i]) << i;
    ExpectFreshBody(*boarder);
    const vec3 location = boarder->GetLocation();
    // Moves on to another slot, so that the second restore succeeds only if the first has copied
    // its checkpoint there too.
    boarder->checkpointIndex = (boarder->checkpointIndex + 5) % Snowboarder::CheckpointCount;
    EXPECT_EQ(boarder->RestoreCheckpoint(), oldest.time) << "the checkpoint is in every slot now";
    ExpectSameVector(boarder->GetLocation(), location, "the same place again");
}

TEST_F(SnowboarderTest, PlaceAndTheCameraScreensResetKeepNothingFromTheRideBefore) {
    Snowboarder* boarder = NewBoarder();
    const vec3 start = {20, GroundHeight + 0.7f, 0};
    PlaceAt(*boarder, start);
    boarder->velocity = {3, 0, 0};
    Play(0, 1500);  // remembers the start at its first tick
    boarder->submersion = 0.5f;
    boarder->Place({-20, GroundHeight + 2, 0}, XAxis, ZeroVector);
    ExpectFreshBody(*boarder);
    EXPECT_EQ(boarder->submersion, 0.0f);
    EXPECT_EQ(boarder->checkpointIndex, 0);

    // Rides on from the second placement, so that the reset below has movement and contacts to
    // throw away again.
    Play(1500, 1000);
    UI::SetModeForPlayer(UI::ModeCamera, 0, 0);
    InputSample hold = Sample(2600, 20);
    hold.state.button[ButtonSpace] = 1;
    // PreUpdate is called by itself, since the physics of a whole tick would move the boarder
    // before the checks.
    boarder->PreUpdate(hold);
    ExpectFreshBody(*boarder);
    // This is where the first ride began, not the later placement at x = -20: Place doesn't
    // replace the remembered start.
    ExpectSameVector(boarder->GetLocation(), start, "the remembered start");
    ExpectSameVector(boarder->velocity, ZeroVector, "at rest");
    for (const Snowboarder::Checkpoint& c : boarder->checkpoints) EXPECT_EQ(c.time, 0);
}

TEST_F(SnowboarderTest, ACollisionCrashesOnlyAboveTenAndOnlyInPlayAndTheQueryFollowsTwoSecondsLater) {
    // The limit itself doesn't crash, just over it does, and the same blow during the countdown is
    // ignored.
    const struct {
        int mode;
        float change;
        bool crashes;
    } cases[] = {{UI::ModePlaying, 10.0f, false}, {UI::ModePlaying, 10.01f, true}, {UI::ModeCountdown, 10.01f, false}};
    for (const auto& c : cases) {
        Snowboarder* boarder = NewBoarder(0, c.mode);
        PlaceAt(*boarder, {0, GroundHeight + 1, 0});
        // {0.6, 0, 0.8} has length 1, so the vector's length is the case's change: 10.01 gives
        // {6.006, 0, 8.008}. No single component reaches ten, so it is the length that decides.
        boarder->OnCollision(Sample(100, 16), ZeroVector, XAxis, vec3{0.6f, 0, 0.8f} * c.change);
        EXPECT_EQ(boarder->crashed, c.crashes) << c.change << " in mode " << c.mode;
        EXPECT_EQ(UI::GetModeForPlayer(0), c.crashes ? UI::ModeShowCrash : c.mode) << c.change;
        if (c.crashes) {
            EXPECT_EQ(boarder->crashTimer, 2000);
            // 99 ticks of 20 ms leave 20 of the 2000 on the timer, so the query must come with the
            // very next tick.
            const int end = Play(100, 1980);
            EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeShowCrash) << "at " << end;
            Play(end, 20);
            EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeCrashQuery);
            EXPECT_EQ(boarder->crashTimer, 0);
        }
        // Boarder and mode are both put back, so that a crash in one case can't show in the next.
        Model::Clear();
        UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
    }
}

TEST_F(SnowboarderTest, TheCameraKeySwitchesTheCameraOnceATickHoweverManyBoardersSeeIt) {
    // Two boarders are the telling case: if each switched the camera, the second would undo the
    // first and the mode would end at 0. With one or three it would come out right either way.
    for (int boarders : {1, 2, 3}) {
        for (int p = 0; p < boarders; ++p) PlaceAt(*NewBoarder(p), {10.0f * p, GroundHeight + 1, 0});
        Game::SetPlayerCameraMode(0);
        Input::SetButton(ButtonSpace, 1, true);
        Tick(Sample(100, 20));
        EXPECT_EQ(Game::GetPlayerCameraMode(), 1) << boarders << " boarders";
        Input::SetButton(ButtonSpace, 0, false);
        Tick(Sample(120, 20));
        EXPECT_EQ(Game::GetPlayerCameraMode(), 1) << "no press, no switch";
        Input::SetButton(ButtonSpace, 1, true);
        Tick(Sample(140, 20));
        EXPECT_EQ(Game::GetPlayerCameraMode(), 0) << "the next press switches back";
        Input::SetButton(ButtonSpace, 0, false);
        Model::Clear();
    }
    // The loop leaves the camera mode at 0, so a switch made in the menu would show as 1.
    PlaceAt(*NewBoarder(0, UI::ModeMainMenu), {0, GroundHeight + 1, 0});
    Input::SetButton(ButtonSpace, 1, true);
    Tick(Sample(200, 20));
    EXPECT_EQ(Game::GetPlayerCameraMode(), 0) << "not in the menus";
    Input::SetButton(ButtonSpace, 0, false);
    // Input is shared between tests; a press still queued from the menu case must not reach the
    // next one.
    Input::FlushEvents();
}

TEST_F(SnowboarderTest, ASuspendedBoarderStandsStillAndItsDragFallsSilent) {
    Snowboarder* boarder = NewBoarder();
    PlaceAt(*boarder, {0, GroundHeight + 5, 0});
    boarder->dragLevel = 0.6f;
    boarder->Suspend(false);
    EXPECT_EQ(boarder->dragLevel, 0.0f);
    // 25 ticks of 20 ms reach 500, enough for a checkpoint in play. The index staying at 0 shows
    // that the checkpoint clock stands still as well.
    Play(0, 500);
    ExpectSameVector(boarder->GetLocation(), {0, GroundHeight + 5, 0}, "frozen");
    EXPECT_EQ(boarder->checkpointIndex, 0);
    boarder->Suspend(true);
    Play(500, 100);
    EXPECT_LT(boarder->GetLocation().y, GroundHeight + 5);
}

TEST_F(SnowboarderTest, ThePhysicsReadsItsSettingsOnceATickAndWritesTheBuoyancyAfterIt) {
    Snowboarder* boarder = NewBoarder();
    PlaceAt(*boarder, {0, GroundHeight + 0.6f, 0});
    std::vector<InputSample> steps;
    boarder->controller = std::make_unique<Boarder::CompositeController>();  // the recorder alone
    boarder->controller->Add(std::make_unique<BoarderTest::SampleRecorder>(&steps));
    InputSample sample = Sample(100, 20);
    sample.state.steer = 0.5f;
    // The tick is run in its three parts so that settings can be changed between them. PreUpdate
    // takes the settings in, Integrate runs the sub-steps with what was taken, four for 20 ms, and
    // PostUpdate writes the buoyancy out.
    boarder->PreUpdate(sample);
    Config::SetInt("DebugSteer", 1);  // too late for this tick
    // A marker the boarder's own submersion shouldn't equal, so that a write by Integrate would be
    // noticed.
    Config::SetFloat("Bouyancy", -1.0f);
    boarder->Integrate(sample);
    EXPECT_EQ(Steering(steps), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Config::GetFloat("Bouyancy"), -1.0f) << "not written by the sub-steps";
    boarder->PostUpdate(sample);
    EXPECT_EQ(Config::GetFloat("Bouyancy"), boarder->submersion);
    steps.clear();
    Tick(Sample(120, 20));
    EXPECT_EQ(Steering(steps), (std::vector<float>{0, 0, 0, 0})) << "the next tick's: debug steering";
}

TEST_F(SnowboarderTest, ItsMovesCrossTheRegionsEdgesWhileCountingDownAndPlayingOnly) {
    // A line across the boarder's way at x = 5, its function counting what crosses it.
    Utility::FilePtr file(tmpfile());
    const char* counter = "return function(object) if type(object) == 'userdata' then crossings = crossings + 1 end end";
    ASSERT_TRUE(Regions::Write(file.get(), {{{{5, -50}, {5, 50}}, false, counter}}));
    // Writing left the position at the end of the file; the load reads from the start.
    rewind(file.get());
    Regions::Load(file.get(), "Test.qvt");
    const struct {
        int mode;
        int crossings;
    } cases[] = {{UI::ModeCountdown, 1}, {UI::ModePlaying, 1}, {UI::ModeResume, 0}, {UI::ModeShowCrash, 0}};
    for (const auto& c : cases) {
        // The counter is a Lua global that outlives the boarder, so each case sets it back to
        // zero.
        ASSERT_TRUE(Lua::DoString("crossings = 0"));
        Snowboarder* boarder = NewBoarder(0, c.mode);
        PlaceAt(*boarder, {0, GroundHeight + 50, 0});  // in the air all the way
        // 20 units a second for 0.48 seconds is about 9.6 units, well past the line at 5. The
        // assertion on x makes sure of it, so a count of 0 means that the trigger was held back,
        // not that the line wasn't reached.
        boarder->velocity = {20, 0, 0};
        Play(0, 480, 16);
        ASSERT_GT(boarder->GetLocation().x, 5.0f);
        Lua::StackBlock block;
        Lua::PushGlobal("crossings");
        EXPECT_EQ(Lua::ToNumber(-1), c.crossings) << "in mode " << c.mode;
        Model::Clear();
    }
    // The regions are global and would go on triggering for boarders of later tests.
    Regions::Clear();
}

}  // namespace
