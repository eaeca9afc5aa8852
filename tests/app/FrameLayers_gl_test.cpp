// The program's layers over the overlay on a real window: the console's band and lines, the watch
// text, the music caption and the frame statistics.
#include "app/ConsoleRender.h"

#include <gtest/gtest.h>

#include <string>

#include "app/FrameStatistics.h"
#include "app/MusicCaption.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/Geometry.h"
#include "core/Lua.h"
#include "core/Music.h"
#include "core/Sound.h"
#include "core/View.h"
#include "overlay/Overlay.h"
#include "overlay/OverlayWindow.h"

namespace {

using OverlayTest::Box;
using OverlayTest::BoxOf;
using OverlayTest::IsDark;
using OverlayTest::LitBox;
using OverlayTest::OverlayWindow;
using OverlayTest::Step;
using TestWindow::PixelFromTop;
using TestWindow::Rgba;

// Two passes over different backgrounds: a white frame shows how far the band darkens it, and a
// second frame cleared with the default lets LitBox find the text.
TEST_F(OverlayWindow, ConsoleShowsItsLinesOverAHalfDarkBand) {
    Console::HandleKey('`');
    ASSERT_TRUE(Console::IsOpen());
    Lua::DoString("print('hello')");
    ClearFrame(1.0f);
    View view{};
    Console::Render(view);
    Overlay::Render();
    const int bandBottom = 10 * 14;  // ten lines of the fixed font
    // White at half strength is about 128. The sample sits far to the right, where the short
    // printed line does not reach.
    EXPECT_NEAR(PixelFromTop(620, 10).r, 128, 2) << "inside the band";
    EXPECT_EQ(PixelFromTop(620, bandBottom + 4).r, 255) << "below the band";

    ClearFrame();
    Console::Render(view);
    Overlay::Render();
    Box text = LitBox();
    EXPECT_GT(text.Height(), 3 * 14) << "several lines";
    EXPECT_LE(text.bottom, bandBottom + 6) << "nothing below the console's rows (the cursor's stroke dips under the last)";
    // The console stays open beyond this test unless toggled again, and the watch test needs it
    // closed.
    Console::HandleKey('`');
}

TEST_F(OverlayWindow, TheWatchShowsWhileTheConsoleIsClosed) {
    // The watch is itself Lua source, hence the nested quotes: the chunk returns the string to be
    // shown.
    ASSERT_TRUE(Lua::DoString("debug_watch('return \"WATCHED\"')"));
    View view{};
    Console::Render(view);
    Overlay::Render();
    Box text = LitBox();
    ASSERT_FALSE(text.Empty());
    EXPECT_NEAR(text.left, 10, 3);
    EXPECT_NEAR(text.bottom, 20, 4);
    // Takes the watch away again, so that it does not show in later tests' frames.
    Lua::DoString("debug_watch(nil)");
}

TEST_F(OverlayWindow, MusicCaptionShowsWhenATrackStarts) {
    std::string index;
    // Every track gets a title, a second line and a blank line, so the caption has text whichever
    // track PlayNext picks.
    for (int track = 1; track <= Sound::MusicTrackCount; ++track) index += "Track " + std::to_string(track) + "\nBy Kestrune\n\n";
    directory.Write("index.txt", index);
    Config::SetBool("Music", true);
    Config::SetString("TestCDAIndex", directory.File("index.txt").c_str());
    Music::Open();
    Music::PlayNext();
    // Twenty steps of 100 ms, two seconds in all.
    for (int t = 0; t < 2000; t += 100) Music::Tick(Step(100));  // past the fade-in
    View view{};
    Music::RenderCaption(view);
    Overlay::Render();
    // Measured before the music closes, and asserted only after the setting is restored, because a
    // failing ASSERT leaves the test at once and would skip that cleanup.
    Box caption = LitBox();
    Music::Close();
    Config::SetString("TestCDAIndex", nullptr);
    ASSERT_FALSE(caption.Empty()) << "a caption for track " << Music::GetCurrentTrack();
    EXPECT_NEAR(caption.left, 13, 3);
    // Four rows of 18 pixels above 470, so the top may not lie above 398.
    EXPECT_GE(caption.top, 470 - 4 * 18) << "at the bottom left";
    EXPECT_LE(caption.bottom, 479);
}

TEST_F(OverlayWindow, FrameStatisticsShowWhatTheirSettingsAsk) {
    GameLoop::FrameTimeEntry ring[GameLoop::FrameTimeRingSize] = {};
    // Ten steps of 16 ms stamped 1000 to 1144; the other entries stay zero. The position of 10 is
    // the slot after the newest entry, and now equals that entry's time.
    for (int i = 0; i < 10; ++i) ring[i] = {1000 + 16 * i, 16};
    const int position = 10, now = 1144, step = 16;
    const vec3 camera = {100, 50, -200};

    Config::SetBool("ShowFrameRate", true);
    GameLoop::DrawFrameStatistics(ring, position, now, step, &camera);
    Overlay::Render();
    // Each setting goes off again before the results are checked, so the next part draws only what
    // it asks for.
    Config::SetBool("ShowFrameRate", false);
    Box rates = LitBox(0, 20);
    EXPECT_NEAR(rates.left, 5, 3);
    EXPECT_GT(rates.Width(), 150) << "fps: and four rates";
    Rgba bar = PixelFromTop(195, 30), noBar = PixelFromTop(150, 30);
    EXPECT_EQ(bar.r, 255) << "the newest ten steps are bars at the right of the graph";
    EXPECT_EQ(bar.g, 64);
    EXPECT_EQ(noBar.r, 0) << "steps of 0 draw no bar";

    ClearFrame();
    Config::SetBool("ShowRenderStats", true);
    GameLoop::DrawFrameStatistics(ring, position, now, step, &camera);
    Overlay::Render();
    Config::SetBool("ShowRenderStats", false);
    Box stats = LitBox();
    EXPECT_NEAR(stats.left, 5, 3);
    EXPECT_NEAR(stats.top, 24, 4) << "a text box hangs from its top";
    EXPECT_GT(stats.Height(), 200) << "thirteen lines";

    Config::SetBool("ShowViewerLocation", true);
    // This text is black, so it needs a white frame and is found with IsDark instead of LitBox.
    ClearFrame(1.0f);
    // The draw without a camera comes first: it has to leave the frame white, so the second draw
    // can use it without another clear.
    GameLoop::DrawFrameStatistics(ring, position, now, step, nullptr);
    Overlay::Render();
    EXPECT_TRUE(BoxOf(IsDark).Empty()) << "nothing without a camera object";
    GameLoop::DrawFrameStatistics(ring, position, now, step, &camera);
    Overlay::Render();
    Config::SetBool("ShowViewerLocation", false);
    Box location = BoxOf(IsDark);
    EXPECT_NEAR(location.left, 20, 3);
    // The expected bottom is 400 + 28 = 428, and the top may not lie above 386, one 14-pixel line
    // over 400.
    EXPECT_NEAR(location.bottom, 400 + 2 * 14, 4) << "three lines in black";
    EXPECT_GE(location.top, 400 - 14);
}

}  // namespace
