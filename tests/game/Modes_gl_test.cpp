// The modes in the running game loop on the fixture mountain: idle players routed at the tick,
// each player's keys reaching their cursor and handler, the status movies' labels, where menus
// stand in the real fonts, and a frame of a titled menu over the mountain.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ModeTestSupport.h"
#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Sound.h"
#include "core/Timer.h"
#include "game/Game.h"
#include "game/Score.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "game/UserCamera.h"
#include "game/MountainLoad.h"
#include "gamegui/GG_Actor.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GameGUI.h"
#include "overlay/OverlayWindow.h"
#include "overlay/Text.h"
#include "support/FixtureMountain.h"
#include "support/SavedFrame.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"
#include "world/Model.h"

namespace {

using ModeTest::Log;
using ModeTest::Modes;
using Strings = std::vector<std::string>;
using TestWindow::GameLoopWindow;

class ModesInTheLoop : public GameLoopWindow {
protected:
    void SetUp() override {
        // The window and the program directory have to be there before the loop opens, so the base
        // class goes first.
        GameLoopWindow::SetUp();
        GameLoop::Open();
    }
    void TearDown() override {
        // The settings outlive the fixture, and either one left on would send idle players of a
        // later test to another mode.
        Config::SetBool("PerfTest", false);
        Config::SetBool("Camera", false);
        UI::ClearModeHandlers();  // the tests' handlers are gone before the loop closes
        GameLoopWindow::TearDown();
    }
};

InputSample Sample(int time = 1000, int step = 20) {
    InputSample sample{};
    sample.time = time;
    sample.step = step;
    // Milliseconds to seconds: a step of 20 gives 0.02. The braces above leave the remaining
    // fields zero.
    sample.stepSeconds = step * 0.001f;
    return sample;
}

// The text of actor id in the player's movie.
std::string ActorText(GG_Player* player, int id) {
    // A missing movie or actor becomes a readable word, so that a failed comparison prints which
    // of the two was absent instead of crashing.
    if (player == nullptr) return "(no movie)";
    const GG_Actor* actor = static_cast<GG_Movie_impl*>(player->getMovie())->findById(id);
    if (actor == nullptr) return "(no actor)";
    return actor->getText() != nullptr ? actor->getText() : "";
}

// A target standing still.
class Post : public MOriented {
public:
    // Nothing moves it, so the location a test sets is the one the camera finds.
    void Update(const InputSample&) override {}
};

// The log without the per-tick updates.
Strings Actions() {
    Strings actions;
    for (const std::string& line : Log()) {
        // The seven characters compared are "update" and its space. The order of the remaining
        // lines is kept.
        if (line.compare(0, 7, "update ") != 0) actions.push_back(line);
    }
    return actions;
}

TEST_F(ModesInTheLoop, IdlePlayersGoToTheAttractModeOrWhatTheSettingsAskForAtTheNextTick) {
    struct Case {
        bool perfTest, camera;
        int mode;
    };
    // With both settings on the mode is 35, not 31: the performance test is asked about before the
    // camera.
    const Case cases[] = {{false, false, 1}, {false, true, 31}, {true, true, 35}};
    for (const Case& c : cases) {
        // A new set for each case puts all four slots back to idle, without which there would be
        // nothing to route.
        Modes modes({1, 31, 35});
        Config::SetBool("PerfTest", c.perfTest);
        Config::SetBool("Camera", c.camera);
        UI::Update(Sample(40));
        const std::string open = "open " + std::to_string(c.mode) + " p0 t40";
        // The log names the current player, not the slot being opened, so four lines with p0 mean
        // that player 0 stayed current while all the slots were routed. The 40 is the sample's
        // time, handed on to Open.
        EXPECT_EQ(Log(), (Strings{open, open, open, open, "update " + std::to_string(c.mode) + " p0"}))
            << "all four slots go, the one player below the count updates";
        for (int player = 0; player < UI::MaxPlayers; ++player) EXPECT_EQ(UI::GetModeForPlayer(player), c.mode) << c.mode;
        Log().clear();
        // The slots are no longer idle at the second tick, so a further open line would mean that
        // routing had run again.
        UI::Update(Sample(60));
        EXPECT_EQ(Log(), (Strings{"update " + std::to_string(c.mode) + " p0"})) << "routed once";
    }
}

TEST_F(ModesInTheLoop, EachPlayersKeysMoveTheirCursorAndReachTheirHandler) {
    struct Case {
        int players;
        int code;
        std::vector<int> cursors;  // each player's, from 1 on a three-item menu
        Strings actions;
    };
    // The cursor starts on the middle of three items, so a step either way shows as 0 or 2 and
    // never meets the menu's ends. Moving the cursor calls no handler; left, right, select and
    // back leave the cursor alone and arrive as actions 1, 2, 0 and 3 with the item it stands on.
    const Case cases[] = {
        {2, ButtonUp, {0, 1}, {}},
        {2, ButtonSpace, {0, 1}, {}},
        {2, ButtonDown, {2, 1}, {}},
        {2, ButtonShift, {2, 1}, {}},
        {2, ButtonLeft, {1, 1}, {"action 5 p0 i1 a1"}},
        {2, ButtonRight, {1, 1}, {"action 5 p0 i1 a2"}},
        {2, ButtonCtrl, {1, 1}, {"action 5 p0 i1 a0"}},
        {2, ButtonReturn, {1, 1}, {"action 5 p0 i1 a0"}},
        {2, ButtonAlt, {1, 1}, {"action 5 p0 i1 a3"}},
        {2, ButtonEscape, {1, 1}, {"action 5 p0 i1 a3"}},
        {2, ButtonPlayer1Up, {1, 0}, {}},
        {2, 10, {1, 0}, {}},
        {2, ButtonPlayer1Down, {1, 2}, {}},
        {2, 9, {1, 2}, {}},
        {2, ButtonPlayer1Left, {1, 1}, {"action 5 p1 i1 a1"}},
        {2, ButtonPlayer1Right, {1, 1}, {"action 5 p1 i1 a2"}},
        {2, 8, {1, 1}, {}},  // player 1 has no select key of its own
        {4, ButtonPlayer3Up, {1, 1, 1, 0}, {}},
        {4, ButtonPlayer3Left, {1, 1, 1, 1}, {"action 5 p3 i1 a1"}},
        {1, ButtonPlayer1Up, {1, 1}, {}},  // one player: player 1's keys do nothing
        {1, ButtonPlayer1Down, {1, 1}, {}},
        {1, ButtonPlayer1Left, {1, 1}, {}},
        {1, ButtonPlayer1Right, {1, 1}, {}},
    };
    for (const Case& c : cases) {
        Modes modes({5});
        // Modes does not set the count when it is built but puts it back to 1 when it goes, so
        // each case sets its own.
        SetPlayerCount(c.players);
        // Putting the players in mode 5 logs an open for each of them; Put clears the log
        // afterwards, which leaves the tick's own lines.
        Modes::Put({5, 5, 5, 5});
        for (int player = 0; player < UI::MaxPlayers; ++player) {
            // All four slots get a menu, also those above the player count, so a key that reached
            // a player who is not taking part would still move a cursor.
            for (int item = 0; item < 3; ++item) UI::SetMenuItemForPlayer(item, "item", true, 0xFFFFFFFF, player);
            UI::SetMenuCursorForPlayer(1, player);
        }
        // The last player is made current on purpose. With two players a key for player 0 must be
        // logged as p0 although player 1 was current, and player 1 must be current again after the
        // tick.
        SetCurrentPlayer(c.players - 1);
        // Events left by the window or an earlier case would otherwise be handled in this tick
        // too.
        Input::FlushEvents();
        Input::SetButton(c.code, 1, true);
        Input::SetButton(c.code, 0, true);  // the release does nothing
        Input::NextEventWindow();
        UI::Update(Sample());
        std::vector<int> cursors;
        // The row decides how many players are compared: a one-player case lists two cursors, to
        // show that player 1's stays at 1.
        for (size_t player = 0; player < c.cursors.size(); ++player) {
            cursors.push_back(UI::GetMenuCursorForPlayer(static_cast<int>(player)));
        }
        EXPECT_EQ(cursors, c.cursors) << c.code << " with " << c.players;
        EXPECT_EQ(Actions(), c.actions) << c.code << " with " << c.players;
        EXPECT_EQ(GetCurrentPlayer(), c.players - 1) << "the current player is the one the tick found";
        Input::FlushEvents();
    }
}

TEST_F(ModesInTheLoop, StatusLabelsNameThePlayersOneAloneAndNumberedWithSeveral) {
    // No handlers are needed here, but the object also puts the player count back to 1 when the
    // test ends.
    Modes modes({});
    SetCurrentPlayer(0);
    UI::SetPlayerCaption("Ann");
    // In the status movie actor 601 holds the player's name and 603 the label before it; 602 and
    // 604 are the same pair for the mountain.
    EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 601), "Ann");
    EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 603), "Player:");
    // This assigns the whole global text table, so afterwards "xx" is the one language it holds.
    ASSERT_TRUE(Lua::DoString("text = { xx = { ui = { player_caption = 'Spieler:', mountain_caption = 'Berg:' } } }"));
    Config::SetString("Language", "xx");
    UI::SetPlayerCaption("Ann");
    EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 603), "Spieler:") << "localised";

    // The language is still "xx" from here on. Its player_caption serves a player alone; with two,
    // the labels are expected to be "Player 1:" and "Player 2:", counted from 1 while the calls
    // count from 0.
    SetPlayerCount(2);
    UI::SetPlayerCaption("Ann");
    // SetPlayerCaption writes to the current player's movie, so the player is switched between the
    // two names, and the checks below make sure that Ann's was not overwritten.
    SetCurrentPlayer(1);
    UI::SetPlayerCaption("Bob");
    EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 603), "Player 1:");
    EXPECT_EQ(ActorText(UI::GetStatusMovie(1), 603), "Player 2:");
    EXPECT_EQ(ActorText(UI::GetStatusMovie(1), 601), "Bob");
    EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 601), "Ann");

    // Unlike a player's name, the mountain's goes to all four status movies, although the count is
    // 2.
    UI::SetMountainCaption("Brenvale");
    for (int player = 0; player < UI::MaxPlayers; ++player) {
        EXPECT_EQ(ActorText(UI::GetStatusMovie(player), 602), "Brenvale") << player;
        EXPECT_EQ(ActorText(UI::GetStatusMovie(player), 604), "Berg:") << player;
    }
    // Language is a shared setting and has to go back for the tests that follow.
    Config::SetString("Language", "en");
}

