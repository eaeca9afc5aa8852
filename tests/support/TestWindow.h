#pragma once
// Windows for the gl tests, each in a temporary program directory: the render driver's 640 x 480
// window opened through Render::Open, and the game loop opened over a runnable tree with what
// its frame had set up at Render::PostSceneHook recorded. Small GL probes beside them.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/ProgramDirectory.h"

namespace TestWindow {

const int VgaModeIndex = 6;  // 640 x 480

// The GL state of one capability.
bool IsEnabled(GLenum capability);
// One integer of GL state.
GLint GetInteger(GLenum name);
// One 4 x 4 matrix of GL state, column by column.
std::vector<float> GetMatrix(GLenum which);

// The RGBA bytes of the frame-buffer pixel at (x, y) counted from the top-left corner.
struct Rgba {
    int r, g, b, a;
};
Rgba PixelFromTop(int x, int y);

// The last console line without its line feed.
std::string LastConsoleLine();

// A GL viewport: x, y, width, height.
struct Viewport {
    int x, y, width, height;
    bool operator==(const Viewport& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
std::ostream& operator<<(std::ostream& out, const Viewport& v);

// What every test window stands on: a temporary program directory (directory) made with the
// given ProgramDirectory options, and SDL's video subsystem, which the window started.
class WindowBase : public ::testing::Test {
protected:
    explicit WindowBase(unsigned directoryOptions) : directory(directoryOptions) {}

    // Starts SDL's video subsystem; a failure is fatal to the test.
    static void StartVideo();
    // Stops it again.
    static void StopVideo();

    TestEnvironment::ProgramDirectory directory;
};

// Opens a 640 x 480 window (resized with OpenWindow) through Render::Open, with the settings the
// driver and textures read, in an empty program directory (so "Fullscreen" saves land there).
class Window : public WindowBase {
protected:
    Window() : Window(TestEnvironment::ProgramDirectory::Empty) {}
    explicit Window(unsigned directoryOptions) : WindowBase(directoryOptions) {}

    void SetUp() override { OpenWindow(640, 480); }
    void TearDown() override;

    // Starts video and opens the 640 x 480 entry, resized to width x height when they differ;
    // GL errors left by the opening are cleared.
    void OpenWindow(int width, int height);
};

// A Window whose program directory is the current one, for code that reads and writes files by
// plain names (and logs the data files it opens there).
class WindowInDirectory : public Window {
protected:
    WindowInDirectory() : Window(TestEnvironment::ProgramDirectory::WorkingDirectory) {}

    void TearDown() override;
};

// The game loop's settings opened for a 640 x 480 window over a runnable tree that is the program
// and working directory; GameLoop::Open is the test's to call. Each frame records what it had
// set up at Render::PostSceneHook, once per viewport.
class GameLoopWindow : public WindowBase {
protected:
    GameLoopWindow()
        : WindowBase(TestEnvironment::ProgramDirectory::RunnableTree | TestEnvironment::ProgramDirectory::WorkingDirectory) {}

    void SetUp() override;
    void TearDown() override;

    // Forgets the records, then runs one frame of the game loop.
    static void DrawOneFrame();

    static std::vector<Viewport> hookViewports;
    static std::vector<std::vector<float>> hookProjections;
    static std::vector<std::vector<float>> hookModelviews;

private:
    static void ClearRecords();
    static void RecordAtPostSceneHook();
};

// A GameLoopWindow with the loop open and its mountain cleared again, the game's per-mountain
// function lists empty: for tests that load the mountains they need.
class EmptyWorldWindow : public GameLoopWindow {
protected:
    void SetUp() override;
    void TearDown() override;

    // The loaders Brenvale's model tables (props, the boarder's figure, the banner and the lift)
    // and objects need, with the trees' and the lifts' per-mountain functions; they register
    // themselves at start-up, which this loop forgot.
    static void AddBrenvaleLoaders();
};

}  // namespace TestWindow
