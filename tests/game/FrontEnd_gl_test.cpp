// The front end in the running game loop on the fixture mountain with five runs: the main menu and
// where each item leads, the player count, the quit question, the mountain and run lists, the
// player screens, the attract screen, the options screens, the developer keys and a two-player
// movie, with pictures of the run list and the options to the test output.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/ProgramState.h"
#include "core/Render.h"
#include "core/RenderSettings.h"
#include "game/AttractMode.h"
#include "game/FrontEndMenus.h"
#include "game/Game.h"
#include "game/LocalHighScores.h"
#include "game/MountainLoad.h"
#include "game/OptionsScreens.h"
#include "game/Player.h"
#include "game/PlayerScreens.h"
#include "game/Players.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "gamegui/GG_Actor.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GameGUI.h"
#include "support/FixtureMountain.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"
#include "world/RunStarter.h"

namespace {

using Strings = std::vector<std::string>;
using TestWindow::GameLoopWindow;

constexpr int Select = UI::ActionSelect, Left = UI::ActionLeft, Right = UI::ActionRight, Back = UI::ActionBack;

// Indexed by run number, so RunNames[2] is the run the menus call "Run 3: Bowl". The run list test
// compares its rows against this array in the same order.
const char* const RunNames[] = {"Nursery", "Long Traverse", "Bowl", "Couloir", "Cliffs"};

// Carries a name and nothing else: no description, a par time of 0, and a start that leaves the
// object alone. The menus under test need no more from a run.
class NamedStarter : public RunStarter {
public:
    void Start(MObject&) override {}
    const char* GetName() const override { return name; }
    const char* GetDescription() const override { return nullptr; }
    int GetParTime() const override { return 0; }
    void LoadTexts(int) override {}
    // Not owned. RegisterRuns points it at a string literal, which lives as long as the program.
    const char* name = "";
};

// At file scope because RegisterRuns hands their addresses to Game, so they must outlive a single
// test and the loop it opens.
NamedStarter starters[5];

// Writes the same five names at the same indices each time, so running it again for another
// mountain load or another test changes nothing.
void RegisterRuns() {
    for (int run = 0; run < 5; ++run) {
        starters[run].name = RunNames[run];
        Game::RegisterRunStarter(&starters[run], run);
    }
}

// True for directories as well as files, since stat succeeds for either.
bool FileExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// One step of input at the loop's present time, with no buttons or axes set. The step is in
// milliseconds, so the default 20 gives stepSeconds 0.02. The tests pass larger steps to let menu
// time run quickly.
InputSample Sample(int step = 20) {
    InputSample sample{};
    sample.time = GameLoop::GetTime();
    sample.step = step;
    sample.stepSeconds = step * 0.001f;
    return sample;
}

// Each test gets an open loop with five named runs and drives the menus from the current player's
// side: Enter switches the mode, Act sends an action straight to the mode's handler, and Texts,
// Cursor and ActorText read back what the screen holds.
class FrontEndInTheLoop : public GameLoopWindow {
protected:
    void SetUp() override {
        GameLoopWindow::SetUp();
        // Has to precede OpenLoop, which runs the init functions. The assertion below stops a test
        // early when the runs were not registered, instead of letting every run row fail by
        // itself.
        Game::RegisterInitFunction(RegisterRuns);
        OpenLoop();
        ASSERT_EQ(Game::GetRunCount(), 5);
    }
    void TearDown() override {
        // Clears a quit request left by a test. Together with the reset to player 0 it keeps a
        // test that stopped halfway from passing its state on to the next one.
        ResetProgramState();
        SetCurrentPlayer(0);
        GameLoopWindow::TearDown();
    }

