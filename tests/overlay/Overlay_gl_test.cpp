// The overlay pass on a real window: movie slots drawn in key order in their owners' viewports,
// image and text chunks mapped alike onto any viewport, movies with the alpha test off, the
// render-state cache after GUI drawing, movies from Lua and the movie cache, and the pre-intro
// title card.
#include "overlay/Overlay.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Geometry.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Music.h"
#include "overlay/OverlayWindow.h"
#include "core/ScreenCapture.h"
#include "core/Sound.h"
#include "core/OGLTexture.h"
#include "core/RenderState.h"
#include "core/Timer.h"
#include "core/View.h"
#include "gamegui/GG_File.h"
#include "gamegui/GameGUI.h"
#include "overlay/FakePlayer.h"
#include "overlay/Image.h"
#include "overlay/Text.h"
#include "support/TestWindow.h"

namespace {

using OverlayTest::FakePlayer;
using OverlayTest::PlayCall;
using OverlayTest::PlayerPool;

using OverlayTest::Box;
using OverlayTest::CopyFile;
using OverlayTest::LitBox;
using OverlayTest::OverlayWindow;
using OverlayTest::Step;
using TestWindow::PixelFromTop;
using TestWindow::Rgba;

// Each fake player logs its name when played, so the log after one Render is the drawing order.
// The keys start as 5, -1, 2, -3 and must come out as -1, -3, 2, 5: not plain ascending order,
// since the negative keys run away from zero.
TEST_F(OverlayWindow, SlotsDrawInKeyOrder) {
    std::vector<PlayCall> log;
    for (float key : {5.0f, -1.0f, 2.0f, -3.0f}) {
        // The cast to int keeps the names short: std::to_string on the float itself would give
        // "5.000000" and the expected list would not match.
        Overlay::StartPlayer(pool.Make(std::to_string(static_cast<int>(key)), &log), "fake.ggm", key, GG_PLAYMODE_LOOP);
    }
    Overlay::Render();
    std::vector<std::string> drawn;
    for (const PlayCall& call : log) drawn.push_back(call.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"-1", "-3", "2", "5"}))
        << "negative keys first, the one nearer zero ahead";
}

// "early" starts first but has the larger key 3, so it must still come last; only the tie between
// the two players with key 1 falls back to starting order.
TEST_F(OverlayWindow, EqualKeysKeepTheOrderTheyStartedIn) {
    std::vector<PlayCall> log;
    FakePlayer* first = pool.Make("first", &log);
    FakePlayer* second = pool.Make("second", &log);
    Overlay::StartPlayer(pool.Make("early", &log), "fake.ggm", 3, GG_PLAYMODE_LOOP);
    Overlay::StartPlayer(first, "fake.ggm", 1, GG_PLAYMODE_LOOP);
    Overlay::StartPlayer(second, "fake.ggm", 1, GG_PLAYMODE_LOOP);
    Overlay::Render();
    // The second pass catches an ordering step that keeps ties on the first frame but swaps them
    // on a later one.
    Overlay::Render();
    std::vector<std::string> drawn;
    for (const PlayCall& call : log) drawn.push_back(call.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"first", "second", "early", "first", "second", "early"}));
}