TEST_F(ModesInTheLoop, MenusCentreOnTheirWidestTextAndTheTitleShowsInItsMovie) {
    Modes modes({});
    SetCurrentPlayer(0);
    UI::ClearMenu();
    UI::SetMenuItem(0, "Ride", true, 0xFFFFFFFF);
    UI::SetMenuItem(1, "Options and settings", true, 0xFFFFFFFF);
    // The width is cut to a whole number before the halving, in the same order as the layout;
    // rounding later could differ by a pixel.
    const int widest = static_cast<int>(Text::Width("Options and settings", Text::MenusFont));
    // A width of nearly nothing would put the rows close to the screen's middle and make the
    // centring check say little.
    ASSERT_GT(widest, 100);
    UI::MenuRow rows[UI::MenuItemCount];
    ASSERT_EQ(UI::LayOutMenu(0, rows), 2);
    // Row 0 is the short "Ride", yet its x comes from the longer text in row 1: the rows share one
    // left edge, and the block as a whole is centred on the 640-pixel screen.
    EXPECT_EQ(rows[0].x, (640 - widest) / 2);
    UI::SetMenuTitle("MAIN MENU");
    EXPECT_EQ(ActorText(UI::GetTitleMovie(0), 600), "MAIN MENU");
    EXPECT_EQ(ActorText(UI::GetTitleMovie(1), 600), "") << "each player has a title movie of their own";
    ASSERT_EQ(UI::LayOutMenu(0, rows), 2);
    // With a title the rows no longer depend on their widths: they start at a fixed 358, which
    // leaves the left half to the title.
    EXPECT_EQ(rows[0].x, 358);
}