    // The game loop with the front end's screens, which the window's loop forgot.
    static void OpenLoop() {
        // These four must be registered before Open for their screens to exist in the new loop. A
        // test that closes the loop calls this again for the same reason.
        GameLoop::RegisterInitFunction(AttractMode::RegisterMode);
        GameLoop::RegisterInitFunction(FrontEnd::RegisterMenus);
        GameLoop::RegisterInitFunction(PlayerScreens::RegisterScreens);
        GameLoop::RegisterInitFunction(OptionsScreens::RegisterScreens);
        GameLoop::Open();
    }
    // The current player enters mode as a switch from elsewhere does.
    static void Enter(int mode) { UI::SetModeForPlayer(mode, 0, GetCurrentPlayer()); }
    // A menu action on item, by default the cursor's.
    static void Act(int action, int item = -1) {
        // The player is read at the time of the call, so the same helper serves whichever player
        // is current. No key is involved: the handler is called directly, which lets a test act on
        // an item the cursor could not reach, such as an empty row.
        int player = GetCurrentPlayer();
        UI::GetModeHandler(UI::GetMode())->MenuAction(item < 0 ? UI::GetMenuCursorForPlayer(player) : item, action, 0);
    }
    static const UI::MenuItem& Item(int item) { return UI::GetMenuItemForPlayer(item, GetCurrentPlayer()); }
    static std::string Text(int item) { return Item(item).text; }
    static int Cursor() { return UI::GetMenuCursorForPlayer(GetCurrentPlayer()); }
    // The texts of items from..to, "" for empty rows.
    static Strings Texts(int from, int to) {
        // Both ends are included: Texts(2, 5) yields four strings.
        Strings texts;
        for (int item = from; item <= to; ++item) texts.push_back(Text(item));
        return texts;
    }
    // Returns a readable marker instead of a null pointer when the movie, the actor or its text is
    // missing, so a comparison fails with a message rather than a crash.
    static std::string ActorText(GG_Player* player, int id) {
        if (player == nullptr) return "(no movie)";
        const GG_Actor* actor = static_cast<GG_Movie_impl*>(player->getMovie())->findById(id);
        return actor != nullptr && actor->getText() != nullptr ? actor->getText() : "(no text)";
    }
    // Ticks the UI, the game and the objects with the keys pressed since the last tick.
    static void Tick(int step = 20) { GameLoop::Tick(Sample(step)); }
    // Down and then up at once, so the key counts as pressed but is not held over into later
    // ticks.
    static void Press(int code) {
        Input::SetButton(code, 1, true);
        Input::SetButton(code, 0, false);
    }
    // One tick with the keys typed and, when returnPressed, the Return key's press in its window,
    // as a key on the keyboard gives both.
    static void TypeAndTick(const std::string& typed, bool returnPressed) {
        // The press is recorded before the event window moves on and the characters after it, so
        // the update below sees both together. The two are separate arguments because the name
        // entry has to tell a typed "\r" from the press alone.
        if (returnPressed) Press(ButtonReturn);
        Input::NextEventWindow();
        for (char key : typed) Input::PushTypedKey(key);
        UI::Update(Sample());
    }
    // Writes the frame as it would show now to the test output.
    void SaveFrame(const std::string& name) {
        const std::string path = TestEnvironment::OutputDir() + "/" + name;
        // Five steps of 100 ms give the title half a second of UI time. Only the UI is advanced,
        // so the game behind it does not move on.
        for (int frame = 0; frame < 5; ++frame) {  // the title slides in
            UI::Update(Sample(100));
            DrawOneFrame();
        }
        // Set only now, so the file holds the settled frame and not one of the five drawn while
        // the title was moving.
        Config::SetString("SaveFramePPM", path.c_str());
        DrawOneFrame();
        EXPECT_TRUE(FileExists(path)) << path;
    }
    // Finds the first line that starts with the name and a space. The space keeps "Language" from
    // matching a setting whose name merely begins that way. An empty result means the setting is
    // not in the file.
    static std::string ConfigLine(const std::string& text, const std::string& name) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, name.size() + 1, name + " ") == 0) return line;
        }
        return "";
    }
    // Reads the file anew on each call. The options screens write it when they are left or a
    // choice is made, so call this after that step.
    std::string ConfigText() const { return directory.Read("config.txt"); }
};

TEST_F(FrontEndInTheLoop, TheMainMenuOffersItsItemsAndMultiPlayerOnlyWhenEnabled) {
    Game::SelectPlayer("Snowfox");
    // Both values run through the same loop, which also shows that entering the menu again
    // rebuilds its rows from the setting.
    for (bool multiplayer : {false, true}) {
        Config::SetBool("MultiplayerEnabled", multiplayer);
        Enter(UI::ModeMainMenu);
        EXPECT_EQ(Texts(0, 11), (Strings{"Change Player", "Change Mountain", "Run 1: Nursery", "Carve now!", "",
                                         multiplayer ? "Multi Player" : "", "", "VCR", "Heli-Drop", "Options", "Credits",
                                         "Quit"}));
        EXPECT_EQ(Cursor(), 3);
        // From row 3 the next filled row is 5 when Multi Player is there. Without it rows 4, 5 and
        // 6 are all empty and the cursor lands on VCR at 7.
        UI::MoveCursorToNext(0);
        EXPECT_EQ(Cursor(), multiplayer ? 5 : 7) << "the cursor skips empty rows";
        EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 601), "Snowfox");
        EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 602), TestEnvironment::FixtureMountainName);
        EXPECT_TRUE(AttractMode::IsDemoRunning()) << "recordings play behind the menu";
    }
}

