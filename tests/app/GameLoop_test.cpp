// The game loop without a window: the init-function registry's limit and what a tick runs.
#include "app/GameLoopOpen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/GameLoopFrame.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/Input.h"
#include "core/Lua.h"

namespace {

void DoNothing() {}

// The overflow is only noted while registering and is reported by Open. Functions may register
// from static constructors, where a thrown exception would end the program before main.
TEST(GameLoopRegistry, The101stInitFunctionMakesOpenFailBeforeItsFirstStep) {
    // The registry is shared by the whole program, so the count has to start from zero here. The
    // reset at the end keeps the overflow from failing a later Open.
    GameLoop::ResetInitFunctions();
    for (int i = 0; i < GameLoop::MaxInitFunctions + 1; ++i) {
        ASSERT_NO_THROW(GameLoop::RegisterInitFunction(DoNothing)) << "registering must never throw before main";
    }
    try {
        GameLoop::Open();
        ADD_FAILURE() << "Open went on with an overfull registry";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "InitFunctionCount exceeded.");
    }
    EXPECT_FALSE(GameLoop::IsOpen());
    EXPECT_FALSE(GameLoop::IsInputThreadRunning());
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
    GameLoop::ResetInitFunctions();
}

// Ticks on a console and settings without a window.
class GameLoopTickTest : public ::testing::Test {
protected:
    // The console is opened after Lua and closed before it. Typed keys, button events and Ctrl are
    // cleared so that nothing from an earlier test reaches the first tick.
    void SetUp() override {
        Lua::Open();
        Console::Open();
        Input::FlushEvents();
        Input::SetCtrlDown(false);
    }
    void TearDown() override {
        Input::SetCtrlDown(false);
        Console::Close();
        Lua::Close();
    }

    // Runs one 16 ms step directly, without the input thread. The two step fields hold the same
    // time in milliseconds and in seconds and have to agree.
    static void Tick() {
        InputSample sample{};
        sample.step = 16;
        sample.stepSeconds = 0.016f;
        GameLoop::Tick(sample);
    }
    // Presses a button and ticks once, so the press is in the next tick's window.
    static void Press(int code) {
        // The button is up again before the tick runs, so the game has to react to the recorded
        // press and not to a held button.
        Input::SetButton(code, 1, true);
        Input::SetButton(code, 0, false);
        Tick();
    }
};

// F5 is pressed while the console is open and must be lost. If the event window stood still during
// those ticks, closing the console would hand over the old press and turn RecordMoviePause from 0
// to 1.
TEST_F(GameLoopTickTest, ConsoleKeysComeFirstAndTheWindowAdvancesWithTheConsoleOpen) {
    Input::PushTypedKey('`');
    Tick();
    ASSERT_TRUE(Console::IsOpen()) << "the tick's typed keys reached the console";
    char typed[4];
    EXPECT_EQ(Input::GetTypedKeys(typed, sizeof typed), 0) << "typed keys end with their tick";

    Config::SetInt("RecordMoviePause", 0);
    Press(ButtonF5);
    Tick();  // the console is open: no game work, but the window moves past the press
    EXPECT_EQ(Config::GetInt("RecordMoviePause"), 0);
    Input::PushTypedKey('`');
    Tick();
    ASSERT_FALSE(Console::IsOpen());
    EXPECT_EQ(Config::GetInt("RecordMoviePause"), 0) << "the press was not handed to a later tick";
}

TEST_F(GameLoopTickTest, DebugKeys) {
    struct Case {
        const char* what;
        bool ctrl;
        int button;
        int f4Pressed;
        bool snowfallToggled, movieToggled;
    };
    const Case cases[] = {
        {"Ctrl+F4 marks the frame", true, ButtonF4, 1, false, false},
        {"F4 alone does nothing", false, ButtonF4, 0, false, false},
        {"Ctrl+F5 toggles snowfall and the movie pause", true, ButtonF5, 0, true, true},
        {"F5 toggles the movie pause", false, ButtonF5, 0, false, true},
        {"Ctrl alone does nothing", true, ButtonF6, 0, false, false},
    };
    for (const Case& c : cases) {
        // The starting values are set anew for each case, because a toggle depends on what it
        // finds. Snowfall and RecordMoviePause start at 1, so one toggle reads as 0 and a double
        // toggle would show up as 1.
        Config::SetInt("F4Pressed", 0);
        Config::SetInt("Snowfall", 1);
        Config::SetInt("RecordMoviePause", 1);
        Input::SetCtrlDown(c.ctrl);
        // Two ticks are needed: the one inside Press moves the press into the window, and the next
        // one acts on it. Ctrl stays down through both.
        Press(c.button);
        Tick();
        EXPECT_EQ(Config::GetInt("F4Pressed"), c.f4Pressed) << c.what;
        EXPECT_EQ(Config::GetInt("Snowfall"), c.snowfallToggled ? 0 : 1) << c.what;
        EXPECT_EQ(Config::GetInt("RecordMoviePause"), c.movieToggled ? 0 : 1) << c.what;
        Input::SetCtrlDown(false);
    }
}

}  // namespace
