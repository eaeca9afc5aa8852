// The mode store and menus without a window, as a windowless harness uses them: registering
// handlers, the switch rules that keep players together, cursor moves, and where menus stand.
#include "game/UI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModeTestSupport.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Lua.h"
#include "game/UIMenu.h"

namespace {

using ModeTest::Log;
using ModeTest::LoggingHandler;
using ModeTest::Modes;
using Strings = std::vector<std::string>;

// A text is looked up in the Lua table "text" by language, then "ui", then its id. A gap at any of
// these levels gives the caller's fallback instead, so a partly translated language still shows a
// caption everywhere.
TEST(UIText, TheLanguagesTextWinsOverTheFallback) {
    Lua::Open();
    ASSERT_TRUE(Lua::DoString("text = { de = { ui = { loading_caption = 'wird geladen...' } } }"));
    Config::SetString("Language", "de");
    EXPECT_STREQ(UI::GetText("loading_caption", "loading..."), "wird geladen...");
    EXPECT_STREQ(UI::GetText("topography_caption", "topography"), "topography") << "no text for this id";
    Config::SetString("Language", "en");
    EXPECT_STREQ(UI::GetText("loading_caption", "loading..."), "loading...") << "no texts for this language";
    // Without a language setting there is no table to choose, so the fallback is used just as for
    // an untranslated language.
    Config::SetString("Language", nullptr);
    EXPECT_STREQ(UI::GetText("loading_caption", "loading..."), "loading...");
    Lua::Close();
}

// A mode has one handler at most. Registering the same pointer again is harmless, while a
// different one throws and leaves the first in place, which the lookup after the catch confirms.
TEST(UIModeHandlers, ASecondHandlerForAModeIsRefusedButTheSameOneIsNot) {
    Modes modes({});
    LoggingHandler first(5), second(5);
    UI::RegisterModeHandler(5, &first);
    EXPECT_NO_THROW(UI::RegisterModeHandler(5, &first));
    // The error is caught by hand because its text is checked too. The ADD_FAILURE is reached only
    // if nothing was thrown.
    try {
        UI::RegisterModeHandler(5, &second);
        ADD_FAILURE() << "a second handler for mode 5 was taken";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(),
                     "UI::RegisterModeHandler(): attempt made to register more than one handler for mode '5'.");
    }
    EXPECT_EQ(UI::GetModeHandler(5), &first);
    EXPECT_EQ(UI::GetModeHandler(6), nullptr);
}

// A close is logged when the mode loses its last player, an open on every entry. Player 0 going
// from 12 to 14 closes nothing, because player 1 is still in 12; player 1 following at t130 does
// close 12. The "p" in the log is the current player, which stays 1 here even while player 0 is
// being moved.
TEST(UIModeSwitch, CloseWhenTheLastPlayerLeavesOpenOnEveryEntry) {
    Modes modes({5, 9, 12, 14});
    SetPlayerCount(2);
    SetCurrentPlayer(1);
    UI::SetModeForPlayer(12, 100, 0);
    UI::SetModeForPlayer(12, 110, 1);
    UI::SetModeForPlayer(14, 120, 0);
    UI::SetModeForPlayer(14, 130, 1);
    EXPECT_EQ(Log(), (Strings{"open 12 p1 t100", "open 12 p1 t110", "open 14 p1 t120", "close 12 p1", "open 14 p1 t130"}))
        << "each entry opens, the last to leave closes, and both run with the caller's current player";
    EXPECT_EQ(GetCurrentPlayer(), 1);

    // Put sets the modes directly, without open or close, and the log compared below holds only
    // what came after it. Mode 9 is the exception to the last-player rule: player 1 is still in
    // it, yet player 0 leaving closes it.
    Modes::Put({9, 9});
    UI::SetModeForPlayer(5, 0, 0);
    EXPECT_EQ(Log(), (Strings{"close 9 p1", "open 5 p1 t0"})) << "the fly-over closes for every player who leaves it";

    Log().clear();
    // Player 1 is still in 9, so player 0 was the only one in 5 and leaving it closes it. Entering
    // 23 and going on to 28 logs nothing, but the mode is stored all the same.
    UI::SetModeForPlayer(23, 0, 0);
    UI::SetModeForPlayer(28, 0, 0);
    EXPECT_EQ(Log(), (Strings{"close 5 p1"})) << "modes without a handler open and close nothing";
    EXPECT_EQ(UI::GetModeForPlayer(0), 28);
}

