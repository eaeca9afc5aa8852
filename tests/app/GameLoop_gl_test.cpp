// The game loop with its window: open and close order, init functions, the split-screen
// viewports and projections of the frame, fixed-step movie frames and saved PPM frames.
#include "app/GameLoopOpen.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Config.h"
#include "core/Error.h"
#include "core/Geometry.h"
#include "app/GameLoopFrame.h"
#include "app/Program.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Render.h"
#include "core/Timer.h"
#include "support/TestWindow.h"

namespace {

using TestWindow::GameLoopWindow;
using TestWindow::GetMatrix;
using TestWindow::Viewport;

TEST_F(GameLoopWindow, SplitScreenViewports) {
    GameLoop::Open();
    const int w = 640, h = 480;
    struct Case {
        int players;
        std::vector<Viewport> viewports;
    };
    // Viewports are x, y, width, height with y counted upward from the bottom of the window, so y
    // = h / 2 = 240 is the upper half. Player 1 comes first and is on top. With three players it
    // keeps the full 640-pixel width, while the other two share the lower half at 320 x 240 each.
    const Case cases[] = {
        {1, {{0, 0, w, h}}},
        {2, {{0, h / 2, w, h / 2}, {0, 0, w, h / 2}}},
        {3, {{0, h / 2, w, h / 2}, {0, 0, w / 2, h / 2}, {w / 2, 0, w / 2, h / 2}}},
        {4, {{0, h / 2, w / 2, h / 2}, {w / 2, h / 2, w / 2, h / 2}, {0, 0, w / 2, h / 2}, {w / 2, 0, w / 2, h / 2}}},
    };
    for (const Case& c : cases) {
        SetPlayerCount(c.players);
        // The counter is read again before each frame because it runs on across the cases; one
        // frame must add one view per player.
        int views = GameLoop::GetViewCounter();
        DrawOneFrame();
        EXPECT_EQ(hookViewports, c.viewports) << c.players << " players";
        EXPECT_EQ(GameLoop::GetViewCounter(), views + c.players);
        EXPECT_EQ(GetCurrentPlayer(), c.players - 1) << "the frame leaves the last viewport's player current";
        // Without a camera object the camera sits at the origin looking along world +x.
        const std::vector<float> camera = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
        // The matrix is stored by columns. Its first column turns world +x into eye +z, and its
        // third turns world +z into eye -x, so the camera looks along +z in eye space.
        for (const std::vector<float>& m : hookModelviews) EXPECT_EQ(m, camera) << c.players << " players";
    }
}

// Checks two routes to the same transform against each other: the matrix LoadCameraMatrix leaves
// in OpenGL and the one matrix::SetView builds. If only one of them changes its axes or its
// translation, the points come out differently.
TEST_F(GameLoopWindow, CameraMatrixAgreesWithTheViewTransform) {
    GameLoop::Open();
    struct Pose {
        vec3 direction, up, position;
    };
    // About 0.7071, so that (s, 0, s) has length 1. In the third pose direction and up are also
    // perpendicular: -s * s + s * s = 0.
    const float s = sqrtf(0.5f);
    const Pose poses[] = {
        {XAxis, YAxis, ZeroVector},
        {{s, 0, s}, YAxis, {100, 20, -300}},
        {{0, -s, s}, {0, s, s}, {-5, 1000, 7}},
    };
    const vec3 points[] = {{1, 2, 3}, {-400, 0, 250}, {0, 1000, 0}};
    for (const Pose& pose : poses) {
        glMatrixMode(GL_MODELVIEW);
        // Starting from the identity leaves nothing of an earlier pose in the matrix that is read
        // back.
        glLoadIdentity();
        GameLoop::LoadCameraMatrix(pose.direction, pose.up, pose.position);
        std::vector<float> m = GetMatrix(GL_MODELVIEW_MATRIX);
        matrix view = matrix::SetView(pose.direction, pose.up, pose.position);
        for (const vec3& p : points) {
            vec3 expected = matrix::TransformPoint(view, p);
            // Applies the column-major matrix by hand to a point with w = 1: m[0], m[4] and m[8]
            // form the first row, and m[12] to m[14] hold the translation.
            vec3 gl = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                       m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
            EXPECT_NEAR(gl.x, expected.x, 1e-3f);
            EXPECT_NEAR(gl.y, expected.y, 1e-3f);
            EXPECT_NEAR(gl.z, expected.z, 1e-3f);
        }
    }
}

// Rebuilds the expected projection from the view angle, the viewport's shape and the depth range,
// and compares it with what the frame set for each viewport.
TEST_F(GameLoopWindow, NearPassProjectionPerViewport) {
    GameLoop::Open();
    // Dividing by 360 instead of 180 gives half of the 97 degree horizontal angle in radians: 48.5
    // degrees, with a tangent of about 1.1303.
    const float tanH = tanf(97.0f * 3.14159265f / 360.0f);
    struct Case {
        const char* what;
        int players;
        bool singlePass;
        float aspect;  // viewport height / width
        float zFar;
    };
    // With two passes the expected far plane is the square root of 0.3 * 30000 = 9000, about
    // 94.868. It splits the single-pass range of 0.3 to 30000 into two parts with the same far to
    // near ratio of about 316. The aspect follows the viewport, so two players stacked at full
    // width have half the aspect of one.
    const Case cases[] = {
        {"one player, two passes", 1, false, 480.0f / 640, 94.86833f},
        {"two players, two passes", 2, false, 240.0f / 640, 94.86833f},
        {"four players, single pass", 4, true, 240.0f / 320, 30000.0f},
    };
    for (const Case& c : cases) {
        SetPlayerCount(c.players);
        Config::SetBool("ZSinglePass", c.singlePass);
        DrawOneFrame();
        // One projection per viewport is expected in both modes, so the two-pass cases must not
        // record a second one for the other pass.
        ASSERT_EQ(hookProjections.size(), static_cast<size_t>(c.players)) << c.what;
        const float n = 0.3f, f = c.zFar;
        for (const std::vector<float>& m : hookProjections) {
            // Undoes the camera matrix's turn of world +z into eye -x: looking along world +x,
            // things at +z appear on the right of the screen.
            EXPECT_NEAR(m[0], -1.0f / tanH, 1e-4f) << c.what << ": x is mirrored";
            EXPECT_NEAR(m[5], 1.0f / (c.aspect * tanH), 1e-4f) << c.what;
            // Together with m[11] = 1 and m[14] this maps eye z = n to depth -1 and z = f to depth
            // +1. For f = 94.868, m[10] is about 1.0063 and m[14] about -0.6019.
            EXPECT_NEAR(m[10], (n + f) / (f - n), 1e-4f) << c.what;
            EXPECT_EQ(m[11], 1.0f) << c.what << ": the camera looks along +z";
            EXPECT_NEAR(m[14], -2.0f * n * f / (f - n), 1e-3f) << c.what;
            EXPECT_EQ(m[15], 0.0f) << c.what;
        }
    }
    // The last case leaves the setting true, so it is put back here.
    Config::SetBool("ZSinglePass", false);
}

template <int N>
void RecordInit();
// Global because init functions take no arguments and have no other place to report to. A test
// clears it before it opens the game.
std::vector<int> initOrder;
// Overwritten by each RecordInit call, so after Open it tells what the last one to run saw.
bool modulesOpenForInit = false;

// Each N makes a separate function, which lets a plain function without arguments carry its own
// number.
template <int N>
void RecordInit() {
    initOrder.push_back(N);
    modulesOpenForInit = Render::IsOpen() && GameLoop::IsInputThreadRunning();
}

// The fold over the comma operator registers the functions strictly from left to right, so
// RecordInit<0> comes first. The order check in the test depends on this.
template <int... N>
void RegisterInits(std::integer_sequence<int, N...>) {
    (GameLoop::RegisterInitFunction(RecordInit<N>), ...);
}

TEST_F(GameLoopWindow, HundredInitFunctionsRunInOrderOnceTheModulesAreOpen) {
    initOrder.clear();
    RegisterInits(std::make_integer_sequence<int, GameLoop::MaxInitFunctions>());
    GameLoop::Open();
    ASSERT_EQ(initOrder.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(initOrder[i], i);
    EXPECT_TRUE(modulesOpenForInit);
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0) << "the thread samples once the game is open";
}

TEST_F(GameLoopWindow, OpenAndCloseTwiceDoNothingTheSecondTime) {
    initOrder.clear();
    GameLoop::RegisterInitFunction(RecordInit<7>);
    GameLoop::Open();
    GameLoop::Open();
    // A second Open that ran the init functions again would leave {7, 7}.
    EXPECT_EQ(initOrder, std::vector<int>{7});
    GameLoop::Close();
    EXPECT_FALSE(GameLoop::IsOpen());
    EXPECT_FALSE(Render::IsOpen());
    EXPECT_FALSE(GameLoop::IsInputThreadRunning()) << "joined before the input module closed";
    GameLoop::Close();
    EXPECT_FALSE(GameLoop::IsOpen());
}

void FailingInit() { throw Error("Can't load movie file 'missing.ggm'."); }

// The failure comes from an init function, which runs when the renderer and the input thread are
// already up, so Open has to undo all of that before it passes the error on.
TEST_F(GameLoopWindow, FailureDuringOpenClosesWhatOpenedAndStopsTheThread) {
    GameLoop::RegisterInitFunction(FailingInit);
    try {
        GameLoop::Open();
        ADD_FAILURE() << "Open hid the failure";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Can't load movie file 'missing.ggm'.");
    }
    EXPECT_FALSE(GameLoop::IsOpen());
    EXPECT_FALSE(Render::IsOpen());
    EXPECT_FALSE(GameLoop::IsInputThreadRunning());
    // A pause left over from the failed Open would keep the input thread of the next one from
    // sampling.
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);

