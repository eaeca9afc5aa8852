// The start of a run played on Brenvale: the fly-over that a key cuts short to the countdown, the
// run's information, the countdown's ready, set and go with the tick of each step, several
// players counting down as one, and the ride's speedometer and mouse-steering gauge; frames of the
// run information and the countdown to the test output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/View.h"
#include "game/Game.h"
#include "game/Score.h"
#include "game/RunStart.h"
#include "game/UI.h"
#include "overlay/Overlay.h"
#include "support/RunFixture.h"
#include "world/Snowboarder.h"

namespace {

using RunTest::ActorText;

// Takes player 0 from the fly-over into the countdown by UI mode changes and simulated key
// presses, then reads the result back through the accessors of the RunStart namespace. The fixture
// has the same name as that namespace, so the tests write ::RunStart to reach it. Time moves on by
// ticks of 20 ms, which is why the tests can name the exact tick at which a step of the countdown
// falls.
class RunStart : public TestWindow::RunFixture {
protected:
    // Player 0 with a profile on run 0's fly-over.
    void StartFlyover() {
        SelectProfile("Ada");
        Game::SetCurrentRun(0);
        UI::SetMode(UI::ModeRunFlyover, Now());
    }
    // Through the fly-over with a key: the countdown has begun.
    void StartCountdown() {
        StartFlyover();
        Tick();
        Press(ButtonReturn);
        // A fatal assertion leaves only this helper, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop there too.
        ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModeCountdown);
    }
};

TEST_F(RunStart, AKeyInTheFlyoverStartsTheCountdownAtOnceOnTheRunsStartWithTheWorldStill) {
    StartFlyover();
    TickFor(500);
    ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModeRunFlyover);
    EXPECT_EQ(ActorText(::RunStart::GetIntroMovie(0), 403), "Run Info:");
    Press(ButtonReturn);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeCountdown) << "9 -> 8 -> 37 -> 10 in one tick";
    EXPECT_EQ(::RunStart::GetIntroMovie(0), nullptr) << "the intro stopped";
    EXPECT_EQ(Config::GetInt("RewindsAllowed"), 3);
    EXPECT_EQ(GameLoop::GetTimeScale(), 0.0f);
    EXPECT_EQ(::RunStart::GetCountdownStage(), 0);
    EXPECT_EQ(Game::GetRunTime(), 0);
    EXPECT_FALSE(Game::IsRunTimerRunning());
    ASSERT_NE(Boarder(), nullptr);
    EXPECT_FALSE(Boarder()->running) << "frozen on the start";
}

TEST_F(RunStart, TheFlyoverShowsTheRunsInformationWhenItsIntroEnds) {
    StartFlyover();
    // The intro movie comes first and the information movie replaces the wait; the limit makes a
    // missing movie fail the test instead of hanging it.
    ASSERT_TRUE(TickUntil([] { return ::RunStart::GetRunInfoMovie(0) != nullptr; }, 10000));
    GG_Movie* info = ::RunStart::GetRunInfoMovie(0);
    SaveFrame("runflow_run_info.ppm");
    EXPECT_EQ(ActorText(info, 400), Game::GetRunName(0));
    EXPECT_EQ(ActorText(info, 401), Game::GetRunDescription(0));
    EXPECT_EQ(ActorText(info, 403), "Run Info:");
    EXPECT_EQ(ActorText(info, 309), "Par Time:");
    EXPECT_EQ(ActorText(info, 311), "Vertical drop:");
    EXPECT_EQ(ActorText(info, 312), "Your High");
    EXPECT_EQ(ActorText(info, 313), "Local High:");
    // Only the unit is checked, not the figure. A missing actor would read "(no actor)", whose
    // last character is not an m, so it fails here as well.
    const std::string drop = ActorText(info, 402);
    EXPECT_EQ(drop.back(), 'm') << drop;
    // A new profile's score of 0, padded with four spaces to five characters.
    EXPECT_EQ(ActorText(info, 304), "    0");
    EXPECT_EQ(ActorText(info, 306), "") << "nobody holds the local high score yet";
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeRunFlyover) << "the fly-over waits for a key";
}