// A movie belongs to the player who was current when it started. Player 1's movie is started first
// on purpose, so the logged order can only come from which viewport is being rendered and not from
// the starting order.
TEST_F(OverlayWindow, AMovieDrawsOnlyInItsOwnersViewportAtTheSameRate) {
    SetPlayerCount(2);
    std::vector<PlayCall> log;
    SetCurrentPlayer(1);
    Overlay::StartPlayer(pool.Make("player 1", &log), "fake.ggm", 0, GG_PLAYMODE_LOOP);
    SetCurrentPlayer(0);
    Overlay::StartPlayer(pool.Make("player 0", &log), "fake.ggm", 0, GG_PLAYMODE_LOOP);
    // Two frames are needed to show that the pending time is used up: if it were not reset after
    // player 1's viewport, the second frame would advance the movies by 66 instead of 16 + 17 =
    // 33.
    for (int frame = 0; frame < 2; ++frame) {
        Overlay::Update(Step(16));
        Overlay::Update(Step(17));
        log.clear();
        SetCurrentPlayer(0);
        Overlay::Render();
        // ASSERT rather than EXPECT, because the next lines index the log and must not run on an
        // empty one.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].name, "player 0");
        EXPECT_EQ(Overlay::GetPendingTime(), 33) << "kept for the last player's viewport";
        SetCurrentPlayer(1);
        Overlay::Render();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].name, "player 1");
        EXPECT_EQ(log[0].dt, 33);
        EXPECT_EQ(log[1].dt, 33) << "both advance by the frame's time";
        EXPECT_EQ(Overlay::GetPendingTime(), 0);
    }
}

// A non-zero result from play() means that the movie reached its end. Two players report it, but
// only the one in GG_PLAYMODE_TOEND may lose its slot; the looping one stays, and so does the
// to-end movie that still returns 0.
TEST_F(OverlayWindow, AnEndedToEndMovieIsReleasedAndOthersStay) {
    FakePlayer* toEnd = pool.Make("to end");
    FakePlayer* looping = pool.Make("looping");
    FakePlayer* running = pool.Make("running");
    int a = Overlay::StartPlayer(toEnd, "fake.ggm", 0, GG_PLAYMODE_TOEND);
    int b = Overlay::StartPlayer(looping, "fake.ggm", 0, GG_PLAYMODE_LOOP);
    int c = Overlay::StartPlayer(running, "fake.ggm", 0, GG_PLAYMODE_TOEND);
    toEnd->playResult = 1;
    looping->playResult = 1;
    Overlay::Render();
    // The fake starts with one reference, so a count of zero means the overlay gave up the one it
    // was handed. The pool still owns the object, which makes reading it after the release valid.
    EXPECT_TRUE(toEnd->released());
    EXPECT_EQ(Overlay::GetPlayer(a), nullptr);
    EXPECT_EQ(Overlay::GetPlayer(b), looping);
    EXPECT_EQ(Overlay::GetPlayer(c), running);
}

// The alpha test is really on in GL before the overlay draws, which the ASSERT confirms. A veil of
// alpha 0.3 would vanish under a test with a higher threshold, so seeing it shows that the overlay
// turned the test off for movies.
TEST_F(OverlayWindow, MoviesDrawWithTheAlphaTestOff) {
    Render::EnableAlphaTest();
    Render::ApplyState();
    ASSERT_TRUE(TestWindow::IsEnabled(GL_ALPHA_TEST));
    int handle = Overlay::PlayMovie("fade.ggm", 0, GG_PLAYMODE_HANG);
    ASSERT_NE(Overlay::GetPlayer(handle), nullptr);
    Overlay::Render();
    Rgba centre = PixelFromTop(320, 240);
    // The veil is pure red over the black frame left by SetUp: 0.3 * 255 = 76.5, so about 77 in
    // red and nothing in green.
    EXPECT_NEAR(centre.r, 77, 3) << "a red veil at 30 % shows";
    EXPECT_EQ(centre.g, 0);
}