// A titled menu over the riding screen's display: what a frame of this mode shows.
class MenuOverTheRide : public UI::ModeHandler {
public:
    // The menu is built when the mode opens, so the handler has to be registered before the player
    // is put in the mode.
    void Open(int) override {
        UI::SetMenuTitle("PAUSED");
        UI::SetMenuItem(0, "Resume", true, 0xFFFFFFFF);
        UI::SetMenuItem(1, "Restart", true, 0xFFFFFFFF);
        // A colour of its own lets the frame test tell this item from the white ones: red is full,
        // and green and blue are 0x40, which is 64.
        UI::SetMenuItem(2, "Quit", true, 0xFFFF4040);
    }
    void Close() override {}
    void Update(const InputSample&) override {}
    void Render(View&) override {
        Game::DrawHUD();
        Game::DrawRewindIcons();
    }
    void MenuAction(int, int, int) override {}
};

using TestWindow::Frame;
using TestWindow::SavedFrame;

bool IsWhite(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// The limit on blue keeps white text from being counted as yellow.
bool IsYellow(const unsigned char* p) { return p[0] > 200 && p[1] > 160 && p[2] < 140; }

TEST_F(ModesInTheLoop, AFrameShowsTheTitledMenuWithItsCursorTheScoreAndABonus) {
    MenuOverTheRide handler;
    UI::ClearModeHandlers();
    UI::RegisterModeHandler(UI::ModeMainMenu, &handler);
    SetCurrentPlayer(0);
    // This runs the handler's Open, which sets the title and the three items.
    UI::SetModeForPlayer(UI::ModeMainMenu, 0, 0);
    Game::SetScore(1234);
    // Each rewind allowed has an icon, so this gives the three looked for in the top right corner.
    Config::SetInt("RewindsAllowed", 3);
    Game::AddBonusMessage("Big Air", 250, "", SoundParams{1.0f, 0.0f, 1.0f, false});
    // Six rounds of at least 60 ms make more than a third of a second. Frames have to be drawn in
    // between, so that the movies move on with the time.
    for (int i = 0; i < 6; ++i) {
        GameLoop::Frame();
        Timer::Sleep(60);  // past the movies' fades
    }
    const std::string path = TestEnvironment::OutputDir() + "/modes-menu-hud-bonus.ppm";
    Frame frame = SavedFrame(path);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);

    // The baselines of the three items are 75, 99 and 123. Each box reaches 14 pixels up from its
    // baseline, so it stays clear of the row above, which is 24 away.
    const int rowStep = 24, firstBaseline = 75;
    for (int row = 0; row < 2; ++row) {
        int baseline = firstBaseline + row * rowStep;
        EXPECT_GT(frame.Count(358, baseline - 14, 440, baseline, IsWhite), 20) << "the text of item " << row;
    }
    EXPECT_GT(frame.Count(358, firstBaseline + 2 * rowStep - 14, 440, firstBaseline + 2 * rowStep,
                          [](const unsigned char* p) { return p[0] > 200 && p[1] < 120; }),
              20)
        << "Quit in its own red";
    // The box ends at 356, just short of the text at 358, so the item's own letters cannot be
    // counted as the cursor.
    EXPECT_GT(frame.Count(338, firstBaseline - 18, 356, firstBaseline, IsYellow), 20) << "the cursor left of the first item";
    EXPECT_EQ(frame.Count(338, firstBaseline + rowStep - 18, 356, firstBaseline + rowStep, IsYellow), 0)
        << "no cursor at the second";
    EXPECT_GT(frame.Count(250, 60, 320, 88, IsWhite), 60) << "the title left of the menu";
    // An empty strip between title and menu shows that a title ends before the rows and does not
    // run into them.
    EXPECT_EQ(frame.Count(330, 60, 340, 88, IsWhite), 0) << "and ending before it";
    EXPECT_GT(frame.Count(8, 2, 140, 28, IsWhite), 60) << "the score in the top left corner";
    EXPECT_GT(frame.Count(250, 132, 390, 170, IsYellow), 60) << "the bonus's points above the middle";
    EXPECT_GT(frame.Count(560, 40, 639, 67, IsWhite), 30) << "three rewind icons in the top right corner";
    printf("frame: %s\n", path.c_str());
}

