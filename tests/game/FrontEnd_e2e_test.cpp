// The front end in the real program on Brenvale, steered by keys: the pre-intro and the attract
// screen, a key to the name entry, a new player's name, the main menu, the sound and resolution
// options, the start of a run and its crash menu, and the quit question; what config.txt and the
// player's file hold afterwards, with the attract screen's first frame and a screenshot of the
// main menu to the test output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/GameRunner.h"
#include "support/TestEnvironment.h"

namespace {

using TestEnvironment::GameRunner;

// The width and height of a binary PPM; 0 x 0 when it is none.
std::pair<int, int> PpmSize(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    return magic == "P6" ? std::make_pair(width, height) : std::make_pair(0, 0);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

// The line "name = ..." of config.txt; empty when there is none.
std::string ConfigLine(const std::string& config, const std::string& name) {
    std::istringstream lines(config);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, name.size() + 1, name + " ") == 0) return line;
    }
    return "";
}

// F10 with Ctrl held: a screenshot, copied to the test output.
void Screenshot(GameRunner& game, const std::string& shot, const std::string& outputName) {
    game.SendKeys({"F10"});
    ASSERT_TRUE(game.WaitForFile("data/" + shot)) << game.Output();
    TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/" + outputName, game.ReadFile("data/" + shot));
}

void Settle(int ms = 400) { usleep(static_cast<useconds_t>(ms) * 1000); }

TEST(FrontEndEndToEnd, AttractScreenNameEntryMenusOptionsAndQuit) {
    GameRunner game;
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0", "OGLModeIndex=6"})) << game.Output();
    TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/frontend-attract.ppm", ReadWhole(game.FirstFramePath()));
    Settle();

    // Ctrl+F10 leaves the attract screen (Ctrl selects) and saves a screenshot as it goes.
    game.SendKeys({"ctrl+F10"});
    ASSERT_TRUE(game.WaitForFile("data/screen00.psd")) << game.Output();
    Settle();
    game.TypeText("Snowfox");  // s, n and f are other players' keys too
    Settle();
    // Ctrl held from here selects nothing on the name entry, so the main menu can be photographed.
    game.KeyDown("ctrl");
    Settle();
    game.SendKeys({"Return"});
    Settle(1000);
    game.SendKeys({"Down", "Down", "Down"});  // from "Carve now!" past the empty rows to "Options"
    Settle();
    ASSERT_NO_FATAL_FAILURE(Screenshot(game, "screen01.psd", "frontend-main-menu.psd"));
    game.KeyUp("ctrl");
    game.SendKeys({"Return"});
    Settle();
    game.SendKeys({"Down", "Return"});  // Sound
    Settle();
    game.SendKeys({"Right", "Escape"});  // Master Volume from undefined to 50 and up a step; back
    Settle();
    game.SendKeys({"Down", "Down", "Down", "Down", "Return"});  // Resolutions
    Settle();
    game.SendKeys({"Down", "Down", "Down", "Down", "Down", "Return"});  // 800x600 32 bits
    Settle(1500);
    game.Focus();
    game.SendKeys({"grave"});
    game.RunConsoleCommand("SaveFramePPM='" + game.File("resized.ppm") + "'");
    ASSERT_TRUE(game.WaitForFile("resized.ppm")) << game.Output();
    EXPECT_EQ(PpmSize(game.ReadFile("resized.ppm")), std::make_pair(800, 600)) << "the window took the mode's size";
    game.SendKeys({"grave"});
    Settle();

    // A run from "Carve now!": a key in the fly-over, the run's information and the countdown, a
    // few seconds of riding, then back to the crash menu and on back to the main menu. (Run 0
    // without input takes its par of about nine minutes to the finish: the in-process run tests
    // ride it to the score sheet.)
    game.SendKeys({"Return"});
    Settle(1500);
    game.SendKeys({"Return"});
    Settle(9000);
    game.SendKeys({"Escape"});
    Settle();
    game.SendKeys({"Escape"});
    Settle();
    game.SendKeys({"Escape"});  // the quit question
    Settle();
    game.SendKeys({"Return"});  // Yes
    EXPECT_EQ(game.WaitForExit(), 0) << game.Output();

    const std::string config = game.ReadFile("config.txt");
    EXPECT_EQ(ConfigLine(config, "MasterVolume"), "MasterVolume = \"55\"") << config;
    EXPECT_EQ(ConfigLine(config, "OGLModeIndex"), "OGLModeIndex = \"7\"") << config;
    EXPECT_TRUE(game.FileExists("PlayerData/Snowfox.qvp")) << "the new player's profile was saved";
    const std::string log = game.ReadFile("data/gamegui.log");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