// The overlay's drawing changes GL state that the render-state cache also tracks. If the cache
// kept its old idea of that state, a later ApplyState could skip a call it needs. Each pass
// therefore asks for a state through the cache and then reads GL itself.
TEST_F(OverlayWindow, TheRenderStateCacheKnowsWhatTheOverlayChanged) {
    bitmap32 bitmap(16, 16);
    std::fill(bitmap.pixels, bitmap.pixels + 256, 0xFFFFFFFFu);
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(&bitmap, true, false, false, false));
    // Text and image chunks can leave different state behind, so each kind gets a turn at being
    // queued last.
    for (bool textLast : {false, true}) {
        if (!textLast) Text::Draw(20, 40, Text::MenusFont, Text::AlignLeft, "text", 0xFFFFFFFF);
        Image::Draw(100, 100, 16, 16, texture.get(), 0, 0, 0xFFFFFFFF, 1.0f);
        if (textLast) Text::Draw(20, 40, Text::MenusFont, Text::AlignLeft, "text", 0xFFFFFFFF);
        Overlay::Render();

        Render::SetTexture(texture.get());
        Render::DisableAdditiveBlend();
        Render::ApplyState();
        EXPECT_FALSE(TestWindow::IsEnabled(GL_BLEND)) << "the overlay's blending was left on behind the cache";
        EXPECT_TRUE(TestWindow::IsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(static_cast<GLuint>(TestWindow::GetInteger(GL_TEXTURE_BINDING_2D)), texture->GetName());
        Render::SetTexture(nullptr);
        Render::ApplyState();
        EXPECT_FALSE(TestWindow::IsEnabled(GL_TEXTURE_2D));
    }
    // This has to come while the texture still exists: the unique_ptr deletes it when the test
    // ends, and the render state should not go on referring to it.
    Render::ForgetDestroyedTexture(texture.get());
}

TEST_F(OverlayWindow, ImageChunksBlitTheirTexture) {
    bitmap32 bitmap(16, 16);
    // The bitmap's pixels have red in the top byte and alpha in the lowest, so 0x00FF00FF is
    // opaque green. The colour passed to Image::Draw has its alpha in the top byte instead, as
    // 0x80FFFFFF further down shows.
    std::fill(bitmap.pixels, bitmap.pixels + 256, 0x00FF00FFu);
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(&bitmap, true, false, false, false));
    Image::Draw(320, 240, 32, 16, texture.get(), 0, 0, 0xFFFFFFFF, 2.0f);
    Overlay::Render();
    Box box = LitBox();
    EXPECT_EQ(box.left, 320);
    EXPECT_EQ(box.top, 240);
    // The drawn size comes from the width and height arguments, 32 x 16, and neither the 16 x 16
    // bitmap nor the last argument, 2.0, changes it. The window is 640 x 480, so overlay units are
    // pixels here.
    EXPECT_EQ(box.Width(), 32);
    EXPECT_EQ(box.Height(), 16);
    EXPECT_EQ(PixelFromTop(330, 245).g, 255);

    ClearFrame();
    // The text is queued first so that the image has to set up blending after the text's drawing.
    // It sits far from the probed pixel and cannot affect it.
    Text::Draw(20, 40, Text::MenusFont, Text::AlignLeft, "text first", 0xFFFFFFFF);
    Image::Draw(320, 240, 32, 16, texture.get(), 0, 0, 0x80FFFFFF, 2.0f);
    Overlay::Render();
    // Alpha 0x80 is 128 of 255, so full green over the cleared black frame gives about 128;
    // without blending it would read 255.
    EXPECT_NEAR(PixelFromTop(330, 245).g, 128, 2) << "an image after text still blends";
    Render::ForgetDestroyedTexture(texture.get());
}

// The raw value 3 must act like Text::AlignRight. The two boxes are compared exactly, as they hold
// the same string at the same place, while the checks against x 300 allow for the space beside the
// glyphs.
TEST_F(OverlayWindow, AlignmentThreeDrawsRightAligned) {
    Box left = DrawnText(300, 200, Text::MenusFont, Text::AlignLeft, "WAVE");
    Box right = DrawnText(300, 200, Text::MenusFont, Text::AlignRight, "WAVE");
    Box three = DrawnText(300, 200, Text::MenusFont, 3, "WAVE");
    ASSERT_FALSE(left.Empty());
    EXPECT_NEAR(left.left, 300, 3);
    EXPECT_NEAR(right.right, 300, 3);
    EXPECT_EQ(three.left, right.left);
    EXPECT_EQ(three.right, right.right);
}

