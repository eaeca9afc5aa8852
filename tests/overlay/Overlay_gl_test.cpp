// The overlay pass on a real window: movie slots drawn in key order in their owners' viewports,
// image and text chunks mapped alike onto any viewport, movies with the alpha test off, the
// render-state cache after GUI drawing, movies from Lua and the movie cache, the console, the
// music caption and the pre-intro title card.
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
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Geometry.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Music.h"
#include "core/RenderTestWindow.h"
#include "core/ScreenCapture.h"
#include "core/Sound.h"
#include "core/Texture.h"
#include "core/Timer.h"
#include "core/View.h"
#include "gamegui/GG_File.h"
#include "gamegui/GameGUI.h"
#include "overlay/FakePlayer.h"
#include "overlay/Image.h"
#include "overlay/Text.h"

namespace {

using OverlayTest::FakePlayer;
using OverlayTest::PlayCall;
using OverlayTest::PlayerPool;
using RenderTest::PixelFromTop;
using RenderTest::Rgba;

// A full-screen red polygon at 30 % opacity, held.
const char FadeMovie[] =
    "GAMEGUIMOVIE 1.0\n"
    "POLYGON VEIL\n"
    "  V -3 -1 0.3 1 0 0\n"
    "  V 3 -1 0.3 1 0 0\n"
    "  V 3 1 0.3 1 0 0\n"
    "  V -3 1 0.3 1 0 0\n"
    "END\n"
    "SCRIPT\n"
    "0 VEIL\n"
    "100\n"
    "END\n"
    "END\n";

// The lit pixels' bounding box, in pixels from the top left of the window.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    float Aspect() const { return static_cast<float>(Width()) / static_cast<float>(Height()); }
};

bool IsLit(const uint8_t* p) { return p[0] > 128 || p[1] > 128 || p[2] > 128; }
bool IsDark(const uint8_t* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }

