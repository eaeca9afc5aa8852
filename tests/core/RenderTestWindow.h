#pragma once
// A windowed video mode opened through Render::Open for the render driver's gl tests, in a
// temporary program directory (so "Fullscreen" saves land there), and small GL probes.

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Render.h"
#include "core/RenderSettings.h"
#include "core/RenderState.h"
#include "core/Utility.h"
#include "platform/ProgDir.h"
#include "support/TestEnvironment.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace RenderTest {

const int VgaModeIndex = 6;  // 640 x 480

// The GL state of one capability.
inline bool IsEnabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

inline GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The RGBA bytes of the frame-buffer pixel at (x, y) counted from the top-left corner.
struct Rgba {
    int r, g, b, a;
};
inline Rgba PixelFromTop(int x, int y) {
    unsigned char bytes[4] = {};
    glReadPixels(x, Render::GetScreenHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The last console line without its line feed.
inline std::string LastConsoleLine() {
    std::string line = Console::GetLine(1);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// Opens a width x height window (the 640 x 480 entry, resized when needed) with the settings the
// driver and textures read.
class Window : public ::testing::Test {
protected:
    void SetUp() override { OpenWindow(640, 480); }

    void OpenWindow(int width, int height) {
        setenv("KESTRUNE_PROGDIR", directory.Path().c_str(), 1);
        ProgDir::Reset();
        Config::SetBool("MIPMapping", true);
        Config::SetBool("SoftwareRenderingOptions", false);
        Config::SetInt("OGLCheckErrorLevel", 0);
        Render::SetFullscreenFlag(false);
        Render::SetModeIndex(VgaModeIndex);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Render::Open();
        if (Render::GetScreenWidth() != width || Render::GetScreenHeight() != height) {
            Render::SetVideoMode(width, height);
        }
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void TearDown() override {
        Render::Close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    TestEnvironment::TempDir directory;
};

// A Window whose temporary directory is the current one, for code that reads and writes files
// by plain names (and logs the data files it opens there).
class WindowInDirectory : public Window {
protected:
    void TearDown() override {
        Utility::CloseFileLog();
        Window::TearDown();
    }

    TestEnvironment::ScopedChdir inDirectory{directory.Path()};
};

}  // namespace RenderTest