// Leaving a mode resets the player's items, cursor, list and title together, so the next mode's
// menu starts from nothing. An item that was set before reads as empty, unselectable and white
// afterwards.
TEST(UIModeSwitch, SwitchingClearsThePlayersMenu) {
    Modes modes({5, 6});
    SetCurrentPlayer(0);
    UI::SetModeForPlayer(5, 0, 0);
    UI::SetMenuItem(3, "Options", true, 0xFF00FF00);
    UI::SetMenuList(0, 4, 3);
    UI::SetMenuTitle("MAIN MENU");
    UI::SetModeForPlayer(6, 0, 0);
    EXPECT_EQ(UI::GetMenuItemCountForPlayer(0), 0);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(0), 0);
    const UI::MenuItem& item = UI::GetMenuItemForPlayer(3, 0);
    EXPECT_STREQ(item.text, "");
    EXPECT_FALSE(item.selectable);
    EXPECT_EQ(item.colour, 0xFFFFFFFFu);
    UI::MenuRow rows[UI::MenuItemCount];
    // The switch left no items, so one is needed to get a row whose position can be checked. A
    // title left over would put it at x 358 instead of 320.
    UI::SetMenuItem(0, "Back", true, 0xFFFFFFFF);
    UI::LayOutMenu(0, rows);
    EXPECT_EQ(rows[0].x, 320) << "no title any more: centred (no font is loaded, so nothing is wide)";
}