// The box of the pixels that pass the test inside the rows top..bottom (from the top) of the frame.
Box BoxOf(bool (*test)(const uint8_t*), int top = 0, int bottom = 1 << 30) {
    int w = Render::GetScreenWidth(), h = Render::GetScreenHeight();
    const uint8_t* frame = Render::GrabFrame();
    Box box;
    for (int y = std::max(top, 0); y <= std::min(bottom, h - 1); ++y) {
        const uint8_t* row = frame + static_cast<size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x) {
            if (!test(row + 4 * x)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

Box LitBox(int top = 0, int bottom = 1 << 30) { return BoxOf(IsLit, top, bottom); }

InputSample Step(int ms) {
    InputSample sample{};
    sample.step = ms;
    sample.stepSeconds = ms * 0.001f;
    return sample;
}

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    ASSERT_TRUE(in.good()) << from;
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// The game's GUI data in the window's directory, the GUI instance and the overlay modules open.
class OverlayWindow : public RenderTest::WindowInDirectory {
protected:
    void SetUp() override {
        WindowInDirectory::SetUp();
        directory.Write("gui/fade.ggm", FadeMovie);
        for (const char* name : {"menus.ggf", "menus.psd", "fixedsys.ggf", "fixedsys.psd", "score.ggf", "score.psd",
                                 "preintro.ggm"}) {
            CopyFile(TestEnvironment::BuildDir() + "/data/gui/" + name, directory.File(std::string("gui/") + name));
        }
        GG_LogRestart();
        Lua::Open();
        Console::Open();
        GameLoop::CreateGUI();
        Overlay::Open();
        Image::Open();
        Text::Open();
        SetPlayerCount(1);
        SetCurrentPlayer(0);
        ClearFrame();
    }

    void TearDown() override {
        Text::Close();
        Image::Close();
        Overlay::Close();
        GameLoop::ReleaseGUI();
        Console::Close();
        SetPlayerCount(1);
        SetCurrentPlayer(0);
        WindowInDirectory::TearDown();
    }

    static void ClearFrame(float grey = 0.0f) {
        glViewport(0, 0, Render::GetScreenWidth(), Render::GetScreenHeight());
        glClearColor(grey, grey, grey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The box of one text drawn through the overlay into a cleared frame.
    static Box DrawnText(int x, int y, int font, int alignment, const char* text) {
        ClearFrame();
        Text::Draw(x, y, font, alignment, text, 0xFFFFFFFF);
        Overlay::Render();
        return LitBox();
    }

    static std::string LastConsoleLine() { return RenderTest::LastConsoleLine(); }

    PlayerPool pool;
};

TEST_F(OverlayWindow, SlotsDrawInKeyOrder) {
    std::vector<PlayCall> log;
    for (float key : {5.0f, -1.0f, 2.0f, -3.0f}) {
        Overlay::StartPlayer(pool.Make(std::to_string(static_cast<int>(key)), &log), "fake.ggm", key, GG_PLAYMODE_LOOP);
    }
    Overlay::Render();
    std::vector<std::string> drawn;
    for (const PlayCall& call : log) drawn.push_back(call.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"-1", "-3", "2", "5"}))
        << "negative keys first, the one nearer zero ahead";
}

TEST_F(OverlayWindow, EqualKeysKeepTheOrderTheyStartedIn) {
    std::vector<PlayCall> log;
    FakePlayer* first = pool.Make("first", &log);
    FakePlayer* second = pool.Make("second", &log);
    Overlay::StartPlayer(pool.Make("early", &log), "fake.ggm", 3, GG_PLAYMODE_LOOP);
    Overlay::StartPlayer(first, "fake.ggm", 1, GG_PLAYMODE_LOOP);
    Overlay::StartPlayer(second, "fake.ggm", 1, GG_PLAYMODE_LOOP);
    Overlay::Render();
    Overlay::Render();
    std::vector<std::string> drawn;
    for (const PlayCall& call : log) drawn.push_back(call.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"first", "second", "early", "first", "second", "early"}));
}

TEST_F(OverlayWindow, AMovieDrawsOnlyInItsOwnersViewportAtTheSameRate) {
    SetPlayerCount(2);
    std::vector<PlayCall> log;
    SetCurrentPlayer(1);
    Overlay::StartPlayer(pool.Make("player 1", &log), "fake.ggm", 0, GG_PLAYMODE_LOOP);
    SetCurrentPlayer(0);
    Overlay::StartPlayer(pool.Make("player 0", &log), "fake.ggm", 0, GG_PLAYMODE_LOOP);
    for (int frame = 0; frame < 2; ++frame) {
        Overlay::Update(Step(16));
        Overlay::Update(Step(17));
        log.clear();
        SetCurrentPlayer(0);
        Overlay::Render();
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
    EXPECT_TRUE(toEnd->released());
    EXPECT_EQ(Overlay::GetPlayer(a), nullptr);
    EXPECT_EQ(Overlay::GetPlayer(b), looping);
    EXPECT_EQ(Overlay::GetPlayer(c), running);
}

TEST_F(OverlayWindow, MoviesDrawWithTheAlphaTestOff) {
    Render::EnableAlphaTest();
    Render::ApplyState();
    ASSERT_TRUE(RenderTest::IsEnabled(GL_ALPHA_TEST));
    int handle = Overlay::PlayMovie("fade.ggm", 0, GG_PLAYMODE_HANG);
    ASSERT_NE(Overlay::GetPlayer(handle), nullptr);
    Overlay::Render();
    Rgba centre = PixelFromTop(320, 240);
    EXPECT_NEAR(centre.r, 77, 3) << "a red veil at 30 % shows";
    EXPECT_EQ(centre.g, 0);
}

TEST_F(OverlayWindow, TheRenderStateCacheKnowsWhatTheOverlayChanged) {
    bitmap32 bitmap(16, 16);
    std::fill(bitmap.pixels, bitmap.pixels + 256, 0xFFFFFFFFu);
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(&bitmap, true, false, false, false));
    for (bool textLast : {false, true}) {
        if (!textLast) Text::Draw(20, 40, Text::MenusFont, Text::AlignLeft, "text", 0xFFFFFFFF);
        Image::Draw(100, 100, 16, 16, texture.get(), 0, 0, 0xFFFFFFFF, 1.0f);
        if (textLast) Text::Draw(20, 40, Text::MenusFont, Text::AlignLeft, "text", 0xFFFFFFFF);
        Overlay::Render();

        Render::SetTexture(texture.get());
        Render::DisableAdditiveBlend();
        Render::ApplyState();
        EXPECT_FALSE(RenderTest::IsEnabled(GL_BLEND)) << "the overlay's blending was left on behind the cache";
        EXPECT_TRUE(RenderTest::IsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(static_cast<GLuint>(RenderTest::GetInteger(GL_TEXTURE_BINDING_2D)), texture->GetName());
        Render::SetTexture(nullptr);
        Render::ApplyState();
        EXPECT_FALSE(RenderTest::IsEnabled(GL_TEXTURE_2D));
    }
    Render::ForgetDestroyedTexture(texture.get());
}

TEST_F(OverlayWindow, ImageChunksBlitTheirTexture) {
    bitmap32 bitmap(16, 16);
    std::fill(bitmap.pixels, bitmap.pixels + 256, 0x00FF00FFu);
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(&bitmap, true, false, false, false));
    Image::Draw(320, 240, 32, 16, texture.get(), 0, 0, 0xFFFFFFFF, 2.0f);
    Overlay::Render();
    Box box = LitBox();
    EXPECT_EQ(box.left, 320);
    EXPECT_EQ(box.top, 240);
    EXPECT_EQ(box.Width(), 32);
    EXPECT_EQ(box.Height(), 16);
    EXPECT_EQ(PixelFromTop(330, 245).g, 255);

    ClearFrame();
    Text::Draw(20, 40, Text::MenusFont, Text::AlignLeft, "text first", 0xFFFFFFFF);
    Image::Draw(320, 240, 32, 16, texture.get(), 0, 0, 0x80FFFFFF, 2.0f);
    Overlay::Render();
    EXPECT_NEAR(PixelFromTop(330, 245).g, 128, 2) << "an image after text still blends";
    Render::ForgetDestroyedTexture(texture.get());
}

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
        float measured = Text::Width("IMMI", Text::MenusFont) * static_cast<float>(width) / 640.0f;
        EXPECT_NEAR(drawn.Width(), measured, 6.0f) << width << " pixels wide";
    }
}