TEST_F(FrontEndInTheLoop, EachMainMenuItemLeadsToItsScreenAndBackToTheQuitQuestion) {
    Game::SelectPlayer("Snowfox");
    Config::SetBool("MultiplayerEnabled", true);
    // The last two cases cover the other actions: back asks the quit question even from "Carve
    // now!", and right opens Options just as select does.
    struct Case {
        int item, action, mode;
    } cases[] = {
        {0, Select, UI::ModePlayerQuery},  {1, Select, UI::ModeSelectMountain}, {2, Select, UI::ModeSelectRun},
        {3, Select, UI::ModeRunFlyover},   {5, Select, UI::ModeMultiPlayerQuery}, {7, Select, UI::ModePlayback},
        {8, Select, UI::ModeHeliDrop},     {9, Select, UI::ModeOptions},        {10, Select, UI::ModeCredits},
        {11, Select, UI::ModeQuitQuery},   {3, Back, UI::ModeQuitQuery},        {9, Right, UI::ModeOptions},
    };
    for (const Case& c : cases) {
        // Entered afresh for each case, since the previous case has left the main menu for another
        // screen.
        Enter(UI::ModeMainMenu);
        Act(c.action, c.item);
        EXPECT_EQ(UI::GetMode(), c.mode) << "item " << c.item << " action " << c.action;
    }
    // Written by the first case, as Change Player is the only way in this list that leads to
    // choosing another profile.
    EXPECT_TRUE(FileExists(directory.File("PlayerData/Snowfox.qvp"))) << "Change Player saved the profile";
}

TEST_F(FrontEndInTheLoop, SixtySecondsWithoutMenuInputReturnToTheAttractScreen) {
    Game::SelectPlayer("Snowfox");
    Enter(UI::ModeMainMenu);
    // 599 steps of 100 ms make 59900 ms, just short of the minute. The action then restarts the
    // count, and another 59900 + 99 gives 59999 ms. Had the action not counted, the first step of
    // the second loop would already have reached 60000.
    for (int i = 0; i < 599; ++i) UI::Update(Sample(100));
    Act(Right, 4);  // an action on an empty row still counts as input
    for (int i = 0; i < 599; ++i) UI::Update(Sample(100));
    UI::Update(Sample(99));
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu) << "59999 ms";
    UI::Update(Sample(1));
    EXPECT_EQ(UI::GetMode(), UI::ModeAttract);
}

TEST_F(FrontEndInTheLoop, WithoutAProfileTheMenusShowDashesAndTheRunListLocksFromRunTwo) {
    // The whole test depends on no profile being selected, so it stops here if one is.
    ASSERT_EQ(Game::GetPlayer(), nullptr);
    Enter(UI::ModeMainMenu);
    EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 601), "---");
    Act(Select, 0);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayerQuery) << "Change Player without a profile to save";
    EXPECT_EQ(ActorText(UI::GetStatusMovie(0), 601), "---");
    Enter(UI::ModeSelectRun);
    // Run rows begin at 2, so item 2 is the first run and item 3 the second.
    EXPECT_TRUE(Item(2).selectable);
    EXPECT_FALSE(Item(3).selectable) << "no run completed: only the first is open";
    // Nothing is compared here: the run list only has to draw without a profile to take scores
    // from.
    DrawOneFrame();
}

TEST_F(FrontEndInTheLoop, ThePlayerCountMenuAsksOnlyPlayersNewToTheGame) {
    Game::SelectPlayer("Snowfox");
    Enter(UI::ModeMultiPlayerQuery);
    EXPECT_EQ(Texts(2, 5), (Strings{"One Player", "Two Players", "Three Players", "Four Players"}));
    EXPECT_EQ(Cursor(), 2);
    // Row 3 means two players: the row is the player count plus one. Player 0 goes on to the main
    // menu while the newcomer is sent to the profile question.
    Act(Select, 3);
    EXPECT_EQ(GetPlayerCount(), 2);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeMainMenu);
    EXPECT_EQ(UI::GetModeForPlayer(1), UI::ModePlayerQuery);
    EXPECT_EQ(GetCurrentPlayer(), 0);
    // Stands in for player 1 answering the profile question, so that the next round finds this
    // player already in the main menu.
    UI::SetModeForPlayer(UI::ModeMainMenu, 0, 1);

    Enter(UI::ModeMultiPlayerQuery);
    EXPECT_EQ(Cursor(), 3) << "on the player count";
    // Right chooses like select. Going from two players to three, only player 2 is new and gets
    // the question.
    Act(Right, 4);
    EXPECT_EQ(GetPlayerCount(), 3);
    EXPECT_EQ(UI::GetModeForPlayer(1), UI::ModeMainMenu) << "player 1 was asked before";
    EXPECT_EQ(UI::GetModeForPlayer(2), UI::ModePlayerQuery);
    UI::SetModeForPlayer(UI::ModeMainMenu, 0, 2);

    Enter(UI::ModeMultiPlayerQuery);
    // Dropping to one player and later returning to three shows that players 1 and 2 keep their
    // modes while out of the game: at the end nobody is asked again.
    Act(Select, 2);
    EXPECT_EQ(GetPlayerCount(), 1);
    Enter(UI::ModeMultiPlayerQuery);
    Act(Left, 4);
    EXPECT_EQ(GetPlayerCount(), 1) << "left only goes back";
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    Enter(UI::ModeMultiPlayerQuery);
    Act(Select, 4);
    EXPECT_EQ(GetPlayerCount(), 3);
    for (int player = 0; player < 3; ++player) EXPECT_EQ(UI::GetModeForPlayer(player), UI::ModeMainMenu) << player;
}