// The rules that keep players together, each from its players' modes, for the current player.
TEST(UIModeSwitch, SetModeKeepsThePlayersBelowTheCountTogether) {
    // The modes in before and after are listed by player index. They may name more players than
    // the count, to show what happens to those beyond it. The log gives the exact order of closes
    // and opens, with the player who was current during each.
    struct Case {
        const char* what;
        int players, current;
        std::vector<int> before;
        int mode;
        std::vector<int> after;
        Strings log;
    };
    // In "the last to wait", player 1 leaves 9 and enters 37, which leaves nobody below the count
    // outside 37. Player 0 is then moved to 10 without a close, as player 1 is still in 37; player
    // 1 follows, closes 37 and opens 10. Both moves run with player 1 current. The fly-over
    // differs: each player it takes along is made current for their own close and open, and the
    // player who asked comes last.
    const Case cases[] = {
        {"one of two riders crashes: the other still rides, so playing is not closed", 2, 0, {12, 12}, 14, {14, 12},
         {"open 14 p0 t7"}},
        {"back to the menu while another watches the fly-over: to the fly-over instead", 2, 0, {18, 9}, 5, {9, 9},
         {"close 18 p0", "open 9 p0 t7"}},
        {"to the menu while another reads the run's info: to the fly-over", 2, 1, {8, 18}, 5, {8, 9},
         {"close 18 p1", "open 9 p1 t7"}},
        {"to the menu while another waits: to the fly-over", 3, 2, {37, 5, 18}, 5, {37, 5, 9},
         {"close 18 p2", "open 9 p2 t7"}},
        {"to the menu alone", 2, 0, {18, 6}, 5, {5, 6}, {"close 18 p0", "open 5 p0 t7"}},
        {"a player beyond the count in the fly-over holds nobody back", 1, 0, {18, 9}, 5, {5, 9},
         {"close 18 p0", "open 5 p0 t7"}},
        {"the fly-over takes the others in the menu along, each with itself current", 3, 0, {6, 5, 6}, 9, {9, 9, 6},
         {"close 5 p1", "open 9 p1 t7", "open 9 p0 t7"}},
        {"the fly-over leaves players beyond the count", 1, 0, {6, 5}, 9, {9, 5}, {"close 6 p0", "open 9 p0 t7"}},
        {"the first to wait waits", 2, 0, {9, 9}, 37, {37, 9}, {"close 9 p0", "open 37 p0 t7"}},
        {"the last to wait takes everyone to the countdown, once each", 2, 1, {37, 9}, 37, {10, 10},
         {"close 9 p1", "open 37 p1 t7", "open 10 p1 t7", "close 37 p1", "open 10 p1 t7"}},
        {"alone, waiting ends at once", 1, 0, {9, 9}, 37, {10, 9},
         {"close 9 p0", "open 37 p0 t7", "close 37 p0", "open 10 p0 t7"}},
        {"the countdown takes every player below the count", 2, 1, {9, 37, 5}, 10, {10, 10, 5},
         {"close 9 p1", "open 10 p1 t7", "close 37 p1", "open 10 p1 t7"}},
        {"playing takes every player not playing yet", 3, 0, {10, 12, 10}, 12, {12, 12, 12},
         {"open 12 p0 t7", "close 10 p0", "open 12 p0 t7"}},
        {"a player already in the mode stays", 1, 0, {5}, 5, {5}, {}},
        {"any other mode", 2, 0, {5, 5}, 6, {6, 5}, {"open 6 p0 t7"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own set of handlers, covering every mode the table uses, so that each
        // close and open shows up in the log.
        Modes modes({5, 6, 8, 9, 10, 12, 14, 18, 37});
        SetPlayerCount(c.players);
        Modes::Put(c.before);
        SetCurrentPlayer(c.current);
        UI::SetMode(c.mode, 7);
        std::vector<int> after;
        // The loop runs over the expected modes and not over the player count, so players beyond
        // the count are checked as well.
        for (size_t player = 0; player < c.after.size(); ++player) {
            after.push_back(UI::GetModeForPlayer(static_cast<int>(player)));
        }
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(Log(), c.log) << c.what;
        // The fly-over changes the current player while it moves the others, so it has to put the
        // caller's back.
        EXPECT_EQ(GetCurrentPlayer(), c.current) << c.what;
    }
}

// ChangeMode does nothing for a player who is already in the mode, so the call at time 1 leaves no
// entry. The one at time 2 moves player 1 and opens 13, but 5 stays open because player 2 is still
// there.
TEST(UIModeSwitch, ChangeModeAndSetModeForAllSkipPlayersInTheModeAlready) {
    Modes modes({5, 13});
    SetPlayerCount(3);
    Modes::Put({13, 5, 5, 5});
    UI::ChangeMode(13, 1, 0);
    UI::ChangeMode(13, 2, 1);
    EXPECT_EQ(Log(), (Strings{"open 13 p0 t2"}));
    Log().clear();
    // Only player 2 has to move. Mode 5 closes although player 3 is still in it: a player beyond
    // the count does not keep a mode open.
    UI::SetModeForAll(13, 3);
    EXPECT_EQ(Log(), (Strings{"close 5 p0", "open 13 p0 t3"}));
    EXPECT_EQ(UI::GetModeForPlayer(3), 5) << "beyond the count";
}

// Handlers are told in ascending order of mode, not of registration. The handler that logs 30
// serves modes 3 and 31, so it is reached first, through 3, and is not told again at 31.
TEST(UIModeSwitch, HandlersHearOfTheMountainInModeOrderOnce) {
    Modes modes({12, 5});
    LoggingHandler both(30);
    UI::RegisterModeHandler(3, &both);
    UI::RegisterModeHandler(31, &both);
    UI::MountainLoaded();
    UI::MountainCleared();
    EXPECT_EQ(Log(), (Strings{"loaded 30", "loaded 5", "loaded 12", "cleared 30", "cleared 5", "cleared 12"}));
}

// A menu of the texts, each selectable unless it starts with '-'.
void Fill(int player, const std::vector<std::string>& texts) {
    // Clearing first matters when a shorter menu follows a longer one: setting a lower index never
    // lowers the item count, so the old tail would stay.
    UI::ClearMenuForPlayer(player);
    for (size_t i = 0; i < texts.size(); ++i) {
        UI::SetMenuItemForPlayer(static_cast<int>(i), texts[i].c_str(), texts[i][0] != '-', 0xFFFFFFFF, player);
    }
}

// Only items 1 and 3 can be selected. Going down from 3 passes 4, wraps to 0 and passes that too
// before it stops at 1; going up from 1 takes the same way back to 3. The menu belongs to player
// 2, whom the calls name explicitly.
TEST(UIMenu, TheCursorStepsOverUnselectableItemsAndWraps) {
    Modes modes({});
    Fill(2, {"-title", "a", "-gap", "b", "-note"});
    UI::SetMenuCursorForPlayer(0, 2);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(2), 1) << "on an unselectable item the cursor searches forward";
    const int down[] = {3, 1, 3};
    for (int expected : down) {
        UI::MoveCursorToNext(2);
        EXPECT_EQ(UI::GetMenuCursorForPlayer(2), expected);
    }
    const int up[] = {1, 3, 1};
    for (int expected : up) {
        UI::MoveCursorToPrevious(2);
        EXPECT_EQ(UI::GetMenuCursorForPlayer(2), expected);
    }
    UI::SetMenuCursorForPlayer(4, 2);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(2), 1) << "from the last item the search wraps to the first selectable one";
    UI::SetMenuCursorForPlayer(-5, 2);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(2), 1) << "0 or less starts at 0";
    UI::SetMenuCursorForPlayer(99, 2);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(2), 1) << "beyond the items starts at the last";

    // With nothing to select, the search has to end after one round. The cursor then stays where
    // it was clamped, index 7 becoming 2, and moving it either way changes nothing.
    Fill(2, {"-a", "-b", "-c"});
    UI::SetMenuCursorForPlayer(7, 2);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(2), 2) << "nothing selectable: the clamped index";
    UI::MoveCursorToNext(2);
    UI::MoveCursorToPrevious(2);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(2), 2);
    UI::MenuRow rows[UI::MenuItemCount];
    ASSERT_EQ(UI::LayOutMenu(2, rows), 3);
    for (const UI::MenuRow& row : rows) {
        // LayOutMenu filled three rows, so the check stops there and does not look at the rest of
        // the array.
        if (&row == rows + 3) break;
        EXPECT_FALSE(row.cursor) << "no cursor image on an unselectable item";
    }

    // With no items there is nothing to step through: moving and setting must both return and
    // leave the cursor at 0.
    UI::ClearMenuForPlayer(2);
    UI::MoveCursorToNext(2);
    UI::SetMenuCursorForPlayer(3, 2);
    EXPECT_EQ(UI::GetMenuCursorForPlayer(2), 0) << "an empty menu";
}

