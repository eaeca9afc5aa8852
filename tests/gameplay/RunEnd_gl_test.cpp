// The end of a run played on Brenvale: a ride without input down the first run to its finish,
// the score sheet's tally into the profile and the local high scores; a crash, its menu two
// seconds later and a rewind through the recording to the boarder's oldest checkpoint, at most
// 12 s of it three times as fast; a ride with a crash, a rewind and a finish recorded without a
// join and played back; the pause menu's restart and
// exit; a player without a profile; the tally's sums and its skips, the grey rewind item and the
// last run's finish menu. Frames of the crash menu and the score sheet go to the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RunTestSupport.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/LocalHighScores.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/RunFinish.h"
#include "game/Score.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "support/RunFixture.h"
#include "terrain/Terrain.h"
#include "support/TestEnvironment.h"
#include "tools/lib/RideHarness.h"
#include "world/RunEndTrigger.h"
#include "world/Snowboarder.h"

namespace {

using RunTest::ActorText;
using RunTest::MenuOf;

constexpr int LongestRideMs = 30000;  // the guided course, left to itself
constexpr int LongestTallyMs = 900000;  // 10 points a 25 ms for each 0.2 s off par

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Mode() { return UI::GetModeForPlayer(0); }

class RunEnd : public TestWindow::RunFixture {
protected:
    // Player 0 riding the run (0 by default), through its fly-over and countdown, with the profile
    // named (none for an empty name).
    void Ride(const char* profile = "Ada", int run = 0) {
        if (profile[0] != '\0') SelectProfile(profile);
        Game::SetCurrentRun(run);
        UI::SetMode(UI::ModeRunFlyover, Now());
        Tick();
        Press(ButtonReturn);
        ASSERT_TRUE(TickUntilMode(UI::ModePlaying, 4000));
        ASSERT_NE(Boarder(), nullptr);
    }
    // The boarder put 5 units before a finish line of the current run, moving toward it.
    static void PutBeforeTheFinish() {
        for (int i = 0; i < Game::GetEndTriggerCount(); ++i) {
            if (Game::GetEndTriggerRunIndex(i) != Game::GetRunIndex(Game::GetCurrentRun())) continue;
            const vec3 line = Game::GetEndTrigger(i)->GetLocation();
            Boarder()->Place(line - vec3{5.0f, 0.0f, 0.0f}, XAxis, XAxis * 4.0f);
            return;
        }
        FAIL() << "the run has no finish line";
    }
    // The boarder turned upside down 3 units above the snow, its checkpoints kept, until it has
    // fallen onto its head.
    static void CrashOnItsHead() {
        Snowboarder& boarder = *Boarder();
        vec3 along = boarder.matrix.R.X;
        along.y = 0.0f;
        vec3::Normalize(along);
        boarder.matrix.R = matrix33::FromTwoColumns(along, -YAxis);
        const vec3 at = boarder.GetLocation();
        boarder.SetLocation({at.x, Terrain::GetHeight(at.x, at.z) + 3.0f, at.z});
        boarder.velocity = ZeroVector;
        ASSERT_TRUE(TickUntilMode(UI::ModeShowCrash, 3000));
    }
    // From the finish through the score sheet to the finish menu; the sheet's frame written.
    static void ThroughTheScoreSheet(const char* frame = nullptr) {
        ASSERT_TRUE(TickUntilMode(UI::ModeFinishTotal, 3000));
        if (frame != nullptr) {
            ASSERT_TRUE(TickUntil([] { return RunFinish::GetFinishStage() == 3; }, 10000));
            TickFor(500);
            SaveFrame(frame);
        }
        ASSERT_TRUE(TickUntil([] { return RunFinish::GetFinishStage() == 7; }, LongestTallyMs));
        Press(ButtonReturn);
        ASSERT_EQ(Mode(), UI::ModeFinishQuery);
    }
    // The score sheet opened on the current run with the run time and rewinds left; its tally
    // counted to the end; the score it came to.
    static int Tally(int runTime, int rewinds) {
        Game::SetRunTime(runTime);
        Config::SetInt("RewindsAllowed", rewinds);
        Game::SetScore(0);
        UI::SetModeForPlayer(UI::ModeFinishTotal, Now(), 0);
        EXPECT_TRUE(TickUntil([] { return RunFinish::GetFinishStage() == 7; }, 60000));
        return Game::GetScore();
    }
};

TEST_F(RunEnd, GuidedWithoutAKeyTheBoarderRidesTheFirstRunToItsFinishAndTheScoreIsKept) {
    ASSERT_NO_FATAL_FAILURE(Ride());
    ASSERT_TRUE(TickUntil([] { return Mode() != UI::ModePlaying; }, LongestRideMs)) << "still riding";
    ASSERT_EQ(Mode(), UI::ModeShowFinish) << RideHarness::Describe(*Boarder(), Now());
    const int runTime = Game::GetRunTime();
    EXPECT_FALSE(Game::IsRunTimerRunning());
    EXPECT_EQ(Game::GetPlayer()->GetLastRun("Brenvale"), 0) << "the run is completed";
    ASSERT_NO_FATAL_FAILURE(ThroughTheScoreSheet("runflow_score_sheet.ppm"));
    EXPECT_EQ(Game::GetRunTime(), runTime);
    EXPECT_EQ(MenuOf(), "Restart Run*|Next Run*|Exit*");
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 1);
    const int score = Game::GetScore();
    EXPECT_EQ(Config::GetInt("RewindsAllowed"), 0) << "each rewind left went into the score";
    EXPECT_EQ(Game::GetPlayer()->GetHighScore(0), score);
    EXPECT_EQ(LocalHighScores::GetValue(0, LocalHighScores::Kind), score);
    EXPECT_STREQ(LocalHighScores::GetName(0, LocalHighScores::Kind), "Ada");
    EXPECT_EQ(ReadFile(File("PlayerData/Brenvale.local-hs.txt")), "1 1 " + std::to_string(score) + "\nAda\n---\n\n");
    Game::SavePlayers();
    Player* reread = Player::Create("Ada");
    EXPECT_EQ(reread->GetLastRun("Brenvale"), 0);
    EXPECT_EQ(reread->GetHighScore(0), score);
    delete reread;
}

