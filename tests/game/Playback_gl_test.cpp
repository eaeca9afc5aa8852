// The playback screens in the running game loop on the fixture mountain: the typed keys, winding
// by keys and by the mouse over the panel, the camera's random shots, the panel drawn again after
// the list and the name entry, the list of the mountain's recordings and the name typed and
// saved; a frame of the panel with its icons goes to the test output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "game/Playback.h"
#include "game/Recording.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "game/UserCamera.h"
#include "gamegui/GG_Actor.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GameGUI.h"
#include "world/Dynamic.h"
#include "support/SavedFrame.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"

namespace {

// The camera tests set it and look again after a tick: still 7 means no shot came, another value
// means one did.
constexpr int NoShotMode = 7;  // a camera mode no shot sets

// What is not set here stays zero, so the sample starts with no button held. The step counts
// milliseconds: 20 gives stepSeconds 0.02.
InputSample Sample(int time, int step = 20) {
    InputSample sample{};
    sample.time = time;
    sample.step = step;
    sample.stepSeconds = static_cast<float>(step) * 0.001f;
    return sample;
}

// The pixel of a GUI point of the 640 x 480 panel: x -1.333..1.333, y -1..1 upward.
int PixelX(float x) { return static_cast<int>(x * 240.0f + 320.0f); }
// Pixel rows count downward while the GUI's y points up, hence the subtraction: the buttons' row
// at -0.88 gives 240 + 211.2, cut to 451.
int PixelY(float y) { return static_cast<int>(240.0f - y * 240.0f); }
// The centres of the panel's buttons, in icon order.
float ButtonX(int icon) { return -0.91f + 0.26f * static_cast<float>(icon); }
constexpr float ButtonY = -0.88f;

// Drives the mode handlers directly instead of running the loop: Enter switches the mode, Tick
// feeds one sample to the handler then current, and the tests read the outcome from Recording,
// Playback, GameLoop and UI.
class PlaybackScreens : public TestWindow::GameLoopWindow {
protected:
    // The order matters: the window comes before the loop, the registration before a mode is
    // entered, and the recording before Enter, because entering playback starts what the slot
    // holds. A failed assertion here makes gtest skip the test's body.
    void SetUp() override {
        GameLoopWindow::SetUp();
        GameLoop::Open();
        Playback::Register();  // the loop of the tests runs no init functions
        ASSERT_NE(Game::GetMountainName(), nullptr);
        RecordARun();
        Input::SetMouse(0, 0, 0);
        Input::FlushEvents();
        Enter(UI::ModePlayback);
    }
    void TearDown() override {
        // The mode is left while the window still exists; the mouse and the events are reset so
        // that no input reaches the next test.
        UI::SetModeForPlayer(UI::ModeIdle, time, 0);
        Input::SetMouse(0, 0, 0);
        Input::FlushEvents();
        GameLoopWindow::TearDown();
    }

    // Four seconds of a run in slot 1, stopped and played back as the game leaves it.
    void RecordARun() {
        Recording::SelectSlot(1);
        Recording::SetMode(Recording::ModeRecording, 1000);
        // 200 updates from 1020 to 5000 after a start at 1000 give 4000 ms, so winding 60 ms from
        // the middle stays clear of both ends.
        for (int t = 1020; t <= 5000; t += 20) Recording::Update(t);
        Recording::SetMode(Recording::ModeStopped, 5000);
        Recording::SetMode(Recording::ModeOff, 5000);
        // Tests depend on these values: "Ann" on the panel, 1200 in the proposed name "x-1200",
        // and run 1 as the playing run.
        Recording::SetPlayerName("Ann");
        Recording::SetScore(1200);
        Recording::SetRunIndex(1);
    }
    // The mode entered in one tick; the keys typed after it come in the next.
    void Enter(int mode) {
        // The clock does not move here, so entering a mode adds nothing to the playback time a
        // test measures.
        UI::SetModeForPlayer(mode, time, 0);
        Input::NextEventWindow();
    }
    // Looked up anew on each call, since a tick or a menu action may have switched the mode.
    UI::ModeHandler* Handler() const { return UI::GetModeHandler(UI::GetMode()); }
    // One tick of the current mode with the typed keys and held buttons given.
    void Tick(const std::string& typed = "", const std::vector<int>& held = {}, int step = 20) {
        // Keys are pushed before the update and the event window is closed after it, so they
        // belong to this one tick.
        for (char key : typed) Input::PushTypedKey(key);
        InputSample sample = Sample(time += step, step);
        // Held buttons go into the sample alone and Input hears of no press; a test that needs the
        // press itself calls Input::SetButton.
        for (int button : held) sample.state.button[button] = 1;
        Handler()->Update(sample);
        Input::NextEventWindow();
    }
    // Keys typed over as many ticks as the typed-key buffer needs.
    void Type(const std::string& keys) {
        for (size_t i = 0; i < keys.size(); i += Input::TypedKeyCapacity - 1)
            Tick(keys.substr(i, Input::TypedKeyCapacity - 1));
    }
    // Function keys travel in the same strings as letters, one character each, so they can be
    // mixed in one tick. Fn is TypedF1 + n - 1: F7 is TypedF1 + 6.
    static std::string Key(int code) { return std::string(1, static_cast<char>(code)); }
    std::string MenuText(int item) const { return UI::GetMenuItemForPlayer(item, 0).text; }