TEST_F(RunStart, TheHeliDropsInformationNamesItAndHasNoVerticalDrop) {
    SelectProfile("Ada");
    // Run -1 stands for the heli-drop, which is not in the list of runs.
    Game::SetCurrentRun(-1);
    UI::SetMode(UI::ModeRunFlyover, Now());
    ASSERT_TRUE(TickUntil([] { return ::RunStart::GetRunInfoMovie(0) != nullptr; }, 10000));
    SaveFrame("runflow_heli_drop_info.ppm");
    GG_Movie* info = ::RunStart::GetRunInfoMovie(0);
    EXPECT_EQ(ActorText(info, 400), "heli-drop");
    EXPECT_EQ(ActorText(info, 402), "???");
}

TEST_F(RunStart, TheCountdownGoesAtTheTickThatPassesOneSecondLeftAndRidesAtTheOneBelowNothing) {
    ASSERT_NO_FATAL_FAILURE(StartCountdown());
    std::vector<int> stages;
    // Each step changes strictly below its boundary: tick 50 leaves 3000 - 50 * 20 = 2000 ms and
    // the stage is still 0, tick 51 leaves 1980 and it is 1. After tick 100 exactly 1000 ms are
    // left.
    for (int tick = 1; tick <= 100; ++tick) {
        Tick();  // 3000 - 20 tick
        if (tick == 50) stages.push_back(::RunStart::GetCountdownStage());
        if (tick == 51) stages.push_back(::RunStart::GetCountdownStage());  // 1980 left: set
    }
    EXPECT_EQ(stages, (std::vector<int>{0, 1}));
    EXPECT_EQ(::RunStart::GetCountdownStage(), 1) << "1000 ms left is not yet the go";
    EXPECT_FALSE(Boarder()->running);
    Tick();
    EXPECT_EQ(::RunStart::GetCountdownStage(), 2) << "980 ms left";
    EXPECT_TRUE(Boarder()->running);
    EXPECT_TRUE(Game::IsRunTimerRunning());
    EXPECT_EQ(GameLoop::GetTimeScale(), 1.0f);
    // 980 - 49 * 20 = 0, and nothing left is still the countdown; the ride needs one more tick, to
    // -20.
    TickFor(49 * Step);  // 0 left
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeCountdown);
    Tick();
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying);
    // The timer counts ticks 101 to 151, both included: 51 * 20 = 1020 ms.
    EXPECT_EQ(Game::GetRunTime(), 1020) << "the run timer ran from the go, whose tick counts";
}

TEST_F(RunStart, TheCountdownShowsTheRunsNameAndItsPromptOverTheFrozenRide) {
    ASSERT_NO_FATAL_FAILURE(StartCountdown());
    ASSERT_TRUE(TickUntil([] { return ::RunStart::GetCountdownStage() == 1; }, 3000));
    // The name and prompt are not asserted as text; the frame is there to be looked at.
    SaveFrame("runflow_countdown.ppm");
    EXPECT_EQ(::RunStart::GetCountdownStage(), 1);
}

// How long the countdown keeps every player, from its start to the ride.
int CountdownLength(int players) {
    // The number of players is set before the mode, so that the mode change reaches each of them.
    TestWindow::RunFixture::SetPlayers(players);
    const int start = TestWindow::RunFixture::Now();
    UI::SetMode(UI::ModeCountdown, start);
    for (int player = 0; player < players; ++player) EXPECT_EQ(UI::GetModeForPlayer(player), UI::ModeCountdown);
    EXPECT_TRUE(TestWindow::RunFixture::TickUntilMode(UI::ModePlaying, 10000));
    // The wait has just ended, so this also requires that no player is left behind in the
    // countdown on that tick.
    for (int player = 0; player < players; ++player) EXPECT_EQ(UI::GetModeForPlayer(player), UI::ModePlaying);
    return TestWindow::RunFixture::Now() - start;
}