TEST_F(OverlayWindow, TextWidthMatchesWhatIsDrawn) {
    for (int width : {640, 1280}) {
        if (width != Render::GetScreenWidth()) Render::SetVideoMode(width, 480);
        Box drawn = DrawnText(100, 200, Text::MenusFont, Text::AlignLeft, "IMMI");
        // Text::Width answers in units of the 640-wide overlay space, whatever the window size, so
        // the measure is doubled for the 1280-wide mode before it is compared with pixels.
        float measured = Text::Width("IMMI", Text::MenusFont) * static_cast<float>(width) / 640.0f;
        EXPECT_NEAR(drawn.Width(), measured, 6.0f) << width << " pixels wide";
    }
}

// On a wide mode the 640 x 480 space spans the window for text as for images, and glyphs keep
// their shape; in a half-height split-screen viewport they keep it too.
TEST_F(OverlayWindow, TextKeepsItsProportionsAndLinesUpWithImages) {
    // The 640 x 480 drawing is the reference for both cases below. The box's bottom stands for the
    // baseline, since an H has nothing below it.
    Box square = DrawnText(320, 240, Text::ScoreFont, Text::AlignLeft, "H");
    ASSERT_FALSE(square.Empty());
    ASSERT_NEAR(square.left, 320, 6);

    Render::SetVideoMode(1280, 480);
    Box wide = DrawnText(320, 240, Text::ScoreFont, Text::AlignLeft, "H");
    EXPECT_NEAR(wide.left, 640, 6) << "x 320 is the middle of the window, as for an image";
    EXPECT_NEAR(wide.bottom, square.bottom, 2);
    // Only the position stretches with the width. A glyph stretched the same way would be twice as
    // wide at the same height, and its aspect would double.
    EXPECT_NEAR(wide.Aspect(), square.Aspect(), 0.1f);
    EXPECT_NEAR(wide.Height(), square.Height(), 2);

    Render::SetVideoMode(640, 480);
    ClearFrame();
    // GL counts y from the bottom, so 240 is the lower edge of the top half. The call must follow
    // ClearFrame, which sets the viewport back to the whole window; DrawnText clears too and so
    // cannot be used here.
    glViewport(0, 240, 640, 240);  // the top half: player 0 of two
    Text::Draw(320, 240, Text::ScoreFont, Text::AlignLeft, "H", 0xFFFFFFFF);
    Overlay::Render();
    Box split = LitBox();
    ASSERT_FALSE(split.Empty());
    EXPECT_NEAR(split.left, 320, 6);
    // The boxes are measured in window rows: y 240 of 480 falls on row 120 of the 240-row top
    // half, half of the reference row.
    EXPECT_NEAR(split.bottom, square.bottom / 2, 2) << "the baseline halfway down the top half";
    EXPECT_NEAR(split.Aspect(), square.Aspect(), 0.15f);
    EXPECT_NEAR(split.Height(), square.Height() / 2, 2);
}

// Movie coordinates scale with the viewport's height: one unit is half of it. The square is one
// unit wide, so it covers 240 pixels in the full window and 120 in a viewport 240 high, even
// though that viewport is still 640 wide.
TEST_F(OverlayWindow, MoviesKeepTheirProportionsInASplitScreenViewport) {
    directory.Write("gui/square.ggm",
                    "GAMEGUIMOVIE 1.0\n"
                    "POLYGON SQUARE\n  V -0.5 -0.5\n  V 0.5 -0.5\n  V 0.5 0.5\n  V -0.5 0.5\nEND\n"
                    "SCRIPT\n0 SQUARE\n100\nEND\nEND\n");
    Overlay::PlayMovie("square.ggm", 0, GG_PLAYMODE_HANG);
    Overlay::Render();
    Box full = LitBox();
    EXPECT_NEAR(full.Width(), 240, 2);
    EXPECT_NEAR(full.Height(), 240, 2);

    ClearFrame();
    glViewport(0, 0, 640, 240);
    Overlay::Render();
    Box half = LitBox();
    EXPECT_NEAR(half.Width(), 120, 2) << "square in the viewport, half the size";
    EXPECT_NEAR(half.Height(), 120, 2);
    EXPECT_NEAR((half.left + half.right) / 2, 320, 2);
    // The viewport starts at GL's y 0, the bottom half of the window, which is rows 240 to 479
    // from the top; its middle is near 360.
    EXPECT_NEAR((half.top + half.bottom) / 2, 360, 2);
}