// On a wide mode the 640 x 480 space spans the window for text as for images, and glyphs keep
// their shape; in a half-height split-screen viewport they keep it too.
TEST_F(OverlayWindow, TextKeepsItsProportionsAndLinesUpWithImages) {
    Box square = DrawnText(320, 240, Text::ScoreFont, Text::AlignLeft, "H");
    ASSERT_FALSE(square.Empty());
    ASSERT_NEAR(square.left, 320, 6);

    Render::SetVideoMode(1280, 480);
    Box wide = DrawnText(320, 240, Text::ScoreFont, Text::AlignLeft, "H");
    EXPECT_NEAR(wide.left, 640, 6) << "x 320 is the middle of the window, as for an image";
    EXPECT_NEAR(wide.bottom, square.bottom, 2);
    EXPECT_NEAR(wide.Aspect(), square.Aspect(), 0.1f);
    EXPECT_NEAR(wide.Height(), square.Height(), 2);

    Render::SetVideoMode(640, 480);
    ClearFrame();
    glViewport(0, 240, 640, 240);  // the top half: player 0 of two
    Text::Draw(320, 240, Text::ScoreFont, Text::AlignLeft, "H", 0xFFFFFFFF);
    Overlay::Render();
    Box split = LitBox();
    ASSERT_FALSE(split.Empty());
    EXPECT_NEAR(split.left, 320, 6);
    EXPECT_NEAR(split.bottom, square.bottom / 2, 2) << "the baseline halfway down the top half";
    EXPECT_NEAR(split.Aspect(), square.Aspect(), 0.15f);
    EXPECT_NEAR(split.Height(), square.Height() / 2, 2);
}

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
    EXPECT_NEAR((half.top + half.bottom) / 2, 360, 2);
}

