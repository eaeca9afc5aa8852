// Every movie the game plays, as the build writes them: it loads without a log error, each actor
// text the code sets is there, it lasts long enough, and a movie the game holds at its end keeps
// every part drawn there. Screens that play movies add their rows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamegui/GG_File.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GG_Script.h"
#include "gamegui/GameGUI.h"
#include "support/TestEnvironment.h"

namespace {

// What the game needs from one movie, so that a changed movie which no longer fits the code fails
// here and not on the screen.
struct GameMovie {
    const char* name;
    std::vector<int> actorIds;  // the texts the game sets
    // Decides whether the end of the movie is checked: only a movie held there must still show its
    // parts.
    int playMode;               // as the game plays it
    // A lower bound, not the exact length. 1 asks only that the movie isn't empty in time.
    int leastDuration;          // ms
};

// The ids must match those the game's code passes to setActorText. A row without ids still has its
// loading, length and end checked.
const GameMovie Movies[] = {
    {"preintro.ggm", {}, GG_PLAYMODE_HANG, 1},
    {"loading_message.ggm", {500, 501}, GG_PLAYMODE_LOOP, 1},
    {"hud-menu.ggm", {600}, GG_PLAYMODE_HANG, 1},
    {"player_status.ggm", {601, 602, 603, 604}, GG_PLAYMODE_HANG, 1},
    {"hud.ggm", {1000, 1001}, GG_PLAYMODE_HANG, 1},
    {"bonus.ggm", {1010, 1011}, GG_PLAYMODE_HANG, 2000},
    {"runintro.ggm", {403}, GG_PLAYMODE_HANG, 1000},
    {"runinfo_text.ggm", {400, 401, 402, 403, 301, 304, 305, 306, 309, 311, 312, 313}, GG_PLAYMODE_HANG, 1},
    {"scoresheet.ggm", {315}, GG_PLAYMODE_HANG, 500},
    {"scoresheet_text.ggm", {301, 302, 303, 304, 305, 306, 309, 310, 312, 313, 314}, GG_PLAYMODE_HANG, 1},
    {"vcr_static.ggm", {}, GG_PLAYMODE_LOOP, 100},
    {"loading.ggm", {}, GG_PLAYMODE_HANG, 500},
    {"attract.ggm", {1100, 1101, 1102, 1103}, GG_PLAYMODE_LOOP, 10000},
    {"credits.ggm", {1006}, GG_PLAYMODE_LOOP, 20000},
    {"outro.ggm", {1104, 1105}, GG_PLAYMODE_HANG, 2000},
    {"vcr.ggm", {110}, GG_PLAYMODE_LOOP, 1},
    {"vcr_load.ggm", {}, GG_PLAYMODE_LOOP, 1},
    {"vcr_save.ggm", {}, GG_PLAYMODE_LOOP, 1},
    {"vcr_restart.ggm", {}, GG_PLAYMODE_LOOP, 1},
    {"vcr_rew.ggm", {}, GG_PLAYMODE_LOOP, 1},
    {"vcr_pause.ggm", {}, GG_PLAYMODE_LOOP, 1},
    {"vcr_slow.ggm", {}, GG_PLAYMODE_LOOP, 1},
    {"vcr_play.ggm", {}, GG_PLAYMODE_LOOP, 1},
    {"vcr_ffwd.ggm", {}, GG_PLAYMODE_LOOP, 1},
};

TEST(GameMovies, EachLoadsCarriesItsTextsLastsAndHoldsItsPartsAtTheEnd) {
    TestEnvironment::TempDir logDirectory;
    // The log goes to the current directory, so the test moves to a temporary one before
    // restarting it. Being declared after logDirectory, this is undone first, and the directory is
    // left before it is removed.
    TestEnvironment::ScopedChdir inside(logDirectory.Path());
    GG_LogRestart();
    GG_Viewport viewport = {0, 0, 640, 480};
    GameGUI* gui = nullptr;
    GG_GUICreate(&viewport, nullptr, &gui);
    GG_SetCurrentPath((TestEnvironment::BuildDir() + "/data/gui/").c_str());
    for (const GameMovie& row : Movies) {
        GG_Movie* movie = nullptr;
        // Without a movie the rest of the row would use a null pointer, so this ends the test
        // where the later checks let it go on.
        ASSERT_EQ(gui->loadMovie(row.name, &movie), GG_OK) << row.name;
        for (int id : row.actorIds) EXPECT_EQ(movie->setActorText(id, "text"), GG_OK) << row.name << " has no actor " << id;
        const int duration = movie->getDuration();
        EXPECT_GE(duration, row.leastDuration) << row.name;
        const GG_Script* script = static_cast<GG_Movie_impl*>(movie)->getScript();
        ASSERT_NE(script, nullptr) << row.name;
        for (const auto& child : script->getChildren()) {
            // A looping movie starts over, so its parts may end at different times. The mode is
            // the row's, not the child's, so the first child settles it for all of them.
            if (row.playMode != GG_PLAYMODE_HANG) break;
            // In a held movie of 2000 ms, a part that starts at 500 must last 1500: ending sooner
            // it would vanish from the held picture. The script's direct children are checked, not
            // what is nested in them.
            EXPECT_EQ(child->getStart() + child->getDuration(), duration)
                << row.name << ": " << child->getActor()->getName() << " is gone while the movie is held at its end";
        }
        movie->release();
    }
    // Released before the log is read, so that errors logged while letting go are found as well.
    gui->release();
    GG_SetCurrentPath(nullptr);
    std::ifstream in(logDirectory.File("gamegui.log"));
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_EQ(log.str().find("error"), std::string::npos) << log.str();
}

}  // namespace
