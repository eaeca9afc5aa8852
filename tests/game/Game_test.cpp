// The game's registries: per-mountain function lists with their limits, run starters in run-index
// order and end triggers; the current run with its armed triggers, starts and texts, the boarder,
// the player camera's re-aim and the game-state record.
#include "game/Game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModeTestSupport.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "game/Recording.h"
#include "game/Score.h"
#include "game/UserCamera.h"
#include "world/Dynamic.h"
#include "world/RunEndTrigger.h"
#include "world/RunStarter.h"
#include "world/UserType.h"

namespace {

// Shared by the Record functions and the tests that compare it. It outlives a single test, so the
// fixture empties it in SetUp.
std::vector<int> calls;
// The registries take plain function pointers without an argument, so the number is a template
// parameter: Record<1> and Record<2> are two separate functions that can be told apart in calls.
template <int N>
void Record() {
    calls.push_back(N);
}

// Game keeps its lists and runs in static state. Clearing before a test removes what was
// registered earlier, and clearing after it keeps this test's functions and pointers from reaching
// the next one.
class GameRegistries : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetFunctionLists();
        Game::ClearRuns();
        calls.clear();
    }
    void TearDown() override {
        Game::ResetFunctionLists();
        Game::ClearRuns();
    }
};

// Stand-ins: the registries only keep the pointers.
RunStarter* Starter(int n) { return reinterpret_cast<RunStarter*>(static_cast<uintptr_t>(0x1000 + 16 * n)); }
RunEndTrigger* Trigger(int n) { return reinterpret_cast<RunEndTrigger*>(static_cast<uintptr_t>(0x2000 + 16 * n)); }

// Takes a plain function pointer, so a lambda passed here can't capture. An action that throws
// nothing gives "", which matches none of the expected messages, and an exception other than Error
// passes through and fails the test.
std::string MessageOf(void (*action)()) {
    try {
        action();
    } catch (const Error& error) {
        return error.Message();
    }
    return "";
}

TEST_F(GameRegistries, EachListRunsInRegistrationOrder) {
    Game::RegisterInitFunction(Record<1>);
    Game::RegisterInitFunction(Record<2>);
    Game::RegisterPostLoadFunction(Record<3>);
    Game::RegisterClearFunction(Record<4>);
    Game::RunInitFunctions();
    Game::RunPostLoadFunctions();
    Game::RunClearFunctions();
    // One vector covers all three lists: 1 before 2 shows the order within the init list, and 3
    // and 4 coming once each show that a Run call leaves the other lists alone.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GameRegistries, AHundredAndFirstFunctionIsRecordedAndReportedByTheCheck) {
    struct Case {
        void (*registerFunction)(Game::Function);
        const char* message;
    };
    const Case cases[] = {
        {Game::RegisterInitFunction, "InitFunctionCount exceeded."},
        {Game::RegisterClearFunction, "ClearFunctionCount exceeded."},
        {Game::RegisterPostLoadFunction, "PostLoadFunctionCount exceeded."},
    };
    for (const Case& c : cases) {
        // CheckFunctionLists takes no argument and looks at all three lists, so without this reset
        // the list overfilled by the previous case would make the check below throw.
        Game::ResetFunctionLists();
        for (int i = 0; i < Game::MaxFunctions; ++i) c.registerFunction(Record<0>);
        EXPECT_NO_THROW(Game::CheckFunctionLists()) << c.message << ": a hundred fit";
        c.registerFunction(Record<1>);  // as a static initialiser would: no throw before main
        EXPECT_EQ(MessageOf(Game::CheckFunctionLists), c.message);
    }
}

TEST_F(GameRegistries, StartersSortByRunIndexAndTheirPlaceIsTheRunNumber) {
    Game::RegisterRunStarter(Starter(5), 5);
    Game::RegisterRunStarter(Starter(2), 2);
    Game::RegisterRunStarter(Starter(9), 9);
    Game::RegisterRunStarter(Starter(52), 5);  // an equal index keeps registration order
    ASSERT_EQ(Game::GetRunCount(), 4);
    // Registered as 5, 2, 9, 5 and sorted to 2, 5, 5, 9. The run number is the position here, so
    // registering a lower index later shifts the numbers of the runs after it.
    const int indices[] = {2, 5, 5, 9};
    RunStarter* const starters[] = {Starter(2), Starter(5), Starter(52), Starter(9)};
    for (int run = 0; run < 4; ++run) {
        EXPECT_EQ(Game::GetRunIndex(run), indices[run]) << run;
        EXPECT_EQ(Game::GetRunStarter(run), starters[run]) << run;
    }
    // Four runs make 0 to 3 valid. Outside them the getters don't throw: the starter is null and
    // the index -1.
    EXPECT_EQ(Game::GetRunStarter(4), nullptr);
    EXPECT_EQ(Game::GetRunIndex(-1), -1);
}

