// Loading and clearing mountains in the running game loop, on fixture mountains: the frame's
// messages, the order of the scripts and functions, the loading screen's captions and progress.
#include "game/MountainLoad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/GameLoopOpen.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/InputThread.h"
#include "core/Lua.h"
#include "core/Render.h"
#include "core/Timer.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "gamegui/GG_Actor.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "support/FixtureMountain.h"
#include "support/TestWindow.h"
#include "terrain/LoadProgress.h"

namespace {

using TestWindow::GameLoopWindow;

// Four bytes with the low byte first, so Word(12) is 0C 00 00 00 on a machine of either byte
// order. The tests build a mountain file's header from two of them, a marker and then a version.
std::string Word(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The Lua global "steps" as one text, the load's steps having appended their names.
std::string Steps() {
    // Null becomes the empty text, since a std::string can't be built from a null pointer.
    const char* steps = Config::GetString("steps");
    return steps != nullptr ? steps : "";
}

// The files log names the mountain file once the load has opened it.
std::string fileLog;
// Reads the log afresh at each call, so the answer holds for the moment of the call. The whole
// line must match, and a log that can't be opened yet counts as no.
bool MountainFileOpened() {
    std::ifstream in(fileLog);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "Order/Order.qvt") return true;
    }
    return false;
}

// The "or ''" lets whichever step comes first start the text, and the space at the end keeps the
// names apart. The step's name goes between single quotes in the Lua chunk, so it must not hold
// one itself.
void AppendStep(const char* step) { Lua::DoString((std::string("steps = (steps or '') .. '") + step + " '").c_str()); }

class MountainLoad : public GameLoopWindow {
protected:
    // Open leaves the fixture mountain loaded, which the assertion confirms, and Clear takes it
    // away again. Each test therefore starts in an open game loop with no mountain and with empty
    // function lists.
    void SetUp() override {
        GameLoopWindow::SetUp();
        Game::ResetFunctionLists();
        GameLoop::Open();
        ASSERT_STREQ(Game::GetMountainName(), TestEnvironment::FixtureMountainName);
        Game::Clear();
    }
    void TearDown() override {
        // The lists go before the window does, so that a function registered by one test isn't
        // called in the window's teardown or in the next test's load.
        Game::ResetFunctionLists();
        GameLoopWindow::TearDown();
    }

    // A mountain file of these bytes, data/<name>/<name>.qvt.
    void WriteMountainFile(const std::string& name, const std::string& bytes) {
        directory.Write("data/" + name + "/" + name + ".qvt", bytes);
    }

    // Gives the empty text when the load succeeds, so a test that expects a message fails if
    // nothing was thrown. The message is copied into the returned string before the error object
    // goes away.
    std::string LoadError(const std::string& name) {
        try {
            Game::LoadMountain(name.c_str());
        } catch (const Error& error) {
            return error.Message();
        }
        return "";
    }
};

TEST_F(MountainLoad, ABadFrameOrAMissingFileEndsTheLoadWithItsMessage) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Versions 11 and 13 lie on either side of the accepted 12. 0x80000000 tells a signed
    // comparison from an unsigned one: as a signed number it is below 12 and so old, while
    // unsigned it would be far above and reported as a new format. The foreign file carries the
    // right version, so its marker alone is what is refused.
    const Case cases[] = {
        {"Foreign", Word(0x12345678) + Word(12), "Input file 'Foreign.qvt' is not a Kestrune terrain."},
        {"Old", Word(0xFFFFFFFF) + Word(11), "Input file 'Old.qvt' is an old version.  Resave from latest Pistorel."},
        {"Negative", Word(0xFFFFFFFF) + Word(0x80000000), "Input file 'Negative.qvt' is an old version.  Resave from latest Pistorel."},
        {"Newer", Word(0xFFFFFFFF) + Word(13),
         "Input file 'Newer.qvt' is in a new format.  You need an updated kestrune.exe in order to load it."},
    };
    for (const Case& c : cases) {
        WriteMountainFile(c.name, c.bytes);
        EXPECT_EQ(LoadError(c.name), c.message) << c.name;
        EXPECT_EQ(GameLoop::GetInputPauseCount(), 0) << c.name << ": the pause is undone as the error passes";
    }
    EXPECT_EQ(LoadError("Missing"), "Can't open mountain data file 'Missing.qvt' for input.");
}

TEST_F(MountainLoad, ANameTooLongFailsAfterItsPreloadScriptRan) {
    // One character over the limit, yet still short enough to be a directory name, so the preload
    // script can be put there and found.
    const std::string name(252, 'n');
    directory.Write("data/" + name + "/preload.lua", "preloaded = 1");
    EXPECT_EQ(LoadError(name), "Game::LoadMountain: mountain name too long.");
    // The script's Lua global is read through Config, as both look at the same values. It is set,
    // so the script ran before the length was checked.
    EXPECT_TRUE(Config::GetBool("preloaded"));
    // The longest name allowed gets past the length check and fails only later, at opening,
    // because no such file was written. With ".qvt" it makes 255 characters, the usual limit of a
    // file name.
    const std::string longest(251, 'n');
    EXPECT_EQ(LoadError(longest), "Can't open mountain data file '" + longest + ".qvt' for input.") << "251 is allowed";
}