    // In milliseconds, moved on by Tick alone. It starts well past the recording's end at 5000,
    // yet playback begins at 0: playback time is counted from the recording's start and not from
    // this clock.
    int time = 10000;
};

TEST_F(PlaybackScreens, EnteringPlaysTheRecordingFromItsStartUnderItsPlayersName) {
    EXPECT_EQ(Recording::GetMode(), Recording::ModePlaying);
    EXPECT_EQ(Recording::GetPlaybackTime(), 0);
    EXPECT_EQ(Game::GetPlayingRun(), 1) << "the recording's run";
    ASSERT_NE(Playback::GetPanel(), nullptr);
    const GG_Actor* name =
        static_cast<GG_Movie_impl*>(Playback::GetPanel()->getMovie())->findById(Playback::PlayerNameActor);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getText(), "Ann");
    // The cast turns the boarder into the base pointer the camera holds, so that the two compare
    // as the same type.
    EXPECT_EQ(UserCamera::GetTarget(), static_cast<MOriented*>(Game::GetBoarder()));
}

TEST_F(PlaybackScreens, TypedKeysRestartPauseSlowDownAndOpenTheOtherScreens) {
    Tick();
    Tick();
    EXPECT_EQ(Recording::GetPlaybackTime(), 40);
    Tick(Key(TypedF1 + 6));  // F7
    EXPECT_TRUE(Playback::IsIconOn(Playback::IconRestart));
    EXPECT_EQ(Recording::GetPlaybackTime(), 20) << "F7 restarts, and the tick plays on";
    Tick();
    EXPECT_FALSE(Playback::IsIconOn(Playback::IconRestart)) << "lit for its tick";
    Tick(Key(TypedF1 + 8));  // F9
    EXPECT_EQ(Recording::GetMode(), Recording::ModePaused);
    EXPECT_EQ(GameLoop::GetTimeScale(), 0.0f) << "paused, the world stands still";
    // Read after the F9 tick, so the checks below do not depend on what that tick itself did to
    // the time.
    const int paused = Recording::GetPlaybackTime();
    Tick();
    EXPECT_EQ(Recording::GetPlaybackTime(), paused);
    Tick(Key(TypedF1 + 8));
    EXPECT_EQ(Recording::GetMode(), Recording::ModePlaying) << "F9 again plays on";
    EXPECT_EQ(Recording::GetPlaybackTime(), paused + 20);
    Tick(Key(TypedF1 + 9));  // F10
    EXPECT_EQ(Playback::GetSpeed(), 0.25f);
    EXPECT_EQ(GameLoop::GetTimeScale(), 0.25f);
    // A step of 20 at speed 0.25 is 5 ms, on top of the 20 from resuming.
    EXPECT_EQ(Recording::GetPlaybackTime(), paused + 25) << "a quarter of the step";
    Tick(Key(TypedF1 + 9));
    EXPECT_EQ(Playback::GetSpeed(), 1.0f) << "F10 twice: normal speed";
    // Had F7 been taken too, the restart would have put the playback time back to 0.
    Tick(Key(TypedF1 + 4) + Key(TypedF1 + 6));  // F5, then F7 in the same tick
    EXPECT_EQ(UI::GetMode(), UI::ModeRecordingSelect) << "F5 opens the list";
    EXPECT_NE(Recording::GetPlaybackTime(), 0) << "the keys after F5 are not taken";
    Enter(UI::ModePlayback);
    Tick(Key(TypedF1 + 5));  // F6
    EXPECT_EQ(UI::GetMode(), UI::ModeRecordingName) << "F6 opens the name entry";
}