TEST_F(FrontEndInTheLoop, ATwoPlayerMovieGetsOneWholeImagePerFrame) {
    const std::string movie = directory.File("two.avi");
    // Recording is switched on before the first frame and off again after the movie is closed, so
    // later frames are not recorded.
    Config::SetString("RecordMoviePath", movie.c_str());
    Config::SetBool("RecordMoviePause", false);
    SetPlayerCount(2);
    for (int frame = 0; frame < 3; ++frame) DrawOneFrame();
    // The movie must be closed before the file is read back, as the test looks at the finished
    // header.
    GameLoop::CloseMovie();
    Config::SetString("RecordMoviePath", nullptr);
    std::ifstream in(movie, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The count occupies bytes 48 to 51, so a shorter file stops the test before it reads past the
    // end.
    ASSERT_GT(bytes.size(), 52u);
    // In an AVI file the RIFF and list headers take 24 bytes and the main header's chunk start 8
    // more. The total frame count is the fifth 32-bit field after that, 32 + 16 = 48, lowest byte
    // first. One image per viewport would have given 6 here instead of 3. Unsigned bytes keep
    // values above 127 from going negative in the sum.
    const unsigned char* total = reinterpret_cast<const unsigned char*>(bytes.data() + 48);  // the frame count
    EXPECT_EQ(total[0] | total[1] << 8 | total[2] << 16 | total[3] << 24, 3) << "one image per frame, not per viewport";
}

TEST_F(FrontEndInTheLoop, TheQuitQuestionQuitsOnYesAndOnBackAndWithoutTheOutroToo) {
    Enter(UI::ModeQuitQuery);
    EXPECT_EQ(Texts(2, 3), (Strings{"Yes", "No"}));
    EXPECT_EQ(Cursor(), 2);
    Act(Select, 3);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    EXPECT_FALSE(IsQuitRequested());
    Enter(UI::ModeQuitQuery);
    // Sent with "No" as the item, to show that back quits whatever row it is given.
    Act(Back, 3);
    EXPECT_TRUE(IsQuitRequested()) << "back quits, with the closing movie";
    // Without this the request from the step before would satisfy the last expectation by itself.
    ResetProgramState();
    // Asserted because a failed removal would leave the closing movie in place and the case
    // without it untested.
    ASSERT_EQ(remove(directory.File("data/gui/outro.ggm").c_str()), 0);
    Enter(UI::ModeQuitQuery);
    Act(Select, 2);
    EXPECT_TRUE(IsQuitRequested()) << "without the movie the game quits at once";
}

TEST_F(FrontEndInTheLoop, TheMountainListMarksTheLoadedOneAndLoadsAnother) {
    // The wrapper is needed because a fatal failure inside the helper only returns from the
    // helper, and the test would go on without its second mountain.
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Alder"));
    directory.Write("data/zinc.qvt", "");
    Enter(UI::ModeSelectMountain);
    // The fixture's row depends on how its name sorts among the others, so it is looked up by
    // text. A failed search leaves -1, which the assertion below also catches.
    int fixture = -1;
    for (int item = 2; item < UI::GetMenuItemCountForPlayer(0); ++item) {
        if (Text(item) == TestEnvironment::FixtureMountainName) fixture = item;
    }
    ASSERT_GT(fixture, 2) << "Alder sorts first";
    EXPECT_EQ(Text(2), "Alder");
    EXPECT_EQ(Item(fixture).colour, FrontEnd::CurrentColour);
    EXPECT_EQ(Cursor(), fixture);
    // The list ends in an empty row and then Cancel, so both are counted from the end and hold for
    // any number of mountains.
    int count = UI::GetMenuItemCountForPlayer(0);
    EXPECT_EQ(Text(count - 2), "");
    EXPECT_EQ(Text(count - 1), "    Cancel    ");
    // Cancel goes back to the main menu and keeps the loaded mountain, which the name check
    // confirms before another one is loaded.
    Act(Select, count - 1);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    EXPECT_STREQ(Game::GetMountainName(), TestEnvironment::FixtureMountainName);

    Enter(UI::ModeSelectMountain);
    Act(Select, 2);
    EXPECT_STREQ(Game::GetMountainName(), "Alder");
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    EXPECT_TRUE(AttractMode::IsDemoRunning()) << "stopped for the load, started again on the new mountain";
}

TEST_F(FrontEndInTheLoop, TheRunListLocksRunsAfterTheNextOneUnlessAllAreAllowedAndShowsScoresOnTheirRows) {
    Game::SelectPlayer("Snowfox");
    // Runs count from 0, so this completes the second one. That opens the third as the next to
    // play: rows for runs 0, 1 and 2 are open, 3 and 4 locked.
    Game::SetCurrentRun(1);
    Game::CompleteRun();
    // One score in the profile and one in the local list, on different runs, so that the picture
    // saved below has scores to show.
    Game::GetPlayer()->SetHighScore(0, 1234);
    LocalHighScores::Submit("Anna", 1, 2500);
    for (bool all : {false, true}) {
        Config::SetBool("AllowAllRuns", all);
        Enter(UI::ModeSelectRun);
        // The heading is found at index 5, so five characters stand before it in the row.
        EXPECT_EQ(Text(1).find("Choose a run:"), 5u);
        EXPECT_FALSE(Item(1).selectable);
        for (int run = 0; run < 5; ++run) {
            bool open = all || run <= 2;
            EXPECT_EQ(Text(run + 2), RunNames[run]);
            EXPECT_EQ(Item(run + 2).selectable, open) << "run " << run << (all ? " with AllowAllRuns" : "");
            // Locked takes precedence, then the current run's colour, then white. With
            // AllowAllRuns no row is locked, so runs 3 and 4 turn white.
            uint32_t colour = !open ? FrontEnd::LockedColour : run == 1 ? FrontEnd::CurrentColour : FrontEnd::White;
            EXPECT_EQ(Item(run + 2).colour, colour) << "run " << run;
        }
        EXPECT_EQ(Text(8), "    Cancel    ");
        EXPECT_EQ(Cursor(), 3) << "on the current run";
    }
    // The laid-out rows are searched by text, since their index need not equal the item's. Each
    // run's text must sit at the height GetMenuItemY reports for item run + 2, as the scores are
    // placed by that.
    UI::MenuRow rows[UI::MenuItemCount];
    int count = UI::LayOutMenu(0, rows);
    for (int run = 0; run < 5; ++run) {
        bool found = false;
        for (int row = 0; row < count; ++row) {
            if (std::string(rows[row].text) != RunNames[run]) continue;
            found = true;
            EXPECT_EQ(rows[row].y, static_cast<int>(UI::GetMenuItemY(run + 2))) << "the scores stand on run " << run << "'s row";
        }
        EXPECT_TRUE(found) << RunNames[run];
    }
    SaveFrame("frontend-run-list.ppm");
    // Item 4 is run 2, which the main menu then shows counted from one as "Run 3".
    Act(Select, 4);
    EXPECT_EQ(Game::GetCurrentRun(), 2);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    EXPECT_EQ(Text(2), "Run 3: Bowl");
}

TEST_F(FrontEndInTheLoop, TheProfileQuestionOffersLoadingOnlyWithSavedPlayersAndBackQuitsWithoutAProfile) {
    Enter(UI::ModePlayerQuery);
    EXPECT_EQ(Texts(0, 1), (Strings{"New Player", "Load Player"}));
    EXPECT_FALSE(Item(1).selectable);
    // Grey marks the row that cannot be chosen, and the cursor starts on New Player because of it.
    EXPECT_EQ(Item(1).colour, 0xFF808080u);
    EXPECT_EQ(Cursor(), 0);
    Act(Back);
    EXPECT_TRUE(IsQuitRequested()) << "back without any profile ends the game";
    ResetProgramState();

    // The length is passed because the text contains zero bytes: without it the string would end
    // after the version byte and the file would be four bytes long.
    const std::string profile("QVP\x03\0\0\0\0", 8);  // version 3, no mountains yet
    // The names and the extension differ in case on purpose. A plain byte comparison would put
    // "Zed" before "anna", and a case-sensitive extension check would miss this file.
    directory.Write("PlayerData/Zed.QVP", profile);
    directory.Write("PlayerData/anna.qvp", profile);
    Enter(UI::ModePlayerQuery);
    EXPECT_TRUE(Item(1).selectable);
    EXPECT_EQ(Cursor(), 1);
    Act(Select, 1);
    ASSERT_EQ(UI::GetMode(), UI::ModePlayerSelect);
    EXPECT_EQ(Texts(2, 5), (Strings{"anna", "Zed", "", "    Cancel    "})) << "a .QVP listed by its name";
    EXPECT_EQ(Cursor(), 2);
    // Cancel returns to the profile question without selecting anyone, so the list can be opened
    // again to pick row 3.
    Act(Select, 5);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayerQuery);
    Act(Select, 1);
    Act(Select, 3);
    ASSERT_NE(Game::GetPlayer(), nullptr);
    EXPECT_STREQ(Game::GetPlayer()->GetName(), "Zed");
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    Enter(UI::ModePlayerSelect);
    EXPECT_EQ(Item(3).colour, FrontEnd::CurrentColour);
    EXPECT_EQ(Cursor(), 3) << "on the current profile";
    // The same back action that ended the game at the start of the test now leads to the main
    // menu, because a profile is in play.
    Enter(UI::ModePlayerQuery);
    Act(Back);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu) << "back with a profile";
    EXPECT_FALSE(IsQuitRequested());
}