// Valid indices run from 0 to 99, and anything outside is dropped without changing the count. The
// count is the highest index set plus one, so setting item 99 alone makes it 100.
TEST(UIMenu, ItemsBeyondNinetyNineAreIgnoredAndTextsKeepFiftyNineCharacters) {
    Modes modes({});
    UI::ClearMenu();
    UI::SetMenuItem(100, "beyond", true, 0xFFFFFFFF);
    UI::SetMenuItem(-1, "before", true, 0xFFFFFFFF);
    EXPECT_EQ(UI::GetMenuItemCountForPlayer(0), 0);
    const std::string long60(60, 'x');
    UI::SetMenuItem(99, long60.c_str(), true, 0xFF123456);
    EXPECT_EQ(UI::GetMenuItemCountForPlayer(0), 100);
    EXPECT_EQ(std::string(UI::GetMenuItemForPlayer(99, 0).text), std::string(59, 'x'));
    EXPECT_EQ(UI::GetMenuItemForPlayer(99, 0).colour, 0xFF123456u);
    // A null text is stored as an empty one, so readers of an item always get a string.
    UI::SetMenuItem(4, nullptr, false, 0xFFFFFFFF);
    EXPECT_STREQ(UI::GetMenuItemForPlayer(4, 0).text, "");
    EXPECT_EQ(UI::GetMenuItemCountForPlayer(0), 100) << "a lower index leaves the count";
}

// Without a title the block of rows is centred: three rows of 24 take 72 of the 480 lines, so the
// first stands at 204 and the third at 252. With a title the rows start at the fixed point 358,
// 75, however many there are.
TEST(UIMenu, TitledMenusStandBesideTheTitleOthersInTheMiddle) {
    Modes modes({});
    const int rowStep = 18 + 6;  // the menus font and the gap
    UI::ClearMenu();
    UI::SetMenuItem(0, "Ride", true, 0xFFFFFFFF);
    UI::SetMenuItem(1, "-- note --", false, 0xFF808080);
    UI::SetMenuItem(2, "Quit", true, 0xFFFF0000);
    UI::SetMenuCursor(2);
    UI::MenuRow rows[UI::MenuItemCount];
    ASSERT_EQ(UI::LayOutMenu(0, rows), 3);
    EXPECT_EQ(rows[0].y, (480 - 3 * rowStep) / 2);
    // GetMenuItemY has to agree with LayOutMenu about where a row stands, in both the centred and
    // the titled layout.
    EXPECT_EQ(UI::GetMenuItemY(2), static_cast<float>((480 - 3 * rowStep) / 2 + 2 * rowStep));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].x, 320) << i;
        EXPECT_EQ(rows[i].y, rows[0].y + i * rowStep) << i;
        EXPECT_TRUE(rows[i].shadow) << i;
        EXPECT_EQ(rows[i].cursor, i == 2) << i;
    }
    EXPECT_EQ(rows[1].colour, 0xFF808080u);
    EXPECT_STREQ(rows[2].text, "Quit");

    UI::SetMenuTitle("MAIN MENU");  // no movie before the UI opens: the title is noted all the same
    ASSERT_EQ(UI::LayOutMenu(0, rows), 3);
    EXPECT_EQ(rows[0].x, 358);
    EXPECT_EQ(rows[0].y, 75);
    EXPECT_EQ(rows[2].y, 75 + 2 * rowStep);
    EXPECT_EQ(UI::GetMenuItemY(1), static_cast<float>(75 + rowStep));
}