TEST_F(RunEnd, ACrashAsksTwoSecondsLaterAndARewindGoesBackToTheOldestCheckpointToRideOn) {
    ASSERT_NO_FATAL_FAILURE(Ride());
    TickFor(7000);  // every checkpoint taken on the ride
    ASSERT_EQ(Mode(), UI::ModePlaying);
    Snowboarder& boarder = *Boarder();
    ASSERT_NO_FATAL_FAILURE(CrashOnItsHead());
    const int crashedAt = Now();
    const Snowboarder::Checkpoint oldest = boarder.checkpoints[boarder.checkpointIndex];
    ASSERT_GT(oldest.time, 0) << "a checkpoint of the ride";
    EXPECT_FALSE(Game::IsRunTimerRunning());
    ASSERT_TRUE(TickUntilMode(UI::ModeCrashQuery, 3000));
    EXPECT_EQ(Now() - crashedAt, 2000);
    const int pausedAt = Now();
    const int recorded = Recording::GetPlaybackTime();
    EXPECT_GT(recorded, 7000) << "the ride and its crash recorded, the playback at their end";
    EXPECT_EQ(GameLoop::GetTimeScale(), 0.0f);
    EXPECT_EQ(MenuOf(), "Rewind & Try Again*|Restart Run*|Exit*");
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 0);
    SaveFrame("runflow_crash_menu.ppm");
    Press(ButtonReturn);
    EXPECT_EQ(Mode(), UI::ModeShowRewind);
    EXPECT_EQ(Config::GetInt("RewindsAllowed"), 2);
    const int rewound = std::min(pausedAt - oldest.time, recorded);
    const int rewindStart = Now();
    ASSERT_TRUE(TickUntilMode(UI::ModeResume, 5000));
    EXPECT_NEAR(Now() - rewindStart, rewound / 3, Step)
        << "the recording played back to the checkpoint, three times as fast";
    EXPECT_NEAR(Recording::GetPlaybackTime(), recorded - rewound, 3);
    EXPECT_EQ(GameLoop::GetTimeScale(), 0.0f);
    EXPECT_FALSE(boarder.crashed);
    EXPECT_FALSE(boarder.running);
    // Shown as recorded near the checkpoint until the go puts it back there again.
    EXPECT_NEAR(boarder.GetLocation().x, oldest.location.x, 0.5f);
    EXPECT_NEAR(boarder.GetLocation().z, oldest.location.z, 0.5f);
    EXPECT_EQ(Game::GetRunTime(), oldest.runTime);
    const int resumedAt = Now();
    ASSERT_TRUE(TickUntil([&] { return boarder.running; }, 2000));
    EXPECT_EQ(Now() - resumedAt, 1020) << "let go below a second left";
    EXPECT_EQ(boarder.checkpoints[0].time, Now()) << "the checkpoints' moment is now";
    ASSERT_TRUE(TickUntilMode(UI::ModePlaying, 2000));
    EXPECT_EQ(Now() - resumedAt, 2020);
    EXPECT_TRUE(Game::IsRunTimerRunning());
    EXPECT_EQ(GameLoop::GetTimeScale(), 1.0f);
}