TEST_F(RunStart, TwoPlayersCountDownAsLongAsOne) {
    SelectProfile("Ada", 0);
    SelectProfile("Bo", 1);
    const int one = CountdownLength(1);
    // 150 ticks of 20 ms bring 3000 ms to 0 and the 151st goes below it: 151 * 20 = 3020.
    EXPECT_EQ(one, 3020) << "the first tick below nothing";
    // If each player's update took its own 20 ms off a shared countdown, two players would be
    // through in about half the time.
    EXPECT_EQ(CountdownLength(2), one);
}

TEST_F(RunStart, TwoPlayersFlyOverAsLongAsOne) {
    SetPlayers(2);
    SelectProfile("Ada", 0);
    SelectProfile("Bo", 1);
    Game::SetCurrentRun(0);
    // Each enters and leaves with itself current, as a player's own menu action does.
    auto put = [](int mode, int player) {
        SetCurrentPlayer(player);
        UI::SetModeForPlayer(mode, Now(), player);
        SetCurrentPlayer(0);
    };
    // Player 1 enters last, and the wait below is for player 1's information; player 0's must be
    // up by then too.
    put(UI::ModeRunFlyover, 0);
    put(UI::ModeRunFlyover, 1);
    const int start = Now();
    ASSERT_TRUE(TickUntil([] { return ::RunStart::GetRunInfoMovie(1) != nullptr; }, 10000));
    const int shown = Now() - start;
    EXPECT_NE(::RunStart::GetRunInfoMovie(0), nullptr);
    // The intro's own length, as one player sees it.
    put(UI::ModeIdle, 1);
    // Both players are out of the fly-over before the count drops to one, so the second
    // measurement starts from a fresh intro.
    put(UI::ModeIdle, 0);
    SetPlayers(1);
    UI::SetMode(UI::ModeRunFlyover, Now());
    const int alone = Now();
    ASSERT_TRUE(TickUntil([] { return ::RunStart::GetRunInfoMovie(0) != nullptr; }, 10000));
    EXPECT_EQ(shown, Now() - alone);
    // Without this, an intro that ended at once for both would satisfy the equality above.
    EXPECT_GE(shown, 2000) << "the intro plays for seconds";
}

TEST_F(RunStart, PlayersSentFromTheMainMenuToTheFlyoverEachGetTheirOwn) {
    SetPlayers(2);
    SelectProfile("Ada", 0);
    SelectProfile("Bo", 1);
    Game::SetCurrentRun(0);
    // Player 0 goes last and so is the current player when the mode is set for everybody; the
    // check after it relies on that.
    for (int player : {1, 0}) {
        SetCurrentPlayer(player);
        UI::SetModeForPlayer(UI::ModeMainMenu, Now(), player);
    }
    UI::SetMode(UI::ModeRunFlyover, Now());
    EXPECT_EQ(GetCurrentPlayer(), 0) << "the caller stays current";
    for (int player = 0; player < 2; ++player) {
        EXPECT_EQ(UI::GetModeForPlayer(player), UI::ModeRunFlyover) << player;
        EXPECT_NE(::RunStart::GetIntroMovie(player), nullptr) << player;
    }
    ASSERT_TRUE(TickUntil([] { return ::RunStart::GetRunInfoMovie(0) != nullptr; }, 10000));
    EXPECT_NE(::RunStart::GetRunInfoMovie(1), nullptr) << "the other player's information as well";
}

TEST_F(RunStart, BackInTheCountdownClearsTheRunForTheMainMenu) {
    ASSERT_NO_FATAL_FAILURE(StartCountdown());
    // A score other than 0, so that the check below can tell a cleared score from one never set.
    Game::SetScore(40);
    Press(ButtonEscape);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeMainMenu);
    EXPECT_EQ(Game::GetScore(), 0);
    EXPECT_EQ(Game::GetRunTime(), 0);
}