TEST_F(GameRegistries, RunLimitsAndBadIndicesThrow) {
    // The refused starter must not take a place, or the loop below would go over the limit on its
    // last pass and throw outside MessageOf.
    EXPECT_EQ(MessageOf([] { Game::RegisterRunStarter(Starter(0), -1); }), "RegisterRunStarter(): invalid run index -1");
    for (int i = 0; i < Game::MaxRuns; ++i) Game::RegisterRunStarter(Starter(i), i);
    EXPECT_EQ(MessageOf([] { Game::RegisterRunStarter(Starter(21), 21); }), "RegisterRunStarter(): MAX_RUNS (20) exceeded.");
    // The run indices cycle through -1, 0 and 1, so trigger 4 gets 4 % 3 - 1 = 0. Unlike a
    // starter, a trigger may have index -1, which stands for the heli-drop.
    for (int i = 0; i < Game::MaxEndTriggers; ++i) Game::RegisterRunEndTrigger(Trigger(i), i % 3 - 1);
    EXPECT_EQ(MessageOf([] { Game::RegisterRunEndTrigger(Trigger(51), 0); }), "MAX_END_TRIGGERS exceeded");
    // The trigger that was refused is not counted, so the list is still exactly full.
    EXPECT_EQ(Game::GetEndTriggerCount(), Game::MaxEndTriggers);
    EXPECT_EQ(Game::GetEndTrigger(4), Trigger(4));
    EXPECT_EQ(Game::GetEndTriggerRunIndex(4), 0);

    Game::ClearRuns();
    EXPECT_EQ(Game::GetRunCount(), 0);
    EXPECT_EQ(Game::GetEndTriggerCount(), 0);
}

// A start that notes the boarders it starts.
class TestStarter : public RunStarter {
public:
    // Keeps the text pointers without copying, so they must outlive the starter; the tests pass
    // literals. The height becomes the y of the start, from which the vertical drop is worked out.
    TestStarter(float height, const char* name, const char* description, int parTime)
        : name(name), description(description), parTime(parTime) {
        SetLocation(vec3{0.0f, height, 0.0f});
    }
    // Only notes the boarder and doesn't place it, so a boarder's placed list stays empty unless
    // Game itself places it.
    void Start(MObject& boarder) override { started.push_back(&boarder); }
    const char* GetName() const override { return name; }
    const char* GetDescription() const override { return description; }
    int GetParTime() const override { return parTime; }
    void LoadTexts(int) override {}

    const char* name;
    // May be null, in which case Game::GetRunDescription gives its own default text.
    const char* description;
    int parTime;
    std::vector<MObject*> started;
};

class TestTrigger : public RunEndTrigger {
public:
    // The height is the y of the finish line, the lower end of a run's vertical drop.
    explicit TestTrigger(float height = 0.0f) { SetLocation(vec3{0.0f, height, 0.0f}); }
    void Update(const InputSample&) override {}
    void SetArmed(bool value) override { armed = value; }
    bool armed = true;  // so a trigger the registry never told stands out
};

// A boarder that notes where it is placed.
class PlacedBoarder : public MDynamic {
public:
    void Integrate(const InputSample&) override {}
    void Place(const vec3& location, const vec3& direction, const vec3& velocity) override {
        placed = {location, direction, velocity};
    }
    // Holds location, direction and velocity of the latest Place call, in that order. Each call
    // replaces the three, and an empty list means the boarder was not placed.
    std::vector<vec3> placed;
};

// The boarder's game-rules face, noting each Suspend.
class SuspendableBoarder : public PlacedBoarder, public UserType {
public:
    void Suspend(bool run) override { suspends.push_back(run); }
    int GetCheckpointTime() override { return 0; }
    int RestoreCheckpoint() override { return 0; }
    void SetCheckpointTimes(int) override {}
    std::vector<bool> suspends;
};

// Runs with indices 5, 2 and 9 (so runs 0, 1 and 2 have indices 2, 5 and 9) and triggers of
// indices 5, 2, -1 and 5.
class GameRuns : public GameRegistries {
protected:
    void SetUp() override {
        // The base must come first, because its ClearRuns would drop the starters and triggers
        // registered below.
        GameRegistries::SetUp();
        Game::RegisterRunStarter(&fifth, 5);
        Game::RegisterRunStarter(&second, 2);
        Game::RegisterRunStarter(&ninth, 9);
        const int indices[] = {5, 2, -1, 5};
        for (int i = 0; i < 4; ++i) Game::RegisterRunEndTrigger(&triggers[i], indices[i]);
    }
    void TearDown() override {
        // The heli-drop start is static in Game, so it is set to fixed values here to keep one
        // test's start from carrying over to the next.
        Game::SetHeliDropStart(ZeroVector, XAxis, ZeroVector);
        GameRegistries::TearDown();
    }