TEST_F(RunEnd, ARewindGoesBackOverTheTimeSinceTheCheckpointAtMost12SecondsThreeTimesAsFast) {
    struct Case {
        int sinceCheckpoint;  // ms from the checkpoint to the crash menu
        int rewindMs;
        int rewound;  // ms of the recording
    };
    const Case cases[] = {{20000, 3999, 11997}, {2000, 666, 1998}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Ride("Ada", 1));  // a run long enough for 14 s of riding
        TickFor(14000);
        ASSERT_EQ(Mode(), UI::ModePlaying);
        ASSERT_NO_FATAL_FAILURE(CrashOnItsHead());
        ASSERT_TRUE(TickUntilMode(UI::ModeCrashQuery, 3000));
        for (Snowboarder::Checkpoint& checkpoint : Boarder()->checkpoints) checkpoint.time = Now() - c.sinceCheckpoint;
        const int recorded = Recording::GetPlaybackTime();
        ASSERT_GT(recorded, 14000);
        Press(ButtonReturn);
        ASSERT_EQ(Mode(), UI::ModeShowRewind);
        const int rewindStart = Now();
        ASSERT_TRUE(TickUntilMode(UI::ModeResume, 5000));
        EXPECT_EQ(Now() - rewindStart, (c.rewindMs + Step - 1) / Step * Step)
            << c.sinceCheckpoint << ": in ticks of 20 ms";
        EXPECT_EQ(recorded - Recording::GetPlaybackTime(), c.rewound) << c.sinceCheckpoint;
        UI::SetModeForPlayer(UI::ModeMainMenu, Now(), 0);
    }
}