TEST_F(MountainLoad, ScriptsAndFunctionsRunInTheLoadsOrder) {
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Order"));
    directory.Write("data/Order/preload.lua", "steps = (steps or '') .. 'preload '");
    directory.Write("data/Order/postload.lua", "steps = (steps or '') .. 'postload '");
    directory.Write("data/cloudy.lua", "steps = (steps or '') .. 'cloudy '");
    // The functions registered below capture nothing, so the log's path reaches them through this
    // variable.
    fileLog = directory.File("data/files-used.txt");
    // The step's name depends on whether the mountain file is open yet, so the one text compared
    // below checks both the order of the steps and that init functions run before the opening and
    // post-load functions after it.
    Game::RegisterInitFunction([] { AppendStep(MountainFileOpened() ? "init-after-open" : "init"); });
    Game::RegisterPostLoadFunction([] { AppendStep(MountainFileOpened() ? "postload-function" : "postload-before-open"); });
    Game::RegisterClearFunction([] { AppendStep("clear"); });

    Game::LoadMountain("Order");
    // The mountain's own postload.lua runs after the registered functions, and the shared
    // cloudy.lua comes last. "clear" is absent because loading alone doesn't call the clear
    // functions.
    EXPECT_EQ(Steps(), "preload init postload-function postload cloudy ");
    EXPECT_STREQ(Game::GetMountainName(), "Order");
    EXPECT_STREQ(Utility::GetDataPrefix(), "Order/");

    Game::Clear();
    EXPECT_EQ(Game::GetMountainName(), nullptr);
    EXPECT_EQ(Steps(), "preload init postload-function postload cloudy clear ");
}

TEST_F(MountainLoad, AnotherMountainLoadsAfterAClear) {
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "First"));
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Second"));
    Game::LoadMountain("First");
    Game::Clear();
    // Both the name and the data prefix must move on, or the second mountain's files would be
    // looked up in the first one's directory.
    Game::LoadMountain("Second");
    EXPECT_STREQ(Game::GetMountainName(), "Second");
    EXPECT_STREQ(Utility::GetDataPrefix(), "Second/");
}

TEST_F(MountainLoad, AnOverflowedFunctionListFailsBeforeTheFirstStep) {
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Full"));
    directory.Write("data/Full/preload.lua", "preloaded = 1");
    // The "<=" registers one function more than the list holds. Registering doesn't throw here;
    // the overflow comes out as an error of the next load.
    for (int i = 0; i <= Game::MaxFunctions; ++i) Game::RegisterPostLoadFunction([] {});
    EXPECT_EQ(LoadError("Full"), "PostLoadFunctionCount exceeded.");
    // The preload script is the earliest step that can be seen from outside, so its global being
    // unset shows that the load stopped before doing anything.
    EXPECT_FALSE(Config::GetBool("preloaded"));
    EXPECT_EQ(Game::GetMountainName(), nullptr);
}

// The step caption (actor 500) of the loading movie, read while the mountain loads. The load's
// player shares the cached movie.
std::string captionDuringLoad;
// Runs as a post-load function, in the middle of a load. The text is copied before the player is
// released, and a missing actor or text reads as empty, so the test then fails on its comparison
// and not on a null pointer.
void ReadStepCaption() {
    GG_Player* player = GameLoop::CreateMoviePlayer("loading_message.ggm");
    ASSERT_NE(player, nullptr);
    const GG_Actor* actor = static_cast<GG_Movie_impl*>(player->getMovie())->findById(500);
    captionDuringLoad = actor != nullptr && actor->getText() != nullptr ? actor->getText() : "";
    player->release();
}

TEST_F(MountainLoad, CaptionsComeFromTheLanguageOrTheirFallback) {
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Captioned"));
    // Puts the movie in the cache before the load, so that the player made in ReadStepCaption and
    // the load's own player get the same movie and see the same actor text.
    GameLoop::PreloadMovie("loading_message.ggm");
    Game::RegisterPostLoadFunction(ReadStepCaption);  // after the regions' caption, the last

    Game::LoadMountain("Captioned");
    EXPECT_EQ(captionDuringLoad, "regions");
    Game::Clear();

    // The caption is looked up as text, then the language, then "ui", then the caption's name. The
    // registered function outlives Game::Clear, so the second load reads the caption again.
    ASSERT_TRUE(Lua::DoString("text = { xx = { ui = { regions_caption = 'zones' } } }"));
    Config::SetString("Language", "xx");
    Game::LoadMountain("Captioned");
    EXPECT_EQ(captionDuringLoad, "zones");
    Config::SetString("Language", "en");
}

// Reports progress past the redraw interval and tells whether the loading screen was shown: every
// shown frame reads "BlitUVOffset" anew.
bool progressRedrew = false;
// The offset is first drawn as 0 and then set to 0.25 without drawing. Render still holds 0 at
// that point, so finding 0.25 after the update means that LoadProgress::Update itself showed a
// frame.
void ReportProgress() {
    Config::SetFloat("BlitUVOffset", 0.0f);
    Render::ShowFrame();
    Config::SetFloat("BlitUVOffset", 0.25f);
    // Must be longer than the redraw interval, or the update would skip the redraw even with the
    // handler connected.
    Timer::Sleep(120);
    LoadProgress::Update();
    progressRedrew = Render::GetBlitOffset() == 0.25f;
    Config::SetFloat("BlitUVOffset", 0.0f);
}

TEST_F(MountainLoad, ProgressRedrawsTheLoadingScreenOnceConnected) {
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Progress"));
    Game::RegisterInitFunction(ReportProgress);

    // An earlier test or the game loop may have connected a handler, so it is taken out explicitly
    // for the first load.
    LoadProgress::SetHandler(nullptr);
    Game::LoadMountain("Progress");
    EXPECT_FALSE(progressRedrew) << "nothing happens while the seam is unset";
    Game::Clear();

    Game::ConnectLoadProgress();
    Game::LoadMountain("Progress");
    EXPECT_TRUE(progressRedrew) << "the loading screen was shown";
}

}  // namespace