TEST_F(PlaybackScreens, HeldKeysAndTheMouseOverThePanelWindThreeTimesAsFast) {
    struct Case {
        const char* what;
        std::vector<int> held;
        float mouseX;  // GUI x on the buttons' row; beyond 2: the mouse away from the panel
        int mouseButtons;
        bool paused;
        // The time scale and the distance belong together: -3 times the 20 ms step is -60, 3 times
        // is 60, and 0 while paused moves nothing.
        float scale;
        int moved;
        int litIcon;  // -1: none
    };
    // Mouse buttons 1 and 4 both wind, but hovering without a button does not, nor does a click on
    // another icon. With LEFT and RIGHT together LEFT wins. An x of 9 is pixel 2480, far outside
    // the 640 wide window.
    const Case cases[] = {
        {"LEFT", {ButtonLeft}, 9.0f, 0, false, -3.0f, -60, Playback::IconRewind},
        {"F8", {ButtonF8}, 9.0f, 0, false, -3.0f, -60, Playback::IconRewind},
        {"RIGHT", {ButtonRight}, 9.0f, 0, false, 3.0f, 60, Playback::IconFastForward},
        {"F12", {ButtonF12}, 9.0f, 0, false, 3.0f, 60, Playback::IconFastForward},
        {"a button over 103", {}, ButtonX(Playback::IconRewind), 1, false, -3.0f, -60, Playback::IconRewind},
        {"a button over 102", {}, ButtonX(Playback::IconFastForward), 4, false, 3.0f, 60, Playback::IconFastForward},
        {"no button over 103", {}, ButtonX(Playback::IconRewind), 0, false, 1.0f, 20, -1},
        {"a button over play", {}, ButtonX(Playback::IconPlay), 1, false, 1.0f, 20, -1},
        {"LEFT while paused", {ButtonLeft}, 9.0f, 0, true, -3.0f, -60, Playback::IconRewind},
        {"nothing while paused", {}, 9.0f, 0, true, 0.0f, 0, -1},
        {"LEFT and RIGHT", {ButtonLeft, ButtonRight}, 9.0f, 0, false, -3.0f, -60, Playback::IconRewind},
    };
    for (const Case& c : cases) {
        // Entering again must start the recording playing. A pause carried over from the case
        // before would turn the F9 below into a resume.
        Enter(UI::ModePlayback);
        Recording::AdvancePlayback(2000);
        if (c.paused) Tick(Key(TypedF1 + 8));
        Input::SetMouse(PixelX(c.mouseX), PixelY(ButtonY), c.mouseButtons);
        // Taken after the possible F9 tick, so the difference covers the winding tick alone.
        const int before = Recording::GetPlaybackTime();
        Tick("", c.held);
        EXPECT_EQ(GameLoop::GetTimeScale(), c.scale) << c.what;
        EXPECT_EQ(Recording::GetPlaybackTime() - before, c.moved) << c.what;
        EXPECT_EQ(Playback::IsIconOn(Playback::IconRewind), c.litIcon == Playback::IconRewind) << c.what;
        EXPECT_EQ(Playback::IsIconOn(Playback::IconFastForward), c.litIcon == Playback::IconFastForward) << c.what;
        // One tick with the mouse away and nothing held stands for the release; winding must not
        // have changed whether the recording was paused.
        Input::SetMouse(0, 0, 0);
        Tick();
        EXPECT_EQ(Recording::GetMode(), c.paused ? Recording::ModePaused : Recording::ModePlaying)
            << c.what << ": released, it plays or pauses as before";
        EXPECT_EQ(GameLoop::GetTimeScale(), c.paused ? 0.0f : 1.0f) << c.what;
    }
}