    // FailingInit has to leave the registry, or the next Open would run it and fail again.
    GameLoop::ResetInitFunctions();
    GameLoop::Open();
    EXPECT_TRUE(GameLoop::IsOpen()) << "a later open starts cleanly";
    DrawOneFrame();
    EXPECT_EQ(hookViewports.size(), 1u);
}

TEST_F(GameLoopWindow, LimitUpdateRateWithoutASampleDrawsNothing) {
    GameLoop::Open();
    Config::SetBool("LimitUpdateRate", true);
    {
        // The pause lasts until the end of this block. The thread has to be paused before the
        // queue is emptied, or a new sample could arrive between the emptying and the frame.
        GameLoop::ScopedInputPause pause;
        Timer::Sleep(120);  // the thread sees the pause within 100 ms
        InputSample sample;
        while (GameLoop::QueuedInputSamples() > 0) GameLoop::TakeInputSample(&sample);
        DrawOneFrame();
        EXPECT_TRUE(hookViewports.empty());
    }
    // The wait ends after 2 seconds, so a thread that never resumes fails the check below instead
    // of hanging the test.
    int end = Timer::GetTicks() + 2000;
    while (GameLoop::QueuedInputSamples() == 0 && Timer::GetTicks() < end) Timer::Sleep(2);
    DrawOneFrame();
    EXPECT_EQ(hookViewports.size(), 1u) << "a queued sample is ticked and drawn";
    Config::SetBool("LimitUpdateRate", false);
}