    // In the order of the triggers array, so the places of the result stand for the indices 5, 2,
    // -1 and 5.
    std::vector<bool> Armed() const {
        std::vector<bool> armed;
        for (const TestTrigger& trigger : triggers) armed.push_back(trigger.armed);
        return armed;
    }

    TestStarter second{300.0f, "Second", "The second run", 90000};
    TestStarter fifth{500.0f, "Fifth", nullptr, 60000};
    TestStarter ninth{900.0f, "Ninth", "The ninth run", 120000};
    TestTrigger triggers[4] = {TestTrigger(100.0f), TestTrigger(400.0f), TestTrigger(0.0f), TestTrigger(80.0f)};
};

TEST_F(GameRuns, TheCurrentRunArmsExactlyTheTriggersOfItsIndex) {
    Game::SetCurrentRun(1);
    EXPECT_EQ(Game::GetCurrentRun(), 1);
    EXPECT_EQ(Game::GetPlayingRun(), 1);
    EXPECT_EQ(Armed(), (std::vector<bool>{true, false, false, true})) << "run 1 has index 5";
    Game::SetCurrentRun(-1);
    EXPECT_EQ(Armed(), (std::vector<bool>{false, false, true, false})) << "the heli-drop arms index -1 only";
    // SetCurrentRun also sets the playing run. Making the two differ first shows that the refused
    // calls below touch neither; with three runs, -1 to 2 is the valid range.
    Game::SetPlayingRun(2);
    Game::SetCurrentRun(3);
    Game::SetCurrentRun(-2);
    EXPECT_EQ(Game::GetCurrentRun(), -1) << "runs out of range change nothing";
    EXPECT_EQ(Game::GetPlayingRun(), 2);
    EXPECT_EQ(Armed(), (std::vector<bool>{false, false, true, false}));
}

TEST_F(GameRuns, StartingARunArmsTheCurrentOneAndPlacesTheBoarderAtItsStart) {
    PlacedBoarder boarder;
    Game::SetCurrentRun(1);
    // Puts the playing run and the triggers out of step with current run 1, so that the values
    // checked after StartRun can only come from that call.
    Game::SetPlayingRun(0);
    for (TestTrigger& trigger : triggers) trigger.armed = false;
    Game::StartRun(2);
    EXPECT_EQ(Armed(), (std::vector<bool>{true, false, false, true})) << "without a boarder the current run is still armed";
    EXPECT_EQ(Game::GetPlayingRun(), 1);
    EXPECT_TRUE(ninth.started.empty());

    Game::SetBoarder(&boarder);
    EXPECT_EQ(Game::GetBoarder(), &boarder);
    Game::StartRun(2);
    EXPECT_EQ(ninth.started, (std::vector<MObject*>{&boarder})) << "run 2's start, while run 1 is current";
    EXPECT_TRUE(fifth.started.empty());
    Game::StartRun(3);
    EXPECT_TRUE(boarder.placed.empty()) << "no run 3";

    // The three z values differ (3, 1 and 2), so checking z alone shows that location, direction
    // and velocity arrive in the right order.
    Game::SetHeliDropStart(vec3{1, 2, 3}, vec3{0, 0, 1}, vec3{0, 1, 2});
    // Run -1 has no starter: Game places the boarder itself, with the stored heli-drop start.
    Game::StartRun(-1);
    ASSERT_EQ(boarder.placed.size(), 3u);
    EXPECT_EQ(boarder.placed[0].z, 3.0f);
    EXPECT_EQ(boarder.placed[1].z, 1.0f);
    EXPECT_EQ(boarder.placed[2].z, 2.0f);

    Game::ClearRuns();
    EXPECT_EQ(Game::GetBoarder(), nullptr);
    EXPECT_EQ(Game::GetCurrentRun(), 0);
    EXPECT_EQ(Game::GetPlayingRun(), 0);
}