TEST_F(PlaybackScreens, TheCameraChangesShotEveryFewSecondsUnlessCtrlIsHeldAndAtOnceOnCtrl) {
    UserCamera::SetMode(NoShotMode);
    Tick();
    EXPECT_NE(UserCamera::GetMode(), NoShotMode) << "the first shot at once";
    UserCamera::SetMode(NoShotMode);
    Tick("", {}, 100);
    EXPECT_EQ(UserCamera::GetMode(), NoShotMode) << "the next one 3 to 5 s later";
    // 50 ticks of 100 ms and the one before make 5100 ms since the last shot, beyond the longest
    // wait of 5 s, so a shot is due and Ctrl alone holds it back.
    for (int i = 0; i < 50; ++i) Tick("", {ButtonCtrl}, 100);
    EXPECT_EQ(UserCamera::GetMode(), NoShotMode) << "Ctrl held keeps the shot";
    Tick();
    EXPECT_NE(UserCamera::GetMode(), NoShotMode) << "released, the overdue shot comes";
    UserCamera::SetMode(NoShotMode);
    // This time the press goes through Input, and the new window lets the next tick see it. A shot
    // came just 20 ms earlier, well short of the 3 s minimum, so a change now can come from the
    // press alone.
    Input::SetButton(ButtonCtrl, 1, true);
    Input::NextEventWindow();
    Tick("", {ButtonCtrl});
    EXPECT_NE(UserCamera::GetMode(), NoShotMode) << "a press of Ctrl changes the shot at once";
}

using TestWindow::Frame;
using TestWindow::SavedFrame;

// The lit button's blue beside its symbol, and the unlit button's grey.
bool IsLit(const Frame& frame, int icon) {
    // The sample lies about 19 pixels right of the button's centre and 18 above it, clear of the
    // symbol. Grey has nearly equal channels and fails the second condition even when it is
    // bright.
    const unsigned char* p = frame.At(PixelX(ButtonX(icon) + 0.08f), PixelY(ButtonY + 0.075f));
    return p[2] > 180 && p[2] > p[0] + 80;
}

TEST_F(PlaybackScreens, ThePanelDrawsWithItsIconsAlsoAfterTheListAndTheNameEntry) {
    Frame frame = SavedFrame(TestEnvironment::OutputDir() + "/playback-panel.ppm");
    // PixelX and PixelY hold for this width alone; with another one the samples below would hit
    // the wrong places.
    ASSERT_EQ(frame.width, 640);
    EXPECT_TRUE(IsLit(frame, Playback::IconPlay)) << "playing";
    EXPECT_FALSE(IsLit(frame, Playback::IconPause));
    // Both keys are taken in one tick, as neither leaves the screen.
    Tick(Key(TypedF1 + 8) + Key(TypedF1 + 9));  // paused and slow
    frame = SavedFrame(TestEnvironment::OutputDir() + "/playback-panel-paused-slow.ppm");
    EXPECT_TRUE(IsLit(frame, Playback::IconPause));
    EXPECT_TRUE(IsLit(frame, Playback::IconSlow));
    EXPECT_FALSE(IsLit(frame, Playback::IconPlay));
    Tick(Key(TypedF1 + 5));  // F6: the name entry, and back
    Handler()->MenuAction(1, UI::ActionBack, time);
    ASSERT_EQ(UI::GetMode(), UI::ModePlayback);
    Tick(Key(TypedF1 + 4));  // F5: the list, and back through "Cancel"
    ASSERT_EQ(UI::GetMode(), UI::ModeRecordingSelect);
    // No recording was saved in this test, so the list has four rows and item 3 is "Cancel".
    Handler()->MenuAction(3, UI::ActionSelect, time);
    ASSERT_EQ(UI::GetMode(), UI::ModePlayback);
    ASSERT_NE(Playback::GetPanel(), nullptr) << "made again on the entry after it was released";
    frame = SavedFrame(TestEnvironment::OutputDir() + "/playback-panel-again.ppm");
    EXPECT_TRUE(IsLit(frame, Playback::IconPlay)) << "the panel draws again";
    EXPECT_FALSE(IsLit(frame, Playback::IconLoad));
    // x -1.15 is pixel 44, left of the first button, and the rows are 408 and 360: one point on
    // the bar and one above it, compared by the sum of their channels.
    const unsigned char* panel = frame.At(PixelX(-1.15f), PixelY(-0.7f));
    const unsigned char* above = frame.At(PixelX(-1.15f), PixelY(-0.5f));
    EXPECT_LT(panel[0] + panel[1] + panel[2], above[0] + above[1] + above[2]) << "the panel's dark bar over the snow";
}

