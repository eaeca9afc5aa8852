// The front end in the real program on Brenvale, steered by keys: the pre-intro and the attract
// screen, a key to the name entry, a new player's name, the main menu, the sound and resolution
// options, the guided course from its fly-over to the score sheet and the finish menu, and the
// VCR: the ridden run played back, saved under the proposed name, listed and loaded again; the
// quit question; what config.txt, the player's file and the local table hold afterwards, with
// pictures of the attract screen, the main menu, the score sheet and the playback to the test output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Console.h"
#include "game/Player.h"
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

// The frame as it shows now (under the console's line), to the test output: the console stops the
// game while it is open, so the picture is of the screen before it opened (movies that advance
// only with the game, as the attract screen's, are not drawn meanwhile).
// A command longer than the console's edit line loses its end (here the closing quote) and does
// nothing, so a long name fails here rather than as a frame that never comes.
void SaveFrame(GameRunner& game, const std::string& outputName) {
    const std::string command = "SaveFramePPM='" + game.File(outputName) + "'";
    ASSERT_LE(command.size(), static_cast<size_t>(Console::EditLength)) << "a shorter name for " << command;
    game.SendKeys({"grave"});
    game.RunConsoleCommand(command);
    ASSERT_TRUE(game.WaitForFile(outputName)) << game.Output();
    game.SendKeys({"grave"});
    TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/" + outputName, game.ReadFile(outputName));
}

void Settle(int ms = 400) { usleep(static_cast<useconds_t>(ms) * 1000); }

TEST(FrontEndEndToEnd, FromTheAttractScreenThroughTheMenusOptionsAndARunToTheQuit) {
    GameRunner game;
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0", "OGLModeIndex=6"})) << game.Output();
    TestEnvironment::ReplaceFile(TestEnvironment::OutputDir() + "/frontend-attract.ppm", ReadWhole(game.FirstFramePath()));
    game.SendKeys({"grave"});
    game.RunConsoleCommand("ConsoleHeight = 1");  // the pictures taken under the console keep clear of it
    game.SendKeys({"grave"});
    Settle();

    // Ctrl+F10 leaves the attract screen (Ctrl selects) and saves a screenshot on the way.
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
    ASSERT_NO_FATAL_FAILURE(SaveFrame(game, "frontend-main-menu-800x600.ppm"));
    EXPECT_EQ(PpmSize(game.ReadFile("frontend-main-menu-800x600.ppm")), std::make_pair(800, 600))
        << "the window took the mode's size";
    Settle();

    // The guided course from "Carve now!": a key in the fly-over, the countdown, the ride without
    // a key to the finish and the score sheet, whose best score goes to the local table as the
    // tally ends; selecting on it then leads to the finish menu, and its "Exit" to the main menu.
    game.SendKeys({"Return"});
    Settle(1500);
    game.SendKeys({"Return"});
    ASSERT_TRUE(game.WaitForFile("PlayerData/Brenvale.local-hs.txt", 120000)) << "no score kept:\n" << game.Output();
    Settle(1000);
    ASSERT_NO_FATAL_FAILURE(SaveFrame(game, "frontend-score-sheet.ppm"));
    Settle();
    game.SendKeys({"Return"});  // the finish menu
    Settle();
    game.SendKeys({"Down", "Return"});
    Settle();

    // The VCR: the ridden run plays back; F6 saves it under the proposed name, F5 lists the
    // mountain's recordings and loading it plays it; back to the main menu.
    game.SendKeys({"Down", "Return"});  // "VCR", past the empty rows
    Settle(1000);
    ASSERT_NO_FATAL_FAILURE(SaveFrame(game, "frontend-playback-early.ppm"));
    Settle(2000);
    ASSERT_NO_FATAL_FAILURE(SaveFrame(game, "frontend-playback-late.ppm"));
    EXPECT_NE(game.ReadFile("frontend-playback-early.ppm"), game.ReadFile("frontend-playback-late.ppm")) << "it plays on";
    game.SendKeys({"F6"});
    Settle();
    game.SendKeys({"Return"});  // the proposed name
    Settle(1000);
    std::string saved;
    for (const std::string& name : TestEnvironment::NamesIn(game.File("Recordings")))
        if (name.compare(0, 8, "Snowfox-") == 0) saved = name;
    ASSERT_FALSE(saved.empty()) << "the run saved as Snowfox-<score>:\n" << game.Output();
    game.SendKeys({"F5"});
    Settle();
    ASSERT_NO_FATAL_FAILURE(SaveFrame(game, "frontend-recordings.ppm"));
    Settle();
    game.SendKeys({"Return"});  // the cursor on the first recording: the one saved
    Settle(1500);
    ASSERT_NO_FATAL_FAILURE(SaveFrame(game, "frontend-loaded-early.ppm"));
    Settle(2000);
    ASSERT_NO_FATAL_FAILURE(SaveFrame(game, "frontend-loaded-late.ppm"));
    EXPECT_NE(game.ReadFile("frontend-loaded-early.ppm"), game.ReadFile("frontend-loaded-late.ppm"))
        << "the loaded recording plays";
    game.SendKeys({"Escape"});  // back: the main menu
    Settle();
    game.SendKeys({"Escape"});  // the quit question
    Settle();
    game.SendKeys({"Return"});  // Yes
    EXPECT_EQ(game.WaitForExit(), 0) << game.Output();

    const std::string config = game.ReadFile("config.txt");
    EXPECT_EQ(ConfigLine(config, "MasterVolume"), "MasterVolume = \"55\"") << config;
    EXPECT_EQ(ConfigLine(config, "OGLModeIndex"), "OGLModeIndex = \"7\"") << config;
    const std::string profile = game.File("PlayerData/Snowfox.qvp");
    FILE* file = fopen(profile.c_str(), "rb");
    ASSERT_NE(file, nullptr) << "the new player's profile was saved";
    const std::vector<PlayerFile::Record> records = PlayerFile::Read(file, profile.c_str());
    fclose(file);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mountain, "brenvale");
    EXPECT_EQ(records[0].lastRun, 0) << "the guided course completed";
    EXPECT_GT(records[0].bestScores[0], 0);
    const std::string table = game.ReadFile("PlayerData/Brenvale.local-hs.txt");
    EXPECT_EQ(table.compare(0, 2, "1 "), 0) << table;
    EXPECT_NE(table.find("\nSnowfox\n"), std::string::npos) << table;
    const std::string log = game.ReadFile("data/gamegui.log");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