TEST_F(FrontEndInTheLoop, TheNameEntryTakesTypedKeysAndReturnWithANameChoosesIt) {
    Enter(UI::ModePlayerQuery);
    Act(Select, 0);
    ASSERT_EQ(UI::GetMode(), UI::ModePlayerName);
    EXPECT_EQ(Texts(0, 1), (Strings{"  Enter Player Name  ", "_"}));
    EXPECT_FALSE(Item(0).selectable);
    EXPECT_EQ(Cursor(), 1);
    // Return arrives in both forms here, yet an empty name is not accepted and the screen stays.
    TypeAndTick("\r", true);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayerName) << "Return on an empty name";
    // The dash is dropped because a name cannot start with one, and the cursor character moves
    // along behind the text.
    TypeAndTick("-Snow", false);
    EXPECT_EQ(Text(1), "Snow_");
    TypeAndTick("", true);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayerName) << "the select key alone is no Return";
    // All four characters come in one update: the letters complete the name before the Return
    // accepts it. The profile's name is the text without the trailing cursor.
    TypeAndTick("fox\r", true);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    ASSERT_NE(Game::GetPlayer(), nullptr);
    EXPECT_STREQ(Game::GetPlayer()->GetName(), "Snowfox");
    Enter(UI::ModePlayerName);
    Act(Back);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayerQuery);
}