TEST_F(OverlayWindow, MoviesStartAndStopFromLua) {
    ASSERT_TRUE(Lua::DoString("handle = overlay_play_movie('fade.ggm', 2, 2)"));
    Lua::StackBlock block;
    Lua::PushGlobal("handle");
    int handle = static_cast<int>(Lua::ToNumber(-1));
    GG_Player* player = Overlay::GetPlayer(handle);
    ASSERT_NE(player, nullptr);
    // The script passed the plain number 2, and the player reports it back as the looping mode.
    EXPECT_EQ(player->getPlayMode(), GG_PLAYMODE_LOOP);
    EXPECT_EQ(Overlay::GetMovie(handle), player->getMovie());
    ASSERT_TRUE(Lua::DoString("overlay_stop_movie(handle)"));
    EXPECT_EQ(Overlay::GetPlayer(handle), nullptr);
}

// With every slot taken, a failed start that claimed a slot before loading would throw out a live
// movie. The C++ call reports the failure by throwing, while the Lua function prints the same
// message and returns 0, so a typing mistake in the console does not end the game.
TEST_F(OverlayWindow, AMovieThatDoesNotLoadIsAConsoleLineFromLuaAndAnErrorOtherwise) {
    std::vector<FakePlayer*> players;
    for (int i = 0; i < Overlay::MovieSlotCount; ++i) {
        players.push_back(pool.Make("busy"));
        Overlay::StartPlayer(players.back(), "busy.ggm", 0, GG_PLAYMODE_LOOP);
    }
    int pauses = GameLoop::GetInputPauseCount();
    try {
        Overlay::PlayMovie("missing.ggm", 0, GG_PLAYMODE_LOOP);
        ADD_FAILURE() << "a missing movie played";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Can't load movie file 'missing.ggm'.");
    }
    // The count is compared with its value from before the call, because leaving through an
    // exception must undo the pause as a normal return does.
    EXPECT_EQ(GameLoop::GetInputPauseCount(), pauses) << "the input thread is resumed";

    ASSERT_TRUE(Lua::DoString("handle = overlay_play_movie('missing.ggm', 1, 0)")) << "no Lua error";
    EXPECT_EQ(LastConsoleLine(), "Can't load movie file 'missing.ggm'.");
    ASSERT_TRUE(Lua::DoString("print(handle)"));
    // print adds a line feed of its own after the text, so the "0" is not on the newest console
    // line but a little further up.
    EXPECT_STREQ(Console::GetLine(2), "0") << "the handle finds nothing";
    EXPECT_EQ(GameLoop::GetInputPauseCount(), pauses);
    for (FakePlayer* player : players) EXPECT_FALSE(player->released()) << "nothing was bumped";
    Overlay::Render();  // every slot still holds a live player
}

TEST_F(OverlayWindow, CachedMoviesAreNotLoadedAgain) {
    GameLoop::PreloadMovie("fade.ggm");
    GameLoop::PreloadMovie("fade.ggm");
    EXPECT_EQ(GameLoop::GetCachedMovieCount(), 1);
    // With the file gone from the directory, the player created next can only come from the movie
    // preloaded above.
    std::remove(directory.File("gui/fade.ggm").c_str());
    GG_Player* player = GameLoop::CreateMoviePlayer("fade.ggm");
    ASSERT_NE(player, nullptr) << "taken from the cache";
    EXPECT_EQ(player->getPlayMode(), GG_PLAYMODE_LOOP);
    player->release();
    EXPECT_THROW(GameLoop::PreloadMovie("missing.ggm"), Error);
    EXPECT_THROW(GameLoop::CreateMoviePlayer("missing.ggm"), Error);
    // Both failed loads above left through an exception; a pause without its matching resume would
    // show here as a count above 0.
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
}