TEST_F(RunStart, BackWhileWaitingForAnotherPlayerGoesBackToTheirFlyover) {
    SetPlayers(2);
    Game::SetCurrentRun(0);
    // One player must be in the fly-over before the other waits, since that is the mode Back
    // returns to here.
    UI::SetModeForPlayer(UI::ModeRunFlyover, Now(), 1);
    UI::SetModeForPlayer(UI::ModeWaitingForOthers, Now(), 0);
    Press(ButtonEscape);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeRunFlyover) << "5 becomes 9 while another is in 9";
    EXPECT_EQ(UI::GetModeForPlayer(1), UI::ModeRunFlyover);
}

// The ride's mouse-steering gauge shows for a second after a mouse move faster than 5 pixels a
// second, in full screen with "MouseSteering" on only.
TEST_F(RunStart, TheSteeringGaugeShowsAfterAMouseMoveInFullScreenWithMouseSteeringOnly) {
    UI::SetModeForPlayer(UI::ModePlaying, Now(), 0);
    struct Case {
        bool mouseSteering, fullscreen;
        float vx, vy;
        int shown;  // ms
    };
    // The axes are measured separately and by size, whatever the sign: -6 shows the gauge, while 5
    // and -5 together do not, though their combined speed is about 7.07. Exactly 5 is not enough
    // either.
    const Case cases[] = {
        {true, true, 5.5f, 0.0f, 1000},  {true, true, 0.0f, -6.0f, 1000}, {true, true, 5.0f, -5.0f, 0},
        {false, true, 50.0f, 0.0f, 0},   {true, false, 50.0f, 0.0f, 0},   {false, false, 50.0f, 50.0f, 0},
    };
    for (const Case& c : cases) {
        Config::SetBool("MouseSteering", c.mouseSteering);
        Config::SetBool("Fullscreen", c.fullscreen);
        // A gauge lasts 1000 ms, so this runs out one left by the case before. The velocity is set
        // only afterwards, so that a single tick sees it.
        TickFor(1000);  // any earlier gauge gone
        Held().mouseVelocityX = c.vx;
        Held().mouseVelocityY = c.vy;
        Tick();
        EXPECT_EQ(::RunStart::GetSteeringGaugeTime(), c.shown)
            << c.mouseSteering << c.fullscreen << " " << c.vx << ", " << c.vy;
        // With the mouse at rest the next tick cannot start the gauge afresh, so 1000 goes to 980;
        // a gauge never shown stays at 0.
        Held() = InputState{};
        Tick();
        EXPECT_EQ(::RunStart::GetSteeringGaugeTime(), c.shown == 0 ? 0 : c.shown - Step) << "it counts down";
    }
    Config::SetBool("Fullscreen", false);
    Config::SetBool("MouseSteering", true);
}

// Text chunks the ride's screen queues for its viewport.
int QueuedByTheRide() {
    // The queue may already hold text, so the ride's share is the difference.
    const int before = Overlay::GetQueueFill();
    View view{};
    UI::GetModeHandler(UI::ModePlaying)->Render(view);
    // Counted before the frame is saved, because saving it empties the queue.
    const int queued = Overlay::GetQueueFill() - before;
    TestWindow::RunFixture::SaveFrame("runflow_ride.ppm");  // empties the queue
    return queued;
}

TEST_F(RunStart, TheSpeedometerShowsWhenItIsOnAndThereIsABoarder) {
    UI::SetModeForPlayer(UI::ModePlaying, Now(), 0);
    // With mouse steering off the gauge cannot add text of its own, so a difference in the count
    // comes from the speedometer.
    Config::SetBool("MouseSteering", false);
    Config::SetBool("Speedometer", false);
    const int without = QueuedByTheRide();
    Config::SetBool("Speedometer", true);
    EXPECT_GT(QueuedByTheRide(), without);
    // Kept to be put back below; the screen has to render without a boarder in between.
    MDynamic* boarder = Game::GetBoarder();
    Game::SetBoarder(nullptr);
    EXPECT_EQ(QueuedByTheRide(), without) << "no boarder, no speed";
    Game::SetBoarder(boarder);
    Config::SetBool("Speedometer", false);
    Config::SetBool("MouseSteering", true);
}

}  // namespace