TEST_F(FrontEndInTheLoop, TheAttractScreenLeadsToTheMenuTheProfilesOrANewName) {
    Enter(UI::ModeAttract);
    // Each of the three parts uses a different action, since on this screen what matters is the
    // state of the profiles and not the key.
    Act(Select, 0);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayerName) << "nobody saved yet";
    // An empty file is enough: at this point only its presence among the saved players counts.
    directory.Write("PlayerData/Anna.qvp", "");
    Enter(UI::ModeAttract);
    Act(Back, 0);
    EXPECT_EQ(UI::GetMode(), UI::ModePlayerQuery) << "saved players to choose from";
    Game::SelectPlayer("Snowfox");
    Enter(UI::ModeAttract);
    Act(Left, 0);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu) << "a profile in play";
}

TEST_F(FrontEndInTheLoop, AMissingAttractMovieLeavesTheScreenWithoutIt) {
    // The loop is closed and opened again so that the screen is set up with the changed setting in
    // place.
    GameLoop::Close();
    Config::SetString("AttractMovie", "nothing-here.ggm");
    OpenLoop();
    Enter(UI::ModeAttract);
    // Updates and draws a few times, as a missing movie could cause trouble in either.
    for (int i = 0; i < 3; ++i) {
        Tick();
        DrawOneFrame();
    }
    EXPECT_EQ(UI::GetMode(), UI::ModeAttract);
    EXPECT_TRUE(AttractMode::IsDemoRunning());
}