// The texts a 30-entry list of ten rows shows, "<more>" as "+".
std::string Rows(int player) {
    // Room for every possible item, since LayOutMenu returns how many rows it filled and takes no
    // array size.
    UI::MenuRow rows[UI::MenuItemCount];
    int count = UI::LayOutMenu(player, rows);
    std::string shown;
    for (int i = 0; i < count; ++i) {
        if (!shown.empty()) shown += ' ';
        shown += std::string(rows[i].text) == "<more>" ? "+" : rows[i].text;
        if (rows[i].cursor) shown += '*';
    }
    return shown;
}

// Item 0 is the heading, items 1 to 30 hold the entries 0 to 29, and item 31 is "back", so a
// cursor index is one more than its entry. The list has ten rows, and "<more>" takes the first or
// last of them when entries are hidden on that side. Scrolled by 1, the rows stand for entries 1
// to 10, of which 2 to 9 are readable.
TEST(UIMenu, AThirtyEntryListScrollsWithAnEntryOfMarginAtEitherEnd) {
    Modes modes({});
    // SetMenuList takes no player and works on the current one, so player 1 must be current for
    // the list to land in the menu that Fill wrote.
    SetCurrentPlayer(1);
    std::vector<std::string> texts = {"-head"};
    for (int i = 0; i < 30; ++i) texts.push_back(std::to_string(i));
    texts.push_back("back");
    Fill(1, texts);
    UI::SetMenuList(1, 30, 10);
    UI::SetMenuCursorForPlayer(1, 1);
    EXPECT_EQ(Rows(1), "-head 0* 1 2 3 4 5 6 7 8 + back");
    for (int i = 0; i < 8; ++i) UI::MoveCursorToNext(1);
    EXPECT_EQ(Rows(1), "-head 0 1 2 3 4 5 6 7 8* + back") << "the ninth entry: no scroll yet";
    UI::MoveCursorToNext(1);
    EXPECT_EQ(Rows(1), "-head + 2 3 4 5 6 7 8 9* + back") << "the tenth entry scrolls by one, on the ninth row";
    UI::MoveCursorToNext(1);
    EXPECT_EQ(Rows(1), "-head + 3 4 5 6 7 8 9 10* + back");
    // Cursor index 30 is entry 29, the last one. The list is then scrolled by 20, and as nothing
    // is hidden below, the last row shows an entry instead of "<more>".
    while (UI::GetMenuCursorForPlayer(1) < 30) {
        UI::MoveCursorToNext(1);
        Rows(1);  // the game lays the menu out every frame
    }
    EXPECT_EQ(Rows(1), "-head + 21 22 23 24 25 26 27 28 29* back") << "the last entry takes the last row";
    for (int i = 0; i < 8; ++i) {
        UI::MoveCursorToPrevious(1);
        Rows(1);
    }
    EXPECT_EQ(Rows(1), "-head + 21* 22 23 24 25 26 27 28 29 back") << "up to the first entry shown: no scroll";
    // Entry 20 was behind the upper "<more>". The scroll goes from 20 to 19, so that "<more>" now
    // stands for entry 19 and entry 20 is on the row below it.
    UI::MoveCursorToPrevious(1);
    EXPECT_EQ(Rows(1), "-head + 20* 21 22 23 24 25 26 27 + back") << "onto the last hidden entry: on the second row";
    // Nine moves lead from entry 20 to entry 29 and the tenth leaves the list for "back".
    for (int i = 0; i < 10; ++i) {
        UI::MoveCursorToNext(1);
        Rows(1);
    }
    EXPECT_EQ(Rows(1), "-head + 21 22 23 24 25 26 27 28 29 back*") << "off the list the scroll stays";
}

}  // namespace
