#pragma once
// The game loop open over a 640 x 480 window and a temporary copy of the runnable tree, with what
// the frame had set up at Render::PostSceneHook recorded per viewport.

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "app/Program.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Render.h"
#include "platform/ProgDir.h"
#include "support/GameRunner.h"
#include "support/TestEnvironment.h"

using TestEnvironment::ScopedChdir;
using TestEnvironment::TempDir;

struct Viewport {
    int x, y, width, height;
    bool operator==(const Viewport& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Viewport& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.width << ", " << v.height << ")";
}

// What the frame had set up when it reached Render::PostSceneHook, once per viewport.
inline std::vector<Viewport> hookViewports;
inline std::vector<std::vector<float>> hookProjections;
inline std::vector<std::vector<float>> hookModelviews;

inline std::vector<float> GetMatrix(GLenum which) {
    GLfloat m[16];
    glGetFloatv(which, m);
    return std::vector<float>(m, m + 16);
}

inline void RecordAtPostSceneHook() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    hookViewports.push_back({v[0], v[1], v[2], v[3]});
    hookProjections.push_back(GetMatrix(GL_PROJECTION_MATRIX));
    hookModelviews.push_back(GetMatrix(GL_MODELVIEW_MATRIX));
}

// A 640 x 480 window over a temporary copy of the runnable tree, the game loop open on it.
class GameLoopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnvironment::LinkRunnableTree(directory.Path());
        setenv("KESTRUNE_PROGDIR", directory.Path().c_str(), 1);
        ProgDir::Reset();
        inside = std::make_unique<ScopedChdir>(directory.Path());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        OpenSettings("Fullscreen=0 OGLModeIndex=6 Sound=0");  // SDL_mixer cannot reopen in one process
        GameLoop::ResetInitFunctions();
        hookViewports.clear();
        hookProjections.clear();
        hookModelviews.clear();
        Render::SetPostSceneHook(RecordAtPostSceneHook);
    }

    void TearDown() override {
        Render::SetPostSceneHook(nullptr);
        SetPlayerCount(1);
        GameLoop::Close();
        CloseSettings();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        inside.reset();
        unsetenv("KESTRUNE_PROGDIR");
        ProgDir::Reset();
    }

    // Frames until one has drawn (the input thread may be between samples).
    static void DrawOneFrame() {
        hookViewports.clear();
        hookProjections.clear();
        hookModelviews.clear();
        GameLoop::Frame();
    }

    TempDir directory;
    std::unique_ptr<ScopedChdir> inside;
};