TEST_F(OverlayWindow, ModalMoviesPlayToTheirEnd) {
    int start = Timer::GetTicks();
    GameLoop::RunMovieFile("fade.ggm");
    // RunMovieFile returns only when the movie is over, and the script in FadeMovie lasts 100 ms.
    EXPECT_GE(Timer::GetTicks() - start, 100);
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
    try {
        GameLoop::RunMovieFile("missing.ggm");
        ADD_FAILURE() << "a missing movie played";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Can't load movie file 'missing.ggm'.");
    }
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
}

TEST_F(OverlayWindow, AFontThatDoesNotLoadStopsTextOpenAndLeavesNoFont) {
    Text::Close();
    Overlay::Open();
    std::remove(directory.File("gui/fixedsys.ggf").c_str());
    try {
        Text::Open();
        ADD_FAILURE() << "opened without its fixed font";
    } catch (const Error& error) {
        // The font file itself is missing here, so the message stops after its name; a missing
        // bitmap would be named as well.
        EXPECT_STREQ(error.Message(), "Can't load font 'fixedsys.ggf'");
    }
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
    EXPECT_EQ(Text::Width("menus", Text::MenusFont), 0.0f) << "the font loaded before the failure was let go";
    // The file is put back so that a second Text::Open can succeed, which shows that the failed
    // one left nothing in its way. It also leaves the module open for TearDown to close.
    CopyFile(TestEnvironment::BuildDir() + "/data/gui/fixedsys.ggf", directory.File("gui/fixedsys.ggf"));
    Text::Open();
    EXPECT_GT(Text::Width("menus", Text::MenusFont), 0.0f);
}

// The card is drawn straight through the GUI library, without an overlay slot, so the test makes
// its own 2-D bracket and viewport and releases the player and the movie itself.
TEST_F(OverlayWindow, ThePreIntroIsATitleCardInTheGameFonts) {
    GameGUI* gui = GameLoop::GetGUI();
    GG_Movie* movie = nullptr;
    ASSERT_EQ(gui->loadMovie("preintro.ggm", &movie), GG_OK);
    EXPECT_LE(movie->getDuration(), 3000) << "a short card";
    GG_Player* player = nullptr;
    ASSERT_EQ(gui->createPlayer(movie, &player), GG_OK);
    player->setPlayMode(GG_PLAYMODE_HANG);
    // The movie is placed at its middle, and play(0) then draws that moment without advancing it,
    // so the picture does not depend on timing.
    player->setTime(movie->getDuration() / 2);
    GameLoop::Begin2D();
    GameLoop::ApplyGUIViewport();
    player->play(0);
    GameLoop::End2D();
    Render::WritePPMFrame((TestEnvironment::OutputDir() + "/preintro.ppm").c_str());

    Rgba sky = PixelFromTop(20, 10);
    EXPECT_GT(sky.b, sky.r) << "a dark blue sky";
    // The search is limited to rows 60 to 140 because the snow further down is bright enough to
    // count as lit and would spoil the title's box.
    Box title = LitBox(60, 140);
    ASSERT_FALSE(title.Empty());
    EXPECT_NEAR((title.left + title.right) / 2, 320, 8) << "the name in the middle";
    EXPECT_GT(title.Width(), 300);
    Rgba snow = PixelFromTop(320, 240);
    EXPECT_GT(snow.r, 150) << "a snowy peak";
    player->release();
    movie->release();
    std::string log = directory.Read("gamegui.log");
    // Leaving out the first letter lets one search find both "error" and "Error". SetUp restarts
    // the log, so only this test's lines are in it.
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

}  // namespace
