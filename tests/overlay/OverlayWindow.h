#pragma once
// A 640 x 480 window with the game's GUI data in its directory, the GUI instance and the overlay
// modules open, and probes of what the overlay drew.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/Console.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Render.h"
#include "core/ScreenCapture.h"
#include "gamegui/GG_File.h"
#include "overlay/FakePlayer.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Image.h"
#include "overlay/Overlay.h"
#include "overlay/Text.h"
#include "support/TestWindow.h"

namespace OverlayTest {

using TestWindow::PixelFromTop;
using TestWindow::Rgba;

// A full-screen red polygon at 30 % opacity, held.
inline const char FadeMovie[] =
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

inline bool IsLit(const uint8_t* p) { return p[0] > 128 || p[1] > 128 || p[2] > 128; }
inline bool IsDark(const uint8_t* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }

// The box of the pixels that pass the test inside the rows top..bottom (from the top) of the frame.
inline Box BoxOf(bool (*test)(const uint8_t*), int top = 0, int bottom = 1 << 30) {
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

inline Box LitBox(int top = 0, int bottom = 1 << 30) { return BoxOf(IsLit, top, bottom); }

inline InputSample Step(int ms) {
    InputSample sample{};
    sample.step = ms;
    sample.stepSeconds = ms * 0.001f;
    return sample;
}

inline void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    ASSERT_TRUE(in.good()) << from;
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// The game's GUI data in the window's directory, the GUI instance and the overlay modules open.
class OverlayWindow : public TestWindow::WindowInDirectory {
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

    static std::string LastConsoleLine() { return TestWindow::LastConsoleLine(); }

    PlayerPool pool;
};

}  // namespace OverlayTest