TEST_F(FrontEndInTheLoop, OptionsLeadToTheirScreensAndBackLeadsUp) {
    Enter(UI::ModeOptions);
    EXPECT_EQ(Texts(2, 6), (Strings{"Display", "Sound", "Language", "Weather", "Resolutions"}));
    EXPECT_EQ(Cursor(), 2);
    // In the order of the rows, so screens[i] belongs to item i + 2.
    const int screens[] = {UI::ModeDisplayOptions, UI::ModeSoundOptions, UI::ModeLanguageOptions,
                           UI::ModeWeatherOptions, UI::ModeResolutionsOptions};
    for (int i = 0; i < 5; ++i) {
        Enter(UI::ModeOptions);
        // Right opens a screen like select does, and back from each one returns to Options, not to
        // the main menu.
        Act(Right, 2 + i);
        EXPECT_EQ(UI::GetMode(), screens[i]);
        EXPECT_EQ(Cursor(), 2);
        Act(Back);
        EXPECT_EQ(UI::GetMode(), UI::ModeOptions) << screens[i];
    }
    Act(Back);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
}

TEST_F(FrontEndInTheLoop, TheDisplayScreenStepsItsSettingsShowsThemAndSavesThemWhenLeft) {
    // The values sit at the upper ends on purpose: select wraps both sliders from 10 to 1, while
    // the build limit stays at 16.
    Config::SetFloat("TerrainMeshSlider", 10);
    Config::SetInt("TextureDetailSlider", 10);
    Config::SetInt("SurfaceNodeBuildLimit", 16);
    Config::SetInt("ShowFrameRate", 0);
    // Remembered before the change, so the test only demands that the flag flips and does not
    // depend on how it starts.
    bool lightSpeed = Render::IsLightSpeed();
    Enter(UI::ModeDisplayOptions);
    EXPECT_EQ(Text(2), "Terrain mesh detail: 10");
    Act(Select, 2);
    Act(Select, 3);
    Act(Right, 4);
    Act(Select, 8);
    Act(Right, 9);
    EXPECT_EQ(Texts(2, 4), (Strings{"Terrain mesh detail: 1", "Texture resolution: 1", "Texture build limit: 16"}));
    EXPECT_EQ(Text(8), "Display frame rate: 1");
    EXPECT_NE(Render::IsLightSpeed(), lightSpeed) << "the driver's flag flips with the setting";
    // Taken before Back, while the screen is still showing. The saved settings can only be checked
    // after it.
    SaveFrame("frontend-display-options.ppm");
    Act(Back);
    const std::string config = ConfigText();
    EXPECT_EQ(ConfigLine(config, "TerrainMeshSlider"), "TerrainMeshSlider = \"1\"");
    EXPECT_EQ(ConfigLine(config, "TextureDetailSlider"), "TextureDetailSlider = \"1\"");
    EXPECT_EQ(ConfigLine(config, "ShowFrameRate"), "ShowFrameRate = \"1\"");
}

TEST_F(FrontEndInTheLoop, TheSoundScreenStartsAnUndefinedVolumeAtFiftyAndSavesOnlyWhatIsDefined) {
    // A null value removes the definition, which is different from a volume of 0: the row shows
    // dashes.
    Config::SetString("MasterVolume", nullptr);
    Config::SetInt("CDAudioFiles", 2);
    Enter(UI::ModeSoundOptions);
    EXPECT_EQ(Text(2), "Master Volume: ---");
    Act(Back);
    EXPECT_EQ(ConfigLine(ConfigText(), "MasterVolume"), "") << "never defined, never saved";
    // Shows that the file was written at all, so the missing volume line above is due to the
    // volume being undefined.
    EXPECT_NE(ConfigLine(ConfigText(), "CDAudioFiles"), "");

    Enter(UI::ModeSoundOptions);
    Act(Right, 2);
    EXPECT_EQ(Config::GetInt("MasterVolume"), 55) << "50 first, then a step up";
    EXPECT_EQ(Text(2), "Master Volume: 55");
    // The format is already at its maximum of 2, so the step changes nothing. Three steps left
    // then go 2, 1, 0 and stay at 0.
    Act(Right, 5);
    EXPECT_EQ(Text(5), "OGG=0 MOD=1 XM=2: 2");
    for (int i = 0; i < 3; ++i) Act(Left, 5);
    EXPECT_EQ(Config::GetInt("CDAudioFiles"), 0);
    SaveFrame("frontend-sound-options.ppm");
    Act(Back);
    EXPECT_EQ(ConfigLine(ConfigText(), "MasterVolume"), "MasterVolume = \"55\"");
}

