/*
 * Plays the game inside the test program on one shared loop, which the first SetUp opens and a
 * global test environment closes after the last test. Tests drive it through Tick, which moves the
 * shared clock on and hands the loop a sample made from that clock and the held state; the other
 * ticking methods and Press all end in Tick. The clock runs on from test to test, while SetUp
 * gives each one a new mountain, an empty held state and no queued events.
 */
#include "support/RunFixture.h"

#include <SDL/SDL.h>

#include <filesystem>
#include <memory>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "app/Program.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "game/Game.h"
#include "game/LocalHighScores.h"
#include "game/MountainLoad.h"
#include "game/Players.h"
#include "game/UI.h"
#include "support/ProgramDirectory.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"
#include "world/Snowboarder.h"

namespace TestWindow {
namespace {

const char Mountain[] = "Brenvale";

struct Loop {
    std::unique_ptr<TestEnvironment::ProgramDirectory> directory;
    std::string path;
    bool open = false;
    bool fresh = false;  // Brenvale loaded by the open, for the first test
};
// Null until the first SetUp. Non-null with open still false means that opening failed, and later
// tests then fail at once instead of trying again.
Loop* loop = nullptr;

int clock = 0;
InputState held;

void OpenLoop() {
    loop = new Loop;
    loop->directory = std::make_unique<TestEnvironment::ProgramDirectory>(
        TestEnvironment::ProgramDirectory::RunnableTree | TestEnvironment::ProgramDirectory::WorkingDirectory);
    loop->path = loop->directory->Path();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL_mixer cannot reopen in one process.
    const std::string settings = "Fullscreen=0 OGLModeIndex=" + std::to_string(VgaModeIndex) +
                                 " Sound=0 DefaultMountain=" + Mountain;
    OpenSettings(settings.c_str());
    GameLoop::Open();
    GameLoop::PauseInputs();  // the test makes the samples
    loop->open = loop->fresh = true;
    clock = GameLoop::GetTime() + 1000;
}

class CloseAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override {
        if (loop == nullptr) return;
        // Undoes OpenLoop in reverse: the loop closes before the settings and SDL's video, and the
        // program directory goes last, with the delete.
        if (loop->open) {
            GameLoop::ResumeInputs();
            GameLoop::Close();
        }
        CloseSettings();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete loop;
        loop = nullptr;
    }
};
::testing::Environment* const closer = ::testing::AddGlobalTestEnvironment(new CloseAtTheEnd);

void RemovePlayerFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(loop->path + "/PlayerData", ignored);
}

}  // namespace

void RunFixture::SetUp() {
    if (loop == nullptr) {
        // A fatal assertion only leaves OpenLoop itself, so this check is what stops SetUp too.
        ASSERT_NO_FATAL_FAILURE(OpenLoop());
    }
    ASSERT_TRUE(loop->open) << "the game loop did not open for an earlier test";
    SetPlayerCount(1);
    SetCurrentPlayer(0);
    if (!loop->fresh) {
        Game::Clear();
        Game::LoadMountain(Mountain);
    }
    loop->fresh = false;
    held = InputState{};
    Input::FlushEvents();
}

void RunFixture::TearDown() {
    for (int player = 0; player < UI::MaxPlayers; ++player) UI::SetModeForPlayer(UI::ModeIdle, clock, player);
    Game::ClosePlayers();
    // Comes after ClosePlayers, so that nothing written up to then stays for the next test.
    RemovePlayerFiles();
    LocalHighScores::Clear();
    SetPlayerCount(1);
    SetCurrentPlayer(0);
}

void RunFixture::Tick(int step) {
    clock += step;
    InputSample sample{};
    sample.time = clock;
    sample.step = step;
    sample.stepSeconds = static_cast<float>(step) * 0.001f;
    sample.state = held;
    // The loop's time is set to the sample's own before the tick, so both agree.
    GameLoop::SetTime(clock);
    GameLoop::Tick(sample);
}

void RunFixture::TickFor(int ms, int step) {
    // Runs whole steps, so the time is rounded up: 50 ms in steps of 20 makes three ticks, 60 ms.
    // The step must be above zero or the loop never ends.
    for (int passed = 0; passed < ms; passed += step) Tick(step);
}

bool RunFixture::TickUntil(const std::function<bool()>& done, int limitMs, int step) {
    // With a limit of 40 and steps of 20, done is asked at 0, 20 and 40 and a tick follows each
    // refusal, so 60 ms pass before the last check below.
    for (int passed = 0; passed <= limitMs; passed += step) {
        if (done()) return true;
        Tick(step);
    }
    return done();
}

bool RunFixture::TickUntilMode(int mode, int limitMs, int player) {
    return TickUntil([mode, player] { return UI::GetModeForPlayer(player) == mode; }, limitMs);
}

void RunFixture::Press(int code) {
    Input::SetButton(code, 1, true);
    Input::SetButton(code, 0, false);
    Input::NextEventWindow();  // the press is the next tick's
    Tick();
}

InputState& RunFixture::Held() { return held; }

int RunFixture::Now() { return clock; }

void RunFixture::SetPlayers(int count) { SetPlayerCount(count); }

void RunFixture::SelectProfile(const char* name, int player) {
    // SelectPlayer takes no player number, so the player is made current for the call and the
    // caller's put back.
    const int caller = GetCurrentPlayer();
    SetCurrentPlayer(player);
    Game::SelectPlayer(name);
    SetCurrentPlayer(caller);
}

// Also null when the boarder is of another class than Snowboarder.
Snowboarder* RunFixture::Boarder() { return dynamic_cast<Snowboarder*>(Game::GetBoarder()); }

void RunFixture::SaveFrame(const std::string& fileName) {
    const std::string path = TestEnvironment::OutputDir() + "/" + fileName;
    Config::SetString("SaveFramePPM", path.c_str());
    InputSample taken;
    GameLoop::TakeInputSample(&taken);  // so the frame's own tick is a short one
    GameLoop::Frame();
    EXPECT_EQ(Config::GetString("SaveFramePPM"), nullptr) << "the frame drew no viewport";
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

const std::string& RunFixture::ProgramPath() { return loop->path; }

std::string RunFixture::File(const std::string& relative) { return loop->path + "/" + relative; }

}  // namespace TestWindow