TEST_F(OverlayWindow, MoviesStartAndStopFromLua) {
    ASSERT_TRUE(Lua::DoString("handle = overlay_play_movie('fade.ggm', 2, 2)"));
    Lua::StackBlock block;
    Lua::PushGlobal("handle");
    int handle = static_cast<int>(Lua::ToNumber(-1));
    GG_Player* player = Overlay::GetPlayer(handle);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getPlayMode(), GG_PLAYMODE_LOOP);
    EXPECT_EQ(Overlay::GetMovie(handle), player->getMovie());
    ASSERT_TRUE(Lua::DoString("overlay_stop_movie(handle)"));
    EXPECT_EQ(Overlay::GetPlayer(handle), nullptr);
}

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
    EXPECT_EQ(GameLoop::GetInputPauseCount(), pauses) << "the input thread is resumed";

    ASSERT_TRUE(Lua::DoString("handle = overlay_play_movie('missing.ggm', 1, 0)")) << "no Lua error";
    EXPECT_EQ(LastConsoleLine(), "Can't load movie file 'missing.ggm'.");
    ASSERT_TRUE(Lua::DoString("print(handle)"));
    EXPECT_STREQ(Console::GetLine(2), "0") << "the handle finds nothing";
    EXPECT_EQ(GameLoop::GetInputPauseCount(), pauses);
    for (FakePlayer* player : players) EXPECT_FALSE(player->released()) << "nothing was bumped";
    Overlay::Render();  // every slot still holds a live player
}

TEST_F(OverlayWindow, CachedMoviesAreNotLoadedAgain) {
    GameLoop::PreloadMovie("fade.ggm");
    GameLoop::PreloadMovie("fade.ggm");
    EXPECT_EQ(GameLoop::GetCachedMovieCount(), 1);
    std::remove(directory.File("gui/fade.ggm").c_str());
    GG_Player* player = GameLoop::CreateMoviePlayer("fade.ggm");
    ASSERT_NE(player, nullptr) << "taken from the cache";
    EXPECT_EQ(player->getPlayMode(), GG_PLAYMODE_LOOP);
    player->release();
    EXPECT_THROW(GameLoop::PreloadMovie("missing.ggm"), Error);
    EXPECT_THROW(GameLoop::CreateMoviePlayer("missing.ggm"), Error);
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
}

