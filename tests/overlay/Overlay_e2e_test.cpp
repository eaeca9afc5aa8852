// The running game's 2-D layers: the pre-intro at start-up, the console opened with backquote
// and its text in a saved frame, the frame-rate text, a bad movie name typed into the console,
// and a GUI log without errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/Timer.h"
#include "support/FixtureMountain.h"
#include "support/GameRunner.h"

namespace {

using TestEnvironment::GameRunner;

constexpr int Width = 640, Height = 480;

// A binary PPM frame of the game's window.
struct Frame {
    int width = 0, height = 0;
    std::string rgb;

    bool IsWhite(int x, int y) const {
        size_t at = (static_cast<size_t>(y) * width + x) * 3;
        return static_cast<unsigned char>(rgb[at]) > 200 && static_cast<unsigned char>(rgb[at + 1]) > 200 &&
               static_cast<unsigned char>(rgb[at + 2]) > 200;
    }
    // White pixels in the rows top..bottom and the columns left..right (inclusive).
    int WhiteIn(int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) count += IsWhite(x, y) ? 1 : 0;
        }
        return count;
    }
};

Frame ReadFrame(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Frame frame;
    std::string magic;
    int maximum = 0;
    in >> magic >> frame.width >> frame.height >> maximum;
    in.get();
    std::stringstream pixels;
    pixels << in.rdbuf();
    frame.rgb = pixels.str();
    if (magic != "P6" || maximum != 255 || frame.rgb.size() != static_cast<size_t>(frame.width) * frame.height * 3) {
        frame = Frame{};
    }
    return frame;
}

// Settings and a sky image that leave the 3-D scene black behind the text: a black sky and fog
// colour from the game's skydome.psd, no clouds, fog at hand and an attract screen that draws
// nothing.
std::vector<std::string> BlackScene(const GameRunner& game, std::vector<std::string> settings) {
    bitmap32 black(15, 1);
    for (int i = 0; i < 15; ++i) black.pixels[i] = 0x000000FFu;
    EXPECT_TRUE(PSD::WriteBitmap(game.File("data/skydome.psd").c_str(), black, false));
    settings.push_back("Clouds=0");
    // The attract screen the game opens on shows nothing over the scene either, and its demo's
    // camera shots see nothing beyond the black fog a unit away.
    settings.push_back("FogDistance=1");
    game.WriteFile("data/gui/blank.ggm", "GAMEGUIMOVIE 1.0\nPOLYGON NOTHING\n  V 0 0 0 0 0 0\n  V 0.1 0 0 0 0 0\n  V 0 0.1 0 0 0 0\nEND\n"
                                         "SCRIPT\n0 NOTHING\n  1000\nEND\nEND\n");
    settings.push_back("AttractMovie=blank.ggm");
    return settings;
}

// The lines of the GUI log that report an error.
std::vector<std::string> ErrorLines(const std::string& log) {
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("error") != std::string::npos || line.find("ERROR") != std::string::npos) errors.push_back(line);
    }
    return errors;
}

// The flat fixture mountain, edge-on to the default camera at the origin: the frame shows the
// 2-D layers alone.
const char* const OnlyTheLayers = "DefaultMountain=Fixture";

TEST(OverlayEndToEnd, PreIntroThenTheConsoleShowsTypedLines) {
    GameRunner game;
    TestEnvironment::WriteEmptyMountain(game.File(""));
    game.Start(BlackScene(game, {"Fullscreen=0", OnlyTheLayers}));
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    int windowShown = Timer::GetTicks();
    ASSERT_TRUE(game.WaitForFirstFrame()) << game.Output();
    EXPECT_GE(Timer::GetTicks() - windowShown, 1000) << "the two-second pre-intro came first";
    EXPECT_NE(game.ReadFile("data/gamegui.log").find("Duration: 2000 ms."), std::string::npos)
        << "the pre-intro movie was read:\n" << game.ReadFile("data/gamegui.log");

    game.Focus();
    game.SendKeys({"grave"});
    game.RunConsoleCommand("print(\"hello\")");
    game.RunConsoleCommand("SaveFramePPM='" + game.File("console.ppm") + "'");
    ASSERT_TRUE(game.WaitForFile("console.ppm")) << "the typed command did not run:\n" << game.Output();
    Frame frame = ReadFrame(game.File("console.ppm"));
    ASSERT_EQ(frame.width, Width);
    ASSERT_EQ(frame.height, Height);

    // Ten lines of 14 rows from the top; the newest at the bottom: "> " with the cursor, the
    // SaveFramePPM command, print's line feed, "hello", the print command.
    const int lineHeight = 14, consoleBottom = 10 * lineHeight;
    EXPECT_GT(frame.WhiteIn(0, 98 - 11, 40, 98), 20) << "\"hello\" on its line";
    EXPECT_GT(frame.WhiteIn(0, 84 - 11, 120, 84), 40) << "the print command above it";
    EXPECT_EQ(frame.WhiteIn(0, 112 - 11, Width - 1, 112 - 4), 0) << "print's line feed shows nothing";
    EXPECT_GT(frame.WhiteIn(0, 0, Width - 1, consoleBottom), 200) << "text in the console's rows";
    EXPECT_EQ(frame.WhiteIn(0, consoleBottom + 6, Width - 1, Height - 1), 0) << "nothing below the console";

    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
    EXPECT_EQ(ErrorLines(game.ReadFile("data/gamegui.log")), std::vector<std::string>{})
        << "the GUI log after start-up and quit";
}