// The box of pointer which drawn at (320, 240) over grey: its light fill and dark outline.
OverlayTest::Box PointerBox(int which) {
    glViewport(0, 0, 640, 480);
    // Half grey is about 128 in each channel, halfway between the pointer's light fill and its
    // dark outline, so both stand out from it.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    UI::DrawCursor(which, 320.0f, 240.0f);
    Overlay::Render();
    // A pixel belongs to the pointer when its red or blue is below 68 or above 188. Smaller
    // differences, such as faint edges, stay outside the box.
    return OverlayTest::BoxOf([](const uint8_t* p) { return abs(p[0] - 128) > 60 || abs(p[2] - 128) > 60; });
}

TEST_F(ModesInTheLoop, PointerImagesAreCentredOnThePoint) {
    OverlayTest::Box cross = PointerBox(1);
    ASSERT_FALSE(cross.Empty());
    // The middle of a box can fall on a half pixel, so the tolerance is wider than the one for the
    // arrow's edges.
    EXPECT_NEAR((cross.left + cross.right) / 2.0f, 320.0f, 1.5f);
    EXPECT_NEAR((cross.top + cross.bottom) / 2.0f, 240.0f, 1.5f);
    OverlayTest::Box arrow = PointerBox(0);
    // The arrow's box starts at the point instead of surrounding it: its image is centred like the
    // cross, but the drawing begins in the middle of the image.
    EXPECT_NEAR(arrow.left, 320, 1) << "the arrow's tip is its image's centre";
    EXPECT_NEAR(arrow.top, 240, 1);
    OverlayTest::Box other = PointerBox(9);
    EXPECT_EQ(other.left, arrow.left) << "an index above 3 draws the arrow";
    EXPECT_EQ(other.bottom, arrow.bottom);
}

