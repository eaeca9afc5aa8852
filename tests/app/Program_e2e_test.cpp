// The real program in a temporary copy of the runnable tree: start-up, frames, keys through the
// console, the quit event and the exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/Timer.h"
#include "support/GameRunner.h"

namespace {

using TestEnvironment::GameRunner;

void ExpectNoTargetPlatformText(const std::string& text, const char* where) {
    for (const char* platform : {"Amiga", "OS4", "PowerPC"}) {
        EXPECT_EQ(text.find(platform), std::string::npos) << where << " names " << platform << ":\n" << text;
    }
}

TEST(ProgramEndToEnd, RunsFramesAndShutsDownInOrderOnSigterm) {
    GameRunner game;
    game.Start({"Fullscreen=0"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    ExpectNoTargetPlatformText(game.WindowTitle(), "the window title");
    EXPECT_NE(game.WindowTitle().find("Kestrune"), std::string::npos) << game.WindowTitle();
    ASSERT_TRUE(game.WaitForFirstFrame()) << "no frame was drawn:\n" << game.Output();
    Timer::Sleep(200);  // more frames

    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
    const std::string output = game.Output();
    EXPECT_EQ(output.rfind("Kestrune 1.00 Linux\n", 0), 0u) << output;
    ExpectNoTargetPlatformText(output, "the output");
    EXPECT_EQ(output.find("While closing"), std::string::npos) << output;
    EXPECT_NE(game.ReadFile("config.txt").find("Fullscreen = \"0\"\n"), std::string::npos) << game.ReadFile("config.txt");
    std::ifstream frame(game.FirstFramePath(), std::ios::binary);
    std::string header(15, 0);
    frame.read(header.data(), 15);
    EXPECT_EQ(header, "P6\n640 480\n255\n");
}

TEST(ProgramEndToEnd, KeysTypedIntoTheConsoleRunAsLua) {
    GameRunner game;
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0"})) << game.Output();
    game.SendKeys({"grave"});
    game.RunConsoleCommand("SaveFramePPM='" + game.File("typed.ppm") + "'");
    game.SendKeys({"grave"});
    EXPECT_TRUE(game.WaitForFile("typed.ppm")) << "the typed command did not run in window " << game.WindowId()
                                               << " (" << game.WindowTitle() << "):\n" << game.Output();
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
}

TEST(ProgramEndToEnd, WithoutDataDirectoryTheProgramExitsWith1) {
    GameRunner game;
    game.Remove("data");
    game.Start({"Fullscreen=0"});
    EXPECT_EQ(game.WaitForExit(), 1);
    EXPECT_NE(game.Output().find("Couldn't change to subdirectory 'data'."), std::string::npos) << game.Output();
    EXPECT_FALSE(game.FileExists("config.txt")) << "nothing was opened, so nothing was saved";
}

// A save that fails at quit does not end the game badly: the status stays 0, and stderr (the
// console is gone by then) says which setting was not kept and why. Under a file-size limit the
// write fails with EFBIG instead of the game dying of SIGXFSZ, at the quit-time save and at a
// "SaveFramePPM" frame alike.
TEST(ProgramEndToEnd, ASaveThatFailsAtQuitIsReportedOnStderr) {
    const struct {
        const char* name;
        void (*arrange)(GameRunner& game);
        const char* reason;
    } cases[] = {
        {"config.txt is a directory", [](GameRunner& game) { game.WriteFile("config.txt/inside", "kept"); },
         "can't read config.txt: Is a directory"},
        {"a file-size limit",
         [](GameRunner& game) {
             game.WriteFile("config.txt", "Sound = \"0\"\n" + std::string(100000, ' ') + "\n");
             game.SetFileSizeLimit(64 * 1024);
         },
         "can't write 'config.txt': File too large"},
    };
    for (const auto& c : cases) {
        GameRunner game;
        c.arrange(game);
        ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0"})) << c.name << ":\n" << game.Output();
        Timer::Sleep(200);  // more frames
        EXPECT_EQ(game.QuitAndWait(), 0) << c.name << ":\n" << game.Output();
        const std::string expected = std::string("Setting Fullscreen not saved: ") + c.reason + "\n";
        EXPECT_NE(game.Output().find(expected), std::string::npos) << c.name << ":\n" << game.Output();
    }
}

// Without a display the game asks SDL for X11 only (SDL's text-mode fallbacks would take the
// terminal over and wipe the message) and names the display it could not open.
TEST(ProgramEndToEnd, WithoutADisplayTheMessageNamesItAndTheStatusIs1) {
    const struct {
        const char* display;  // null: not set
        const char* message;
    } cases[] = {
        {nullptr, "Couldn't open the display: DISPLAY is not set."},
        {":987", "Couldn't open the display ':987'."},
    };
    for (const auto& c : cases) {
        GameRunner game;
        game.UnsetEnv("SDL_VIDEODRIVER");
        if (c.display != nullptr) game.SetEnv("DISPLAY", c.display);
        else game.UnsetEnv("DISPLAY");
        game.Start({"Fullscreen=0"});
        EXPECT_EQ(game.WaitForExit(), 1) << game.Output();
        const std::string output = game.Output();
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_EQ(output.find("\x1b"), std::string::npos) << "no terminal control sequences:\n" << output;
        EXPECT_FALSE(game.FileExists("config.txt")) << "nothing was opened, so nothing was saved";
    }
}

}  // namespace
