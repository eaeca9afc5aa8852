// Bonus messages and the heads-up display in the running game loop: when a message plays its
// sound and adds its points, how messages follow one another, whose score they reach, what a new
// score drops, the Lua functions, and the rewind icons.
#include "game/Score.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameLoopOpen.h"
#include "core/Config.h"
#include "core/Lua.h"
#include "core/Sound.h"
#include "game/Game.h"
#include "overlay/OverlayWindow.h"
#include "support/DiskAudio.h"
#include "support/TestWindow.h"

namespace {

using TestWindow::GameLoopWindow;
using TimedScores = std::vector<std::pair<int, int>>;

const SoundParams Looping = {1.0f, 0.0f, 1.0f, true};

// Asked under the audio lock: a looping channel passes through "not playing" inside a mix.
int PlayingChannels() {
    if (!Sound::IsOpen()) return 0;
    SDL_LockAudio();
    int playing = Mix_Playing(-1);
    SDL_UnlockAudio();
    return playing;
}

class Bonuses : public GameLoopWindow {
protected:
    void SetUp() override {
        GameLoopWindow::SetUp();
        BeforeOpen();
        GameLoop::Open();
        SetCurrentPlayer(0);
        Game::SetScore(0);
    }
    void TearDown() override {
        Sound::Close();
        audio.reset();
        GameLoopWindow::TearDown();
    }
    virtual void BeforeOpen() {}

    // Sound on the disk driver, so what starts playing can be asked.
    void OpenSound() {
        audio = std::make_unique<TestEnvironment::DiskAudio>();
        Config::SetBool("Sound", true);
        Sound::Open();
        ASSERT_TRUE(Sound::IsOpen());
    }

    // Draws the display every 10 ms of game time up to until, noting when sounds start and when
    // the current player's score changes.
    void RunUntil(int until) {
        while (now < until) {
            now += 10;
            Game::AddHUDTime(10);
            Game::DrawHUD();
            int sounds = PlayingChannels();
            if (sounds > playing) soundTimes.push_back(now);
            playing = sounds;
            if (Game::GetScore() != score) scores.emplace_back(now, Game::GetScore());
            score = Game::GetScore();
        }
    }

    std::unique_ptr<TestEnvironment::DiskAudio> audio;
    int now = 0, playing = 0, score = 0;
    std::vector<int> soundTimes;
    TimedScores scores;
};

TEST_F(Bonuses, ASecondMessageWaitsUntilTheFirstShowedHalfASecondThenKeepsItsOwnTimes) {
    ASSERT_NO_FATAL_FAILURE(OpenSound());
    Game::AddBonusMessage("first", 100, "ding.wav", Looping);
    RunUntil(100);
    Game::AddBonusMessage("second", 200, "ding.wav", Looping);
    RunUntil(3000);
    EXPECT_EQ(soundTimes, (std::vector<int>{850, 1360})) << "the second moves once the first has shown 500 ms (at 510)";
    EXPECT_EQ(scores, (TimedScores{{2000, 100}, {2510, 300}}));

    ASSERT_TRUE(Lua::DoString("game_add_bonus_message('Big', 150.7, '')"));
    RunUntil(5100);
    EXPECT_EQ(scores.back(), (std::pair<int, int>{5000, 450})) << "150 points two seconds later";
    EXPECT_EQ(soundTimes.size(), 2u) << "no sound for an empty name";
}

TEST_F(Bonuses, TheSixthMessageDropsTheOldestAndAddsItsPointsAtOnce) {
    for (int i = 0; i < 6; ++i) {
        Game::AddBonusMessage("trick", 1 << i, "", Looping);
        RunUntil(now + 10);
    }
    EXPECT_EQ(scores, (TimedScores{{60, 1}})) << "the oldest's points as the sixth came";
    RunUntil(8000);
    EXPECT_EQ(Game::GetScore(), 63);
}

TEST_F(Bonuses, PointsReachThePlayerWhoEarnedThemAndANewScoreDropsTheirPending) {
    SetPlayerCount(2);
    SetCurrentPlayer(1);
    Game::SetScore(0);
    Game::AddBonusMessage("player 2's", 150, "", Looping);
    SetCurrentPlayer(0);  // as the first viewport draws
    Game::AddBonusMessage("player 1's", 100, "", Looping);
    RunUntil(1000);
    Game::SetScore(0);  // player 1's run starts again
    RunUntil(6000);
    EXPECT_EQ(Game::GetScore(), 0) << "dropped with its run";
    SetCurrentPlayer(1);
    EXPECT_EQ(Game::GetScore(), 150) << "player 2's points reached player 2";
}

TEST_F(Bonuses, TheCurrentRunReadsFromLuaCountedFromOne) {
    Game::SetCurrentRun(-1);
    ASSERT_TRUE(Lua::DoString("run = game_get_current_run()"));
    EXPECT_EQ(Config::GetInt("run"), 0) << "the heli-drop";
    Game::SetCurrentRun(0);  // the fixture has no runs: ignored
    ASSERT_TRUE(Lua::DoString("run = game_get_current_run()"));
    EXPECT_EQ(Config::GetInt("run"), 0);
}

TEST_F(Bonuses, RewindIconsOverlapByAThirdFromTheRightEdge) {
    struct Case {
        int rewinds;
        int left;  // of the leftmost icon's box; -1: nothing drawn
    };
    for (const Case& c : {Case{3, 593}, Case{1, 619}, Case{0, -1}}) {
        Config::SetInt("RewindsAllowed", c.rewinds);
        glViewport(0, 0, 640, 480);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Game::DrawRewindIcons();
        Overlay::Render();
        OverlayTest::Box box = OverlayTest::LitBox();
        if (c.left < 0) {
            EXPECT_TRUE(box.Empty()) << c.rewinds;
            continue;
        }
        ASSERT_FALSE(box.Empty()) << c.rewinds;
        EXPECT_NEAR(box.left, c.left + 2, 2) << c.rewinds << ": icons 20 wide (32 at 0.625) a third over one another";
        EXPECT_NEAR(box.right, 637, 2) << c.rewinds;
        EXPECT_GE(box.top, 47) << c.rewinds;
        EXPECT_LE(box.bottom, 67) << c.rewinds;
    }
}

// A bonus movie of 1500 ms.
class ShortBonuses : public Bonuses {
protected:
    void BeforeOpen() override {
        directory.Write("data/gui/bonus.ggm",
                        "GAMEGUIMOVIE 1.0\n"
                        "TEXTLINE POINTS ID= 1010\n  FONT \"menus.ggf\"\n  TEXT \"\"\nEND\n"
                        "TEXTLINE MESSAGE ID= 1011\n  FONT \"menus.ggf\"\n  TEXT \"\"\nEND\n"
                        "SCRIPT\n0 POINTS\n  1500\nEND\n0 MESSAGE\n  1500\nEND\nEND\n");
        remove(directory.File("data/rewind-icon.psd").c_str());
    }
};

TEST_F(ShortBonuses, AMessageShorterThanTwoSecondsAddsItsPointsAsItEnds) {
    Game::AddBonusMessage("short", 70, "", Looping);
    RunUntil(1600);
    EXPECT_EQ(scores, (TimedScores{{1500, 70}})) << "ending exactly at its duration";
}

TEST_F(ShortBonuses, AMissingRewindIconDrawsNothing) {
    Config::SetInt("RewindsAllowed", 3);
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Game::DrawRewindIcons();
    Game::DrawRewindIcons();
    Overlay::Render();
    EXPECT_TRUE(OverlayTest::LitBox().Empty());
}

}  // namespace