TEST(OverlayEndToEnd, FrameRateTextAppearsWhenShown) {
    GameRunner game;
    TestEnvironment::WriteEmptyMountain(game.File(""));
    ASSERT_TRUE(game.StartAndWaitForFirstFrame(BlackScene(game, {"Fullscreen=0", "ShowFrameRate=1", OnlyTheLayers})))
        << game.Output();
    Frame frame = ReadFrame(game.FirstFramePath());
    ASSERT_EQ(frame.width, Width);
    EXPECT_GT(frame.WhiteIn(5, 1, 300, 15), 60) << "\"fps: \" and four rates at the top left";
    EXPECT_EQ(frame.WhiteIn(0, 20, Width - 1, Height - 1), 0) << "nothing else is white";
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
}

TEST(OverlayEndToEnd, ABadMovieNameTypedIntoTheConsoleLeavesTheGameRunning) {
    GameRunner game;
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0"})) << game.Output();
    game.SendKeys({"grave"});
    game.RunConsoleCommand("h=overlay_play_movie('nope.ggm',0,0)");
    game.RunConsoleCommand("overlay_stop_movie(h)");
    game.RunConsoleCommand("SaveFramePPM='" + game.File("after.ppm") + "'");
    ASSERT_TRUE(game.WaitForFile("after.ppm")) << "the game stopped taking commands:\n" << game.Output();
    EXPECT_TRUE(game.IsRunning());
    // The console's newest lines, bottom up: "> ", SaveFramePPM, overlay_stop_movie, the error
    // line, the play command; the error line reaches further right than the commands around it.
    Frame frame = ReadFrame(game.File("after.ppm"));
    ASSERT_EQ(frame.width, Width);
    EXPECT_GT(frame.WhiteIn(200, 98 - 11, 270, 98), 10) << "the load error is a console line";
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
}

TEST(OverlayEndToEnd, WithoutThePreIntroStartUpEnds) {
    GameRunner game;
    game.Remove("data/gui/preintro.ggm");
    game.Start({"Fullscreen=0"});
    EXPECT_EQ(game.WaitForExit(), 1);
    EXPECT_NE(game.Output().find("Can't load movie file 'preintro.ggm'."), std::string::npos) << game.Output();
    EXPECT_EQ(game.Output().find("While closing"), std::string::npos) << game.Output();
}

// A font bitmap that does not load ends start-up with a message naming the font and the bitmap,
// and the GUI log names the bitmap: score.psd through the pre-intro's title, fixedsys.psd
// through the overlay's own fonts.
TEST(OverlayEndToEnd, AMissingFontBitmapIsNamedInTheMessageAndTheLog) {
    const struct {
        const char* bitmap;
        const char* message;
    } cases[] = {
        {"score.psd", "Can't load movie file 'preintro.ggm': bitmap 'gui/score.psd' of font 'score.ggf' did not load."},
        {"fixedsys.psd", "Can't load font 'fixedsys.ggf': bitmap 'gui/fixedsys.psd' did not load."},
    };
    for (const auto& c : cases) {
        GameRunner game;
        game.Remove(std::string("data/gui/") + c.bitmap);
        game.Start({"Fullscreen=0"});
        EXPECT_EQ(game.WaitForExit(), 1) << c.bitmap;
        EXPECT_NE(game.Output().find(c.message), std::string::npos) << game.Output();
        const std::string log = game.ReadFile("data/gamegui.log");
        EXPECT_NE(log.find(std::string("error: Failed to load bitmap file:\ngui/") + c.bitmap + "\n"), std::string::npos)
            << log;
    }
}

}  // namespace