TEST_F(PlaybackScreens, TheListHoldsTheMountainsRecordingsSortedAndLoadsTheChosenIntoSlot0) {
    Enter(UI::ModeRecordingSelect);
    EXPECT_EQ(UI::GetMenuItemCountForPlayer(0), 4) << "the title, a gap, another and Cancel";
    EXPECT_EQ(MenuText(3), "    Cancel    ");
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 3);
    Handler()->MenuAction(3, UI::ActionLeft, time);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayback) << "any action on Cancel";

    Recording::SelectSlot(1);
    Recording::SetPlayerName("Bob");
    // Saved before "Ann-1200", so the order in the list cannot come from the order of saving.
    ASSERT_TRUE(Recording::Save("bob-800"));
    Recording::SetPlayerName("Ann");
    ASSERT_TRUE(Recording::Save("Ann-1200"));
    Recording::SetMode(Recording::ModeRecording, time);  // a recording made on another mountain
    Recording::SetMode(Recording::ModeStopped, time);
    ASSERT_TRUE(Recording::Save("Elsewhere"));
    const std::string elsewhere = directory.Read("Recordings/Elsewhere.qvr");
    // The mountain's name starts at byte 8 of the file. It is cut out by its own length and
    // another put in its place, so the file stays in the directory but must not appear in the
    // list.
    TestEnvironment::ReplaceFile(
        directory.File("Recordings/Elsewhere.qvr"),
        elsewhere.substr(0, 8) + "Kaltberg" + elsewhere.substr(8 + strlen(Game::GetMountainName())));
    Enter(UI::ModeRecordingSelect);
    EXPECT_EQ(MenuText(0), "     Choose a recording     ");
    EXPECT_EQ(MenuText(2), "Ann-1200");
    EXPECT_EQ(MenuText(3), "bob-800");
    EXPECT_EQ(MenuText(5), "    Cancel    ");
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 2);
    // Row 3 is now "bob-800", where "Cancel" stood in the empty list; the player's name "Bob"
    // shows which file was loaded.
    Handler()->MenuAction(3, UI::ActionSelect, time);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayback);
    EXPECT_EQ(Recording::GetSelectedSlot(), 0);
    EXPECT_STREQ(Recording::GetPlayerName(), "Bob");
    EXPECT_EQ(Recording::GetMode(), Recording::ModePlaying) << "playback starts the loaded recording";
    EXPECT_TRUE(Recording::HasData(1)) << "the ridden run stays in slot 1";
}

TEST_F(PlaybackScreens, TheNameEntryProposesTakesWhatANameMayHoldAndSaves) {
    Recording::SetPlayerName("../x");
    Enter(UI::ModeRecordingName);
    EXPECT_EQ(MenuText(0), "  Enter Recording Name  ");
    EXPECT_EQ(MenuText(1), "x-1200_") << "no path in the proposed name";
    // One backspace for each character of "x-1200"; the underscore is the cursor and not part of
    // the name.
    Type(std::string(6, '\b'));
    EXPECT_EQ(MenuText(1), "_");
    // The leading "1- " is dropped because no letter has come yet. After the Z the digit, hyphen
    // and space are kept, while \xE9 and F1 are refused.
    Type("1- Z9- \xE9" + Key(TypedF1));
    EXPECT_EQ(MenuText(1), "Z9- _") << "a name begins with a letter";
    Type(std::string(4, '\b'));
    Type("\r");
    Handler()->MenuAction(1, UI::ActionSelect, time);
    EXPECT_EQ(UI::GetMode(), UI::ModeRecordingName) << "Enter with an empty name saves nothing";
    // A name stops at 58 characters: the last 12 of the 70 are dropped, and 58 backspaces empty it
    // again.
    Type(std::string(70, 'a'));
    EXPECT_EQ(MenuText(1), std::string(58, 'a') + "_");
    Type(std::string(58, '\b'));
    Type("Run\rs");
    EXPECT_EQ(MenuText(1), "Runs_") << "keys after Enter are still taken";
    Handler()->MenuAction(1, UI::ActionSelect, time);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayback);
    EXPECT_TRUE(Recording::Exists("Runs"));
    Enter(UI::ModeRecordingName);
    // A proposed name stands there, yet selecting it straight after entering saves nothing and
    // stays on the screen.
    Handler()->MenuAction(1, UI::ActionSelect, time);
    EXPECT_EQ(UI::GetMode(), UI::ModeRecordingName) << "nothing typed yet: not done";
    Handler()->MenuAction(1, UI::ActionBack, time);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayback);
}

}  // namespace