TEST_F(RunEnd, ARideWithACrashARewindAndAFinishIsRecordedWithoutAJoinAndPlaysBackItsTimeAndScore) {
    ASSERT_NO_FATAL_FAILURE(Ride());
    TickFor(3000);
    ASSERT_NO_FATAL_FAILURE(CrashOnItsHead());
    ASSERT_TRUE(TickUntilMode(UI::ModeCrashQuery, 3000));
    Press(ButtonReturn);
    ASSERT_TRUE(TickUntilMode(UI::ModePlaying, 10000));
    Game::SetScore(40000);
    TickFor(1000);
    PutBeforeTheFinish();
    ASSERT_TRUE(TickUntilMode(UI::ModeShowFinish, 3000));
    ASSERT_NO_FATAL_FAILURE(ThroughTheScoreSheet());
    Press(ButtonEscape);
    ASSERT_EQ(Recording::GetSelectedSlot(), 1);
    ASSERT_TRUE(Recording::Save("ride"));
    EXPECT_EQ(Recording::GetRunIndex(), 0);
    EXPECT_STREQ(Recording::GetPlayerName(), "Ada");
    // Stamps every 20 to 60 ms of 20 ms ticks, also where the rewind and the finish joined on.
    const uint8_t* data = Recording::GetData();
    int last = -1, stamps = 0;
    for (int p = 0; p < Recording::GetLength(); p += data[p] + 2) {
        if (data[p + 1] != Recording::StampKind) continue;
        uint32_t time = 0;
        Utility::GetU32LE(&time, data, p + 2);
        if (last >= 0) {
            EXPECT_GT(static_cast<int>(time), last) << "no step back at " << time;
            EXPECT_LE(static_cast<int>(time) - last, 60) << "no gap at " << time;
        }
        last = static_cast<int>(time);
        ++stamps;
    }
    EXPECT_GT(stamps, 100);
    // Played back, the heads-up display's time and score come from the game-state records.
    Recording::SelectSlot(0);
    ASSERT_TRUE(Recording::Load("ride"));
    UI::SetModeForPlayer(UI::ModePlayback, Now(), 0);
    for (int move : {2000, 10000000}) {
        Recording::AdvancePlayback(move);
        if (Recording::IsPlaybackAtEnd()) Recording::AdvancePlayback(-100);  // the last stamp has no records
        Tick();
        const uint8_t *current = nullptr, *next = nullptr;
        float fraction = 0.0f;
        Recording::FindRecord(Game::GameStateRecordKind, &current, &next, &fraction);
        ASSERT_NE(current, nullptr) << move;
        const Game::GameState state = Game::ReadGameState(current, next, fraction);
        EXPECT_EQ(Game::GetRunTime(), state.runTime) << move;
        EXPECT_EQ(Game::GetScore(), state.score) << move;
    }
    EXPECT_GT(Game::GetRunTime(), 1000);
    EXPECT_EQ(Game::GetScore(), 32767) << "40000 held at the top of its 16 bits, not played back negative";
    UI::SetModeForPlayer(UI::ModeMainMenu, Now(), 0);
}

TEST_F(RunEnd, ThePauseMenuRestartsTheRunWithItsFlyoverOrExitsToTheMainMenu) {
    ASSERT_NO_FATAL_FAILURE(Ride());
    TickFor(1000);
    Press(ButtonEscape);
    ASSERT_EQ(Mode(), UI::ModeCrashQuery);
    EXPECT_FALSE(Boarder()->running);
    Press(ButtonDown);
    Press(ButtonReturn);
    EXPECT_EQ(Mode(), UI::ModeRunFlyover);
    Press(ButtonReturn);
    ASSERT_TRUE(TickUntilMode(UI::ModePlaying, 4000));
    EXPECT_EQ(Config::GetInt("RewindsAllowed"), 3);
    Press(ButtonEscape);
    Press(ButtonUp);
    Press(ButtonReturn);
    EXPECT_EQ(Mode(), UI::ModeMainMenu) << "Exit";
    UI::SetModeForPlayer(UI::ModeCrashQuery, Now(), 0);
    Press(ButtonEscape);
    EXPECT_EQ(Mode(), UI::ModeMainMenu) << "back";
}

TEST_F(RunEnd, APlayerWithoutAProfileRidesAndFinishesWithNothingKeptAndTheGameGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Ride(""));
    TickFor(1000);
    PutBeforeTheFinish();
    ASSERT_TRUE(TickUntilMode(UI::ModeShowFinish, 3000));
    ASSERT_TRUE(TickUntil([] { return RunFinish::GetFinishStage() == 4; }, 10000));
    Press(ButtonEscape);  // far under par: the tally would take minutes
    ASSERT_EQ(Mode(), UI::ModeFinishQuery);
    EXPECT_GT(Game::GetScore(), 0);
    EXPECT_EQ(LocalHighScores::GetValue(0, LocalHighScores::Kind), 0);
    EXPECT_FALSE(std::filesystem::exists(File("PlayerData"))) << "no file written";
    Press(ButtonReturn);
    EXPECT_EQ(Mode(), UI::ModeRunFlyover) << "Next Run";
    EXPECT_EQ(Game::GetCurrentRun(), 1);
}