TEST_F(ModesInTheLoop, TheCameraObjectUpdatesAmongPlayerZerosObjectsAndGoesWithTheMountain) {
    SetCurrentPlayer(1);  // as a later player's screen might be current during a load
    // The loop was opened with a mountain, so there is a camera object to lose here, and the loop
    // must let go of it together with the mountain.
    Game::Clear();
    EXPECT_EQ(GameLoop::GetCameraObject(), nullptr) << "the frame does not render from a freed object";
    Game::LoadMountain(TestEnvironment::FixtureMountainName);
    UserCamera::CameraObject* camera = UserCamera::GetCameraObject();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(GameLoop::GetCameraObject(), camera);
    // The camera object goes among player 0's objects, which needs a switch of player during the
    // load; the player found before it has to be current again.
    EXPECT_EQ(GetCurrentPlayer(), 1);
    Post target;
    target.SetLocation(vec3{10, 20, 30});
    UserCamera::SetTarget(&target);
    UserCamera::SetMode(0);
    // The player count is 1, so player 0's objects are updated. Had the camera been added under
    // player 1, who is current, it would not have moved to the target's height of 30.
    Model::UpdateObjects(Sample());
    EXPECT_EQ(camera->GetLocation().z, 30.0f) << "updated with one player";
    // The target is a local of this test, so the camera must have dropped its pointer before the
    // test returns; the next line checks that it has.
    Game::Clear();
    EXPECT_EQ(UserCamera::GetTarget(), nullptr);
    EXPECT_EQ(UserCamera::GetCameraObject(), nullptr);
    // Mode and mountain are set again so that TearDown closes the loop with a mountain loaded.
    UserCamera::SetMode(1);
    Game::LoadMountain(TestEnvironment::FixtureMountainName);
}

// A runnable tree without one pointer image.
class WithoutAPointerImage : public GameLoopWindow {};

TEST_F(WithoutAPointerImage, TheMountainLoadStopsNamingIt) {
    // The image has to be gone before the loop opens. That is why this fixture does not open the
    // loop in its SetUp, and the test does it below.
    remove(directory.File("data/cross-cursor.psd").c_str());
    try {
        GameLoop::Open();
        // Reached when nothing was thrown; without it a load that ignored the absent image would
        // pass.
        ADD_FAILURE() << "the game opened without cross-cursor.psd";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.Message()).find("cross-cursor.psd"), std::string::npos) << error.Message();
    }
}

}  // namespace