TEST_F(GameRuns, RunTextsAndTimesWithTheirDefaults) {
    struct Case {
        int run;
        const char* name;
        const char* description;
        int parTime;
        float drop;
    };
    // The drop is the start's height less the finish line's and may be negative: run 0 gives 300 -
    // 400 = -100. Run 1 gives 500 - 100 = 400, not the 420 of its lower line. The heli-drop stays
    // at 0 although a trigger has index -1.
    const Case cases[] = {
        {-1, "heli-drop", "You're on your own.  Good luck...", 0, 0.0f},
        {0, "Second", "The second run", 90000, 300.0f - 400.0f},
        {1, "Fifth", "-- no info --", 60000, 400.0f},  // two finish lines at 100 and 80 under 500
        {2, "Ninth", "The ninth run", 120000, 0.0f},   // no finish line
        {3, "---", "-- no info --", 0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Game::GetRunName(c.run), c.name) << c.run;
        EXPECT_STREQ(Game::GetRunDescription(c.run), c.description) << c.run;
        EXPECT_EQ(Game::GetRunParTime(c.run), c.parTime) << c.run;
        EXPECT_EQ(Game::GetRunVerticalDrop(c.run), c.drop) << c.run;
    }
}

TEST_F(GameRuns, TheRunTimerCountsTicksOnlyWhileItRuns) {
    InputSample sample{};
    sample.step = 20;
    // SetUp's ClearRuns has left the timer stopped, so the first update adds nothing to 1000; the
    // two after the timer starts add 20 each.
    Game::SetRunTime(1000);
    Game::Update(sample);
    EXPECT_EQ(Game::GetRunTime(), 1000);
    Game::SetRunTimerRunning(true);
    Game::Update(sample);
    Game::Update(sample);
    EXPECT_EQ(Game::GetRunTime(), 1040);
    Game::ClearRuns();
    EXPECT_EQ(Game::GetRunTime(), 0);
    EXPECT_FALSE(Game::IsRunTimerRunning());
}

TEST_F(GameRuns, SuspendingReachesTheBoarderThroughItsUserType) {
    Game::SuspendBoarder(false);  // no boarder: nothing
    PlacedBoarder plain;
    Game::SetBoarder(&plain);
    Game::SuspendBoarder(false);  // no UserType: nothing
    SuspendableBoarder boarder;
    Game::SetBoarder(&boarder);
    Game::SuspendBoarder(false);
    Game::SuspendBoarder(true);
    EXPECT_EQ(boarder.suspends, (std::vector<bool>{false, true}));
}

TEST_F(GameRuns, ThePlayerCameraIsAimedAgainOnlyInTheRidingModes) {
    ModeTest::Modes modes({});
    Lua::Open();
    PlacedBoarder boarder;
    Game::SetBoarder(&boarder);
    const int riding[] = {10, 11, 12, 13, 16};
    for (int mode = 0; mode < UI::ModeCount; ++mode) {
        UI::SetModeForPlayer(mode, 0, 0);
        UserCamera::SetTarget(nullptr);
        // 7 is neither of the view modes set below (0 and 2), and the target is null, so in each
        // mode a change shows that SetPlayerCameraMode aimed the camera. Both are reset on every
        // pass, or the previous mode's result would remain.
        UserCamera::SetViewMode(7);
        Game::SetPlayerCameraMode(1);
        bool aimed = std::find(std::begin(riding), std::end(riding), mode) != std::end(riding);
        EXPECT_EQ(UserCamera::GetTarget(), aimed ? &boarder : nullptr) << mode;
        EXPECT_EQ(UserCamera::GetViewMode(), aimed ? 2 : 7) << mode;
    }
    UI::SetModeForPlayer(12, 0, 0);
    Game::SetPlayerCameraMode(0);
    EXPECT_EQ(UserCamera::GetViewMode(), 0) << "the chase camera";
    EXPECT_EQ(UserCamera::GetMode(), 1);
    Game::SetPlayerCameraMode(2);
    EXPECT_EQ(Game::GetPlayerCameraMode(), 0) << "only 0 and 1 are stored";
    // The target is this test's local boarder, so the camera must let go of it before the test
    // returns.
    UserCamera::SetTarget(nullptr);
    Lua::Close();
}