TEST_F(OverlayWindow, ModalMoviesPlayToTheirEnd) {
    int start = Timer::GetTicks();
    GameLoop::RunMovieFile("fade.ggm");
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

TEST_F(OverlayWindow, ConsoleShowsItsLinesOverAHalfDarkBand) {
    Console::HandleKey('`');
    ASSERT_TRUE(Console::IsOpen());
    Lua::DoString("print('hello')");
    ClearFrame(1.0f);
    View view{};
    Console::Render(view);
    Overlay::Render();
    const int bandBottom = 10 * 14;  // ten lines of the fixed font
    EXPECT_NEAR(PixelFromTop(620, 10).r, 128, 2) << "inside the band";
    EXPECT_EQ(PixelFromTop(620, bandBottom + 4).r, 255) << "below the band";

    ClearFrame();
    Console::Render(view);
    Overlay::Render();
    Box text = LitBox();
    EXPECT_GT(text.Height(), 3 * 14) << "several lines";
    EXPECT_LE(text.bottom, bandBottom + 6) << "nothing below the console's rows (the cursor's stroke dips under the last)";
    Console::HandleKey('`');
}

TEST_F(OverlayWindow, TheWatchShowsWhileTheConsoleIsClosed) {
    ASSERT_TRUE(Lua::DoString("debug_watch('return \"WATCHED\"')"));
    View view{};
    Console::Render(view);
    Overlay::Render();
    Box text = LitBox();
    ASSERT_FALSE(text.Empty());
    EXPECT_NEAR(text.left, 10, 3);
    EXPECT_NEAR(text.bottom, 20, 4);
    Lua::DoString("debug_watch(nil)");
}

TEST_F(OverlayWindow, MusicCaptionShowsWhenATrackStarts) {
    std::string index;
    for (int track = 1; track <= Sound::MusicTrackCount; ++track) index += "Track " + std::to_string(track) + "\nBy Kestrune\n\n";
    directory.Write("index.txt", index);
    Config::SetBool("Music", true);
    Config::SetString("TestCDAIndex", directory.File("index.txt").c_str());
    Music::Open();
    Music::PlayNext();
    for (int t = 0; t < 2000; t += 100) Music::Tick(Step(100));  // past the fade-in
    View view{};
    Music::RenderCaption(view);
    Overlay::Render();
    Box caption = LitBox();
    Music::Close();
    Config::SetString("TestCDAIndex", nullptr);
    ASSERT_FALSE(caption.Empty()) << "a caption for track " << Music::GetCurrentTrack();
    EXPECT_NEAR(caption.left, 13, 3);
    EXPECT_GE(caption.top, 470 - 4 * 18) << "at the bottom left";
    EXPECT_LE(caption.bottom, 479);
}

TEST_F(OverlayWindow, FrameStatisticsShowWhatTheirSettingsAsk) {
    GameLoop::FrameTimeEntry ring[GameLoop::FrameTimeRingSize] = {};
    for (int i = 0; i < 10; ++i) ring[i] = {1000 + 16 * i, 16};
    const int position = 10, now = 1144, step = 16;
    const vec3 camera = {100, 50, -200};

    Config::SetBool("ShowFrameRate", true);
    GameLoop::DrawFrameStatistics(ring, position, now, step, &camera);
    Overlay::Render();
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
    ClearFrame(1.0f);
    GameLoop::DrawFrameStatistics(ring, position, now, step, nullptr);
    Overlay::Render();
    EXPECT_TRUE(BoxOf(IsDark).Empty()) << "nothing without a camera object";
    GameLoop::DrawFrameStatistics(ring, position, now, step, &camera);
    Overlay::Render();
    Config::SetBool("ShowViewerLocation", false);
    Box location = BoxOf(IsDark);
    EXPECT_NEAR(location.left, 20, 3);
    EXPECT_NEAR(location.bottom, 400 + 2 * 14, 4) << "three lines in black";
    EXPECT_GE(location.top, 400 - 14);
}

TEST_F(OverlayWindow, AFontThatDoesNotLoadStopsTextOpenAndLeavesNoFont) {
    Text::Close();
    Overlay::Open();
    std::remove(directory.File("gui/fixedsys.ggf").c_str());
    try {
        Text::Open();
        ADD_FAILURE() << "opened without its fixed font";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Can't load font 'fixedsys.ggf'");
    }
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
    EXPECT_EQ(Text::Width("menus", Text::MenusFont), 0.0f) << "the font loaded before the failure was let go";
    CopyFile(TestEnvironment::BuildDir() + "/data/gui/fixedsys.ggf", directory.File("gui/fixedsys.ggf"));
    Text::Open();
    EXPECT_GT(Text::Width("menus", Text::MenusFont), 0.0f);
}

TEST_F(OverlayWindow, ThePreIntroIsATitleCardInTheGameFonts) {
    GameGUI* gui = GameLoop::GetGUI();
    GG_Movie* movie = nullptr;
    ASSERT_EQ(gui->loadMovie("preintro.ggm", &movie), GG_OK);
    EXPECT_LE(movie->getDuration(), 3000) << "a short card";
    GG_Player* player = nullptr;
    ASSERT_EQ(gui->createPlayer(movie, &player), GG_OK);
    player->setPlayMode(GG_PLAYMODE_HANG);
    player->setTime(movie->getDuration() / 2);
    GameLoop::Begin2D();
    GameLoop::ApplyGUIViewport();
    player->play(0);
    GameLoop::End2D();
    Render::WritePPMFrame((TestEnvironment::OutputDir() + "/preintro.ppm").c_str());

    Rgba sky = PixelFromTop(20, 10);
    EXPECT_GT(sky.b, sky.r) << "a dark blue sky";
    Box title = LitBox(60, 140);
    ASSERT_FALSE(title.Empty());
    EXPECT_NEAR((title.left + title.right) / 2, 320, 8) << "the name in the middle";
    EXPECT_GT(title.Width(), 300);
    Rgba snow = PixelFromTop(320, 240);
    EXPECT_GT(snow.r, 150) << "a snowy peak";
    player->release();
    movie->release();
    std::string log = directory.Read("gamegui.log");
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

}  // namespace