TEST_F(GameLoopWindow, RecordedMovieRunsFixedStepsAndIsFinishedAtClose) {
    const std::string movie = directory.File("movie.avi");
    Config::SetString("RecordMoviePath", movie.c_str());
    Config::SetBool("RecordMoviePause", false);
    GameLoop::Open();
    std::vector<int> steps;
    int previous = GameLoop::GetTime();
    for (int i = 0; i < 6; ++i) {
        GameLoop::Frame();
        steps.push_back(GameLoop::GetTime() - previous);
        previous = GameLoop::GetTime();
    }
    // The sums 34, 67, 100, 134, 167 and 200 are the multiples of 33 1/3 ms rounded up, so the
    // rounding never drifts.
    EXPECT_EQ(steps, (std::vector<int>{34, 33, 33, 34, 33, 33})) << "three frames make 100 ms";
    // The movie is read only after Close, which finishes the file.
    GameLoop::Close();
    Config::SetString("RecordMoviePath", nullptr);
    std::string avi = directory.Read("movie.avi");
    // Six uncompressed 24-bit frames alone take 5529600 bytes; headers and index come on top.
    ASSERT_GT(avi.size(), 6u * 640 * 480 * 3);
    EXPECT_EQ(avi.substr(0, 4), "RIFF");
    EXPECT_EQ(avi.substr(8, 4), "AVI ");
}

TEST_F(GameLoopWindow, SaveFramePPMWritesOneFrameAndClearsTheSetting) {
    GameLoop::Open();
    const std::string ppm = directory.File("frame.ppm");
    Config::SetString("SaveFramePPM", ppm.c_str());
    DrawOneFrame();
    // With the setting gone the next frame does not write the file again.
    EXPECT_EQ(Config::GetString("SaveFramePPM"), nullptr);
    std::string content = directory.Read("frame.ppm");
    // The header is 3 + 8 + 4 = 15 bytes, and three bytes for each pixel follow, 921615 bytes in
    // total.
    EXPECT_EQ(content.substr(0, 15), "P6\n640 480\n255\n");
    EXPECT_EQ(content.size(), 15u + 640 * 480 * 3);
}

}  // namespace
