/*
 * Runs what follows a crash as four UI modes: the crash message, a menu, a rewind shown under
 * looping static, and a countdown back into the run. Each mode moves on by calling UI::SetMode.
 * The menu stores pauseTime, from which the rewind works out its length, and the rewind spends one
 * of the RewindsAllowed in the config. The countdown puts the boarder back at the checkpoint and
 * cuts the recording there before it goes on.
 */
#include "game/RunCrash.h"

#include <algorithm>

#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Music.h"
#include "game/Game.h"
#include "game/Recording.h"
#include "game/RunFlow.h"
#include "game/Score.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "world/Dynamic.h"
#include "world/UserType.h"

namespace RunCrash {
namespace {

const char StaticMovie[] = "vcr_static.ggm";
constexpr int RewindSpeed = 3;         // the world runs back this many times as fast
constexpr int LongestRewindMs = 12000;  // of recording
constexpr int ResumeMs = 2000;
constexpr int ResumeGoMs = 1000;        // time left when the boarder is let go
constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t Grey = 0xFF808080;
// The numbers are the menu positions given to SetMenuItem, and MenuAction compares its item with
// them.
enum CrashItem { RewindItem = 0, RestartItem = 1, ExitItem = 2 };

int pauseTime = 0;  // when the crash menu last opened

// Null when there is no boarder or it is no UserType, so callers test it.
UserType* BoarderUser() { return dynamic_cast<UserType*>(Game::GetBoarder()); }

int RewindsLeft() { return Config::GetInt("RewindsAllowed"); }

// Stays until the back action, as Update sets no time limit.
class ShowCrashMode : public UI::ModeHandler {
public:
    void Open(int) override {
        Music::RampToLow();
        Game::SetRunTimerRunning(false);
    }
    void Close() override { RunFlow::StopRecording(GameLoop::GetTime()); }
    void Update(const InputSample&) override {}
    void Render(View&) override {
        RunFlow::DrawShadowedText(RunFlow::PromptX, RunFlow::FirstPromptY, UI::GetText("crash_message", "CRASH"));
        RunFlow::DrawRidingHUD();
    }
    void MenuAction(int, int action, int time) override {
        if (action == UI::ActionBack) UI::SetMode(UI::ModeCrashQuery, time);
    }
};

class CrashQueryMode : public RunFlow::RunMenu {
public:
    void Open(int time) override {
        Game::SuspendBoarder(false);
        Game::SetRunTimerRunning(false);
        pauseTime = time;
        GameLoop::SetTimeScale(0.0f);
        // With no rewind left the item turns grey and the cursor starts on the restart instead.
        const bool canRewind = RewindsLeft() >= 1;
        UI::SetMenuItem(RewindItem, UI::GetText("rewind", "Rewind & Try Again"), canRewind, canRewind ? White : Grey);
        UI::SetMenuItem(RestartItem, UI::GetText("restart_run", "Restart Run"), true, White);
        UI::SetMenuItem(ExitItem, UI::GetText("exit", "Exit"), true, White);
        UI::SetMenuCursor(canRewind ? RewindItem : RestartItem);
        Music::RampToLow();
    }
    void MenuAction(int item, int action, int time) override {
        // Back is tested before the items, so it leaves for the main menu wherever the cursor
        // stands.
        if (action == UI::ActionBack || item == ExitItem) {
            UI::SetMode(UI::ModeMainMenu, time);
        } else if (item == RewindItem) {
            UI::SetMode(UI::ModeShowRewind, time);
        } else if (item == RestartItem) {
            UI::SetMode(UI::ModeRunFlyover, time);
        }
    }
};

// The looping static of the rewind, made at its first use and kept.
GG_Player* CreateStaticPlayer() {
    GameLoop::ScopedInputPause paused;
    GameGUI* gui = GameLoop::GetGUI();
    GG_Movie* movie = nullptr;
    if (gui == nullptr || gui->loadMovie(StaticMovie, &movie) != GG_OK || movie == nullptr) {
        throw Error("Can't load movie file '%s'.", StaticMovie);
    }
    movie->setPlayMode(GG_PLAYMODE_LOOP);
    GG_Player* player = nullptr;
    const int made = gui->createPlayer(movie, &player);
    // Our reference to the movie is given up whether or not the player was made, which is why the
    // result is tested only afterwards.
    movie->release();
    if (made != GG_OK || player == nullptr) throw Error("Couldn't create movie player from '%s'.", StaticMovie);
    player->setPlayMode(GG_PLAYMODE_LOOP);
    return player;
}

class ShowRewindMode : public UI::ModeHandler {
public:
    void Open(int) override {
        Config::SetInt("RewindsAllowed", RewindsLeft() - 1);
        Music::RampToLow();
        if (staticPlayer == nullptr) staticPlayer = CreateStaticPlayer();
        timeLeft = 0;
        if (UserType* user = BoarderUser()) {
            // A stopped recording has its playback time at the end, so it serves as the recorded
            // length here. Without a boarder timeLeft stays 0 and the first Update moves on.
            timeLeft = RewindDuration(pauseTime - user->GetCheckpointTime(), Recording::GetPlaybackTime());
        }
        accumulated = 0;
        GameLoop::SetTimeScale(-static_cast<float>(RewindSpeed));
    }
    void Close() override { GameLoop::SetTimeScale(1.0f); }
    // The mountain's GUI movies go with it; the static is made again at the next rewind.
    void MountainCleared() override {
        // Setting the pointer to null matters as much as the release: Open makes a new player only
        // when it is null.
        if (staticPlayer != nullptr) staticPlayer->release();
        staticPlayer = nullptr;
    }
    void Update(const InputSample& sample) override {
        const int before = timeLeft;
        timeLeft -= sample.step;
        accumulated += sample.step;
        if (timeLeft > 0) {
            Recording::AdvancePlayback(-sample.step * RewindSpeed);
            return;
        }
        UI::SetMode(UI::ModeResume, sample.time);
        // The last step moves by the time that was left, not by the whole step. From 1000 with
        // steps of 400 the playback goes back 1200, 1200 and 200 * 3 = 600, together 3000. The max
        // keeps a negative rest from moving it forward.
        Recording::AdvancePlayback(-std::max(before, 0) * RewindSpeed);
    }
    void Render(View&) override {
        if (staticPlayer != nullptr) {
            GameLoop::Begin2D();
            GameLoop::ApplyGUIViewport();
            staticPlayer->play(accumulated);
            GameLoop::End2D();
        }
        // Several updates can fall between two frames; their sum goes to the player once and is
        // then reset.
        accumulated = 0;
        Game::DrawRewindIcons();
        Game::DrawHUD();
    }
    void MenuAction(int, int action, int time) override {
        // Skipping the rest loses nothing, since ResumeMode cuts the recording by the checkpoint's
        // time, not by the playback position.
        if (action == UI::ActionBack) UI::SetMode(UI::ModeResume, time);
    }

private:
    int timeLeft = 0;     // ms of screen time
    int accumulated = 0;  // ms since the last frame
    GG_Player* staticPlayer = nullptr;
};

class ResumeMode : public UI::ModeHandler {
public:
    void Open(int) override {
        timeLeft = ResumeMs;
        stage = 0;
        Game::SuspendBoarder(false);
        UserType* user = BoarderUser();
        // Puts the boarder at the checkpoint for the wait and keeps its old time, which Go needs
        // after SetCheckpointTimes has set a new one.
        checkpointTime = user != nullptr ? user->RestoreCheckpoint() : -1;
        Game::SetRunTimerRunning(false);
        Music::RampToLow();
        GameLoop::SetTimeScale(0.0f);
    }
    void Close() override { Game::SuspendBoarder(true); }
    void Update(const InputSample& sample) override {
        const int before = timeLeft, after = before - sample.step;
        timeLeft = after;
        if (before < 0) return;
        if (after < 0) {
            UI::SetMode(UI::ModePlaying, sample.time);
        } else if (before >= ResumeGoMs && after < ResumeGoMs) {
            Go(sample.time);
        }
    }
    void Render(View&) override {
        const char* prompt =
            stage == 0 ? UI::GetText("get_ready_prompt", "Get Ready...") : UI::GetText("go_prompt", "Go!");
        RunFlow::DrawShadowedText(RunFlow::PromptX, RunFlow::SecondPromptY, prompt);
        RunFlow::DrawRidingHUD();
    }
    void MenuAction(int, int action, int time) override {
        if (action != UI::ActionBack) return;
        RunFlow::ClearRun();
        UI::SetMode(UI::ModeMainMenu, time);
    }

private:
    // The boarder let go from the checkpoint, whose moment becomes now: the recording goes on
    // from there.
    void Go(int time) {
        stage = 1;
        Game::SuspendBoarder(true);
        Game::SetRunTimerRunning(true);
        GameLoop::SetTimeScale(1.0f);
        UserType* user = BoarderUser();
        if (user == nullptr || checkpointTime < 0) return;
        user->RestoreCheckpoint();
        user->SetCheckpointTimes(time);
        // Must come before SetMode, because continuing stamps the recording at once, counted from
        // the start that TruncateAt moves.
        Recording::TruncateAt(checkpointTime, time);
        Recording::SetMode(Recording::ModeRecording, time);
    }

    int timeLeft = 0;
    int stage = 0;  // 0 getting ready, 1 go
    int checkpointTime = -1;
};

ShowCrashMode showCrash;
CrashQueryMode crashQuery;
ShowRewindMode showRewind;
ResumeMode resume;

}  // namespace

UI::ModeHandler& ShowCrash() { return showCrash; }
UI::ModeHandler& CrashQuery() { return crashQuery; }
UI::ModeHandler& ShowRewind() { return showRewind; }
UI::ModeHandler& Resume() { return resume; }

int RewindDuration(int sinceCheckpoint, int recorded) {
    if (sinceCheckpoint <= 0) return 0;
    const int reach = std::min(recorded, LongestRewindMs);
    // The factor is 1 / RewindSpeed, so the two must change together. A checkpoint 9000 ms back
    // with 20000 recorded gives 2999 ms of screen time after the cut to an int; 12000 and more
    // gives 3999.
    return static_cast<int>(static_cast<float>(std::min(sinceCheckpoint, reach)) * 0.333333f);
}

}  // namespace RunCrash