TEST(GameStateRecord, PlaybackReadsWhatTheRecorderWroteAndRunsOnBetweenTwo) {
    uint8_t first[Game::GameStateRecordBytes], second[Game::GameStateRecordBytes];
    Game::WriteGameState(first, Game::GameState{12345, 3, -250});
    Game::WriteGameState(second, Game::GameState{13345, 2, 400});
    // 12345 ms is stored as 1234, the bytes 0xD2 and 0x04, so the last 5 ms are lost and 12340 is
    // read back.
    EXPECT_EQ(first[0] | first[1] << 8, 1234) << "run time in 10 ms, little-endian";
    // Passing one record as both ends with fraction 0 reads that record alone.
    Game::GameState read = Game::ReadGameState(first, first, 0.0f);
    EXPECT_EQ(read.runTime, 12340);
    EXPECT_EQ(read.rewinds, 3);
    EXPECT_EQ(read.score, -250) << "the score is signed";
    // Only the run time is blended: 1234 + 0.25 * 100 = 1259, which is 12590 ms.
    read = Game::ReadGameState(first, second, 0.25f);
    EXPECT_EQ(read.runTime, 12590) << "a quarter of the way from 1234 to 1334";
    EXPECT_EQ(read.score, -250) << "score and rewinds are the earlier record's";
    Game::WriteGameState(first, Game::GameState{0, -1, 0});
    EXPECT_EQ(Game::ReadGameState(first, first, 0.0f).rewinds, -1);
}

TEST(GameStateRecord, TheUpdateRecordsOnStampsAndPlaybackSetsTimeAndScoreFromTheRecords) {
    ModeTest::Modes modes({});
    Lua::Open();
    Config::SetInt("RewindsAllowed", 2);
    Recording::Clear();
    Recording::SelectSlot(1);
    Game::ClearRuns();
    Game::SetRunTimerRunning(true);
    Game::SetScore(40000);
    InputSample sample{};
    sample.step = 20;
    sample.time = 1000;
    Recording::SetMode(Recording::ModeRecording, sample.time);
    for (int tick = 0; tick < 50; ++tick) {
        // Game::Update adds the step to the run time before it writes, and comes before
        // Recording::Update in each tick, so the record at stamp 460 holds 480.
        Game::Update(sample);  // the records of the stamp written by the recorder before it
        sample.time += sample.step;
        Recording::Update(sample.time);
    }
    Recording::SetMode(Recording::ModeStopped, sample.time);
    int records = 0;
    // A record is a length byte, a kind byte and then that many bytes of data, so the next one
    // starts at length + 2.
    for (int p = 0; p < Recording::GetLength(); p += Recording::GetData()[p] + 2)
        records += Recording::GetData()[p + 1] == Game::GameStateRecordKind ? 1 : 0;
    // The stamps come in pairs, 20 and 60 past each hundred: ten pairs and the one at 0 make 21.
    EXPECT_EQ(records, 21) << "one after each stamp (0, 20, 60, 120, 160, ... 960) of a second of 20 ms ticks";
    // The timer is stopped and the score and rewinds are zeroed, so the values checked after
    // playback must come from the records.
    Game::SetRunTimerRunning(false);
    Game::SetScore(0);
    Config::SetInt("RewindsAllowed", 0);
    ModeTest::Modes::Put({UI::ModePlayback, 0, 0, 0});
    Recording::SetMode(Recording::ModeOff, 0);
    Recording::SetMode(Recording::ModePlaying, 0);
    Recording::AdvancePlayback(500);
    Game::Update(sample);
    EXPECT_EQ(Game::GetScore(), 32767) << "40000 held at the top of its 16 bits, not played back negative";
    // 500 is two thirds of the way from 460 to 520, and 480 + 60 * 2 / 3 = 520.
    EXPECT_EQ(Game::GetRunTime(), 520)
        << "between the records of 460 and 520, which hold the run time after their tick's step (480, 540)";
    EXPECT_EQ(Config::GetInt("RewindsAllowed"), 2) << "and in playback the rewinds left";
    // The recording, slot, run and score are static and outlast the test, so they are put back for
    // the tests after it.
    Recording::Clear();
    Recording::SelectSlot(0);
    Game::ClearRuns();
    Game::SetScore(0);
    Lua::Close();
}

TEST(GameStateRecord, TimeAndScoreStopAtTheEndsOfTheir16BitsInsteadOfWrapping) {
    struct Case {
        Game::GameState written;
        int runTime, score;  // read back
    };
    // The run time is an unsigned count of 10 ms, so it ends at 65535 * 10 = 655350; 700000 would
    // otherwise wrap to 44640. The score is signed, and 40000 would come back as -25536. A
    // negative run time is held at 0.
    const Case cases[] = {
        {{655350, 3, 32767}, 655350, 32767},
        {{700000, 3, 40000}, 655350, 32767},
        {{5000, 3, -40000}, 5000, -32768},
        {{-30, 3, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t record[Game::GameStateRecordBytes];
        Game::WriteGameState(record, c.written);
        const Game::GameState read = Game::ReadGameState(record, record, 0.0f);
        EXPECT_EQ(read.runTime, c.runTime) << c.written.runTime;
        EXPECT_EQ(read.score, c.score) << c.written.score;
    }
}

}  // namespace