TEST_F(RunEnd, TheTallyCountsTheDifferenceToParByFifthsOfASecondAndEachRewindLeft) {
    SelectProfile("Ada");
    Game::SetCurrentRun(0);
    const int par = Game::GetRunParTime(0);
    ASSERT_GT(par, 10000);
    struct Case {
        int runTime, rewinds, score;
    };
    const Case cases[] = {
        {par - 3470, 2, 17 * 10 + 2 * 200},  // the 0.07 s remainder dropped
        {par + 3470, 0, -17 * 10},           // slower than par
        {par + 1000, 3, -5 * 10 + 3 * 200},
        {par, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tally(c.runTime, c.rewinds), c.score) << c.runTime - par << " ms from par, " << c.rewinds << " rewinds";
        EXPECT_EQ(Config::GetInt("RewindsAllowed"), 0);
    }
    EXPECT_EQ(Game::GetPlayer()->GetHighScore(0), 570);
    EXPECT_EQ(LocalHighScores::GetValue(0, LocalHighScores::Kind), 570);
}

TEST_F(RunEnd, AKeyWhileTheScoreSheetFillsInSkipsToTheTallyAndBackStillKeepsTheScore) {
    SelectProfile("Ada");
    Game::SetCurrentRun(0);
    const int par = Game::GetRunParTime(0);
    for (int stage = 1; stage <= 3; ++stage) {
        Game::SetRunTime(par - 3470);
        Config::SetInt("RewindsAllowed", 2);
        Game::SetScore(0);
        UI::SetModeForPlayer(UI::ModeFinishTotal, Now(), 0);
        ASSERT_TRUE(TickUntil([stage] { return RunFinish::GetFinishStage() == stage; }, 10000));
        Press(ButtonReturn);
        EXPECT_EQ(RunFinish::GetFinishStage(), 4) << "from stage " << stage;
        ASSERT_TRUE(TickUntil([] { return RunFinish::GetFinishStage() == 7; }, 10000));
        EXPECT_EQ(Game::GetScore(), 570);
        EXPECT_EQ(ActorText(RunFinish::GetScoreSheetText(), 310), "Your Time:") << "the sheet shows after a skip";
    }
    Game::SetRunTime(par - 3470);
    Config::SetInt("RewindsAllowed", 2);
    Game::SetScore(0);
    UI::SetModeForPlayer(UI::ModeFinishTotal, Now(), 0);
    TickFor(200);
    Press(ButtonEscape);
    EXPECT_EQ(Mode(), UI::ModeFinishQuery);
    EXPECT_EQ(Game::GetScore(), 570) << "counted up at once";
    EXPECT_EQ(Game::GetPlayer()->GetHighScore(0), 570);
}

TEST_F(RunEnd, WithoutRewindsTheCrashMenusFirstItemIsGreyAndTheCursorPassesIt) {
    Config::SetInt("RewindsAllowed", 0);
    UI::SetModeForPlayer(UI::ModeCrashQuery, Now(), 0);
    EXPECT_EQ(MenuOf(), "Rewind & Try Again|Restart Run*|Exit*");
    EXPECT_EQ(UI::GetMenuItemForPlayer(0, 0).colour, 0xFF808080u);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 1);
    UI::MoveCursorToNext(0);
    UI::MoveCursorToNext(0);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 1) << "past the grey item";
    UI::MoveCursorToPrevious(0);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 2);
}

TEST_F(RunEnd, OnTheLastRunTheFinishMenuOffersRestartAndExitWithAnEmptyRowBetween) {
    Game::SetCurrentRun(Game::GetRunCount() - 1);
    UI::SetModeForPlayer(UI::ModeFinishQuery, Now(), 0);
    EXPECT_EQ(MenuOf(), "Restart Run*||Exit*");
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 0);
    UI::MoveCursorToNext(0);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 2);
    Press(ButtonReturn);
    EXPECT_EQ(Mode(), UI::ModeMainMenu);
}

}  // namespace