TEST_F(FrontEndInTheLoop, ALanguageChosenRerunsThePreloadScriptAndTheMainMenuSpeaksIt) {
    const std::string preload = directory.Read("data/preload.lua");
    ASSERT_NE(preload.find("text.de.ui"), std::string::npos);
    // Added after the loop has opened, so the Italian text can only appear if choosing the
    // language runs the script again. It defines one text alone, which leaves the others to their
    // fallbacks.
    directory.Write("data/preload.lua", preload + "\ntext.it = {ui = {carve_now = \"Scolpisci ora!\"}}\n");
    Enter(UI::ModeLanguageOptions);
    EXPECT_EQ(Texts(2, 6), (Strings{"English", "Italian", "Polish", "German", "Francais"}));
    Act(Select, 3);
    EXPECT_STREQ(Config::GetString("Language"), "it");
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    EXPECT_EQ(Text(3), "Scolpisci ora!") << "the script ran again";
    EXPECT_EQ(Text(0), "Change Player") << "texts it leaves out keep their fallbacks";

    Enter(UI::ModeLanguageOptions);
    Act(Select, 5);
    EXPECT_EQ(ConfigLine(ConfigText(), "Language"), "Language = \"de\"");
    // Only the menu's own words change: the run's name comes from its starter and stays "Nursery".
    EXPECT_EQ(Texts(0, 3), (Strings{"Spieler wechseln", "Berg wechseln", "Abfahrt 1: Nursery", "Jetzt carven!"}));
    EXPECT_EQ(Texts(9, 11), (Strings{"Optionen", "Mitwirkende", "Beenden"}));
    EXPECT_EQ(ActorText(UI::GetTitleMovie(0), 600), "HAUPTMENUE");
}

TEST_F(FrontEndInTheLoop, AResolutionChosenIsSavedAndResizesTheWindow) {
    Enter(UI::ModeResolutionsOptions);
    // Two rows come before the modes, so the 14 modes fill rows 2 to 15.
    EXPECT_EQ(UI::GetMenuItemCountForPlayer(0), 16);
    EXPECT_EQ(Texts(2, 3), (Strings{"640x480 16bits", "800x600 16bits"}));
    EXPECT_EQ(Text(15), "3840x2160 32bits");
    // The stored index is the row number itself: row 7 saves 7, although it is the sixth mode in
    // the list.
    Act(Select, 7);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
    EXPECT_EQ(Render::GetScreenWidth(), 800);
    EXPECT_EQ(Render::GetScreenHeight(), 600);
    EXPECT_EQ(ConfigLine(ConfigText(), "OGLModeIndex"), "OGLModeIndex = \"7\"");
}

// The screenshots in the working directory, by name.
Strings Screenshots() {
    Strings names;
    DIR* listing = opendir(".");
    // When the directory cannot be opened the condition yields null at once, and the result is an
    // empty list.
    while (const dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
        std::string name = entry->d_name;
        // "screen" plus two digits plus ".psd" makes 12 characters, so longer or shorter names
        // beginning the same way are passed over.
        if (name.compare(0, 6, "screen") == 0 && name.size() == 12) names.push_back(name);
    }
    if (listing != nullptr) closedir(listing);
    // readdir promises no order, and the test compares the list as a whole.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FrontEndInTheLoop, CtrlF10SavesAScreenshotAndCtrlF9TogglesWireframeAlsoAfterALoadByAnotherPlayer) {
    Config::SetInt("Wireframe", 0);
    DrawOneFrame();
    Press(ButtonF10);
    Press(ButtonF9);
    Tick();
    // A second tick follows each press to show that one press acts once and is not repeated.
    // Without Ctrl it also gives the keys another chance to act wrongly.
    Tick();
    EXPECT_EQ(Screenshots(), Strings{}) << "F10 without Ctrl";
    EXPECT_EQ(Config::GetInt("Wireframe"), 0) << "F9 without Ctrl";
    // The first pass uses the mountain loaded in SetUp, the second the one loaded at the end of
    // the first. Wireframe therefore goes 0, 1, 0 and the screenshots number one, then two.
    for (int load = 0; load < 2; ++load) {
        Input::SetCtrlDown(true);
        Press(ButtonF10);
        Press(ButtonF9);
        Tick();
        Tick();
        Input::SetCtrlDown(false);
        EXPECT_EQ(Screenshots().size(), static_cast<size_t>(load + 1)) << "load " << load;
        EXPECT_EQ(Config::GetInt("Wireframe"), load == 0 ? 1 : 0) << "toggled once, load " << load;
        // Loaded while player 1 of two is current, played by one: the keys still work.
        SetPlayerCount(2);
        SetCurrentPlayer(1);
        Game::Clear();
        Game::LoadMountain(TestEnvironment::FixtureMountainName);
        SetCurrentPlayer(0);
        SetPlayerCount(1);
    }
    // The second screenshot took the next number and did not overwrite the first.
    EXPECT_EQ(Screenshots(), (Strings{"screen00.psd", "screen01.psd"}));
}

}  // namespace
