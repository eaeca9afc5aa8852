// The render driver on Mesa under the shared Xvfb: opening and resizing the window, full screen,
// the GL defaults, the frame calls and the levels of GL error checking.
#include "core/Render.h"
#include "core/RenderSettings.h"
#include "core/RenderState.h"

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Geometry.h"
#include "support/TestWindow.h"

#include <GL/glx.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using TestWindow::GetInteger;
using TestWindow::IsEnabled;
using TestWindow::LastConsoleLine;
using TestWindow::Window;

// The members are unsigned int because glXQueryDrawable writes its answers through unsigned
// pointers.
struct Size {
    unsigned width, height;
};

// Asks GLX, not SDL or the driver, for the size, so ExpectWindowOfSize has an independent witness.
// It queries whatever context and drawable are current on this thread, so a window must be open.
Size DrawableSize() {
    Size size = {0, 0};
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    glXQueryDrawable(display, drawable, GLX_WIDTH, &size.width);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &size.height);
    return size;
}

// Compares four views of one window: SDL's surface, the GLX drawable, the GL viewport and the
// driver's own numbers. A resize that updates only some of them fails here. The ASSERT returns
// from this helper alone; the calling test goes on.
void ExpectWindowOfSize(int width, int height, bool fullscreen) {
    SDL_Surface* surface = SDL_GetVideoSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, width);
    EXPECT_EQ(surface->h, height);
    EXPECT_NE(surface->flags & SDL_OPENGL, 0u);
    EXPECT_EQ((surface->flags & SDL_FULLSCREEN) != 0, fullscreen);
    Size drawable = DrawableSize();
    EXPECT_EQ(drawable.width, static_cast<unsigned>(width));
    EXPECT_EQ(drawable.height, static_cast<unsigned>(height));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Elements 2 and 3 are the width and height; the viewport's origin in 0 and 1 is not checked.
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    EXPECT_EQ(Render::GetScreenWidth(), width);
    EXPECT_EQ(Render::GetScreenHeight(), height);
    EXPECT_EQ(Render::IsFullscreen(), fullscreen);
}

TEST_F(Window, OpensAWindowedModeWithTheGLDefaults) {
    EXPECT_TRUE(Render::IsOpen());
    ExpectWindowOfSize(640, 480, false);
    char* title = nullptr;
    char* icon = nullptr;
    // SDL hands out pointers to its own strings, so neither is freed here.
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "Kestrune 1.0.0 for Linux");
    EXPECT_STREQ(icon, "Kestrune");

    EXPECT_TRUE(IsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(IsEnabled(GL_BLEND));
    EXPECT_TRUE(IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(GetInteger(GL_ALPHA_TEST_FUNC), GL_GEQUAL);
    GLfloat alphaReference = 0.0f;
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);
    EXPECT_FLOAT_EQ(alphaReference, 0.5f);
    EXPECT_EQ(GetInteger(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(GetInteger(GL_PACK_ALIGNMENT), 4);
    EXPECT_EQ(GetInteger(GL_DRAW_BUFFER), GL_BACK);
    EXPECT_EQ(GetInteger(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Mesa offers edge clamping.
    EXPECT_EQ(Render::GetClampMode(), static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    // These three follow from the fixture setting SoftwareRenderingOptions to false; the next test
    // covers the other choice.
    EXPECT_EQ(Render::GetMinFilter(), static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(Render::GetMipMinFilter(), static_cast<GLenum>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(Render::GetTextureEnvMode(), static_cast<GLenum>(GL_MODULATE));
}

// SetUp has already opened a window with the option off, so the driver is closed, the option
// changed and the driver opened again. Nothing is put back: OpenWindow sets the option to false
// before the next windowed test.
TEST_F(Window, SoftwareRenderingOptionsChooseNearestFiltersAndReplace) {
    Render::Close();
    Config::SetBool("SoftwareRenderingOptions", true);
    Render::Open();
    EXPECT_EQ(Render::GetMinFilter(), static_cast<GLenum>(GL_NEAREST));
    EXPECT_EQ(Render::GetMipMinFilter(), static_cast<GLenum>(GL_NEAREST_MIPMAP_NEAREST));
    EXPECT_EQ(Render::GetTextureEnvMode(), static_cast<GLenum>(GL_REPLACE));
}

TEST_F(Window, TheLinkedGLLibraryServesWhateverOGLLibOverrideNames) {
    Render::Close();
    Config::SetString("OGLLibOverride", "/no/such/libGL.so");
    Render::Open();
    // OpenWindow does not touch this setting, so the test takes it back itself before the checks.
    Config::SetString("OGLLibOverride", nullptr);
    EXPECT_TRUE(Render::IsOpen());
    ExpectWindowOfSize(640, 480, false);
    // glGetString gives null when no context is current, so a version string shows that a live
    // context came with the window.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

// Uses a texture as a marker for the context: its name is known after the resize only if the
// context, or its objects, lived on.
TEST_F(Window, SetVideoModeResizesTheRunningWindowAndKeepsTheContext) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name. The first bind makes it a texture object, and without it
    // glIsTexture would say false even in the same context.
    glBindTexture(GL_TEXTURE_2D, texture);
    Render::SetVideoMode(800, 600);
    EXPECT_TRUE(Render::IsOpen());
    ExpectWindowOfSize(800, 600, false);
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    // OpenOGL set the defaults on the default texture, not on the one that was bound.
    EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0);
    glDeleteTextures(1, &texture);
}

TEST_F(Window, ToggleFullscreenSwitchesTheWindowAndSavesTheSetting) {
    Render::ToggleFullscreen();
    ExpectWindowOfSize(640, 480, true);
    EXPECT_TRUE(Config::GetBool("Fullscreen"));
    // Read while the window is still open, so the toggle itself must have written the file; saving
    // at shutdown would be too late.
    EXPECT_NE(directory.Read("config.txt").find("Fullscreen = \"1\""), std::string::npos) << directory.Read("config.txt");

    Render::ToggleFullscreen();
    ExpectWindowOfSize(640, 480, false);
    EXPECT_FALSE(Config::GetBool("Fullscreen"));
    EXPECT_NE(directory.Read("config.txt").find("Fullscreen = \"0\""), std::string::npos) << directory.Read("config.txt");
}

// The mode is changed while full screen is on, and both the window and the saved setting must
// still say full screen afterwards.
TEST_F(Window, SetVideoModeInFullScreenResizesAndReturnsToFullScreen) {
    Render::ToggleFullscreen();
    Render::SetVideoMode(1024, 768);
    ExpectWindowOfSize(1024, 768, true);
    EXPECT_TRUE(Config::GetBool("Fullscreen"));
}

TEST_F(Window, ARefusedFullScreenModeOpensInAWindowAndSaysSo) {
    // Larger than the Xvfb screen: no full-screen mode fits, a window does.
    Render::SetVideoMode(4000, 2200);
    // The size is set while windowed and must outlast Close, so that the next Open asks for 4000 x
    // 2200 in full screen, is refused and falls back to a window of the same size.
    Render::Close();
    Render::SetFullscreenFlag(true);
    Render::Open();
    EXPECT_TRUE(Render::IsOpen());
    ExpectWindowOfSize(4000, 2200, false);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test;
    // the rest of the line is left open.
    EXPECT_EQ(LastConsoleLine().rfind("Full screen 4000x2200 refused", 0), 0u) << LastConsoleLine();
}

// A plain TEST, because the Window fixture would open a real window first. The test therefore
// starts and quits SDL's video subsystem itself.
TEST(RenderOpen, AWindowSDLCannotOpenThrowsRenderErrorWithSDLsMessage) {
    // SDL's dummy video driver has no OpenGL, in full screen or in a window.
    const char* driver = getenv("SDL_VIDEODRIVER");
    // Copied before setenv, which may invalidate the pointer getenv returned. The pointer is used
    // later only to tell whether the variable was set.
    const std::string previousDriver = driver != nullptr ? driver : "";
    // SDL picks its video driver while the subsystem starts, so the variable has to be set before
    // SDL_InitSubSystem.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Render::SetModeIndex(TestWindow::VgaModeIndex);
    Render::SetFullscreenFlag(true);
    std::string message;
    try {
        Render::Open();
    } catch (const Render::RenderError& error) {
        message = error.Message();
    }
    // Taken before SDL_QuitSubSystem and copied into a string, since later SDL calls may overwrite
    // SDL's error buffer.
    std::string sdlMessage = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Puts the environment back as it was, unset included, so that later tests get the real video
    // driver.
    if (driver != nullptr) setenv("SDL_VIDEODRIVER", previousDriver.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");

    // If Open throws nothing, message stays empty and this comparison fails too, so no separate
    // check for the throw is needed.
    EXPECT_EQ(message, "Couldn't open a " + std::to_string(Render::GetScreenWidth()) + "x" +
                           std::to_string(Render::GetScreenHeight()) + " OpenGL window: " + sdlMessage);
    EXPECT_FALSE(sdlMessage.empty());
    EXPECT_FALSE(Render::IsOpen());
    // The flag was set to true above; after both attempts fail the driver must not go on claiming
    // full screen.
    EXPECT_FALSE(Render::IsFullscreen());
}

const float Blue[] = {0.0f, 0.0f, 1.0f, 1.0f};
// Wraps the call in a function without parameters, the shape CheckCase::check needs.
void ClearFrameToBlue() { Render::ClearFrame(Blue); }

TEST_F(Window, ClearFrameClearsColourAndDepthAndClearDepthOnlyDepth) {
    // 0.5 differs from GL's default clear depth of 1.0, so reading it back proves that ClearFrame
    // cleared the depth buffer with the current value.
    glClearDepth(0.5);
    Render::ClearFrame(Blue);
    GLfloat depth = 0.0f;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.5f, 0.001f);
    EXPECT_EQ(TestWindow::PixelFromTop(10, 10).b, 255);

    // Red is a trap: were ClearDepth to clear colour as well, the pixel would turn red instead of
    // staying blue.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    Render::ClearDepth();
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 1.0f, 0.001f);
    TestWindow::Rgba colour = TestWindow::PixelFromTop(10, 10);
    EXPECT_EQ(colour.r, 0);
    EXPECT_EQ(colour.b, 255);
}

TEST_F(Window, TheClearColourHookWinsOverTheColourAFrameIsClearedTo) {
    const float magenta[] = {1.0f, 0.0f, 1.0f};
    Render::SetClearColourHook(magenta);
    ClearFrameToBlue();
    TestWindow::Rgba colour = TestWindow::PixelFromTop(10, 10);
    // Magenta and the frame's blue share a full blue channel, so red is the channel that tells the
    // hook's colour from the given one.
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 0);
    Render::SetClearColourHook(nullptr);
    ClearFrameToBlue();
    EXPECT_EQ(TestWindow::PixelFromTop(10, 10).r, 0) << "the given colour again";
}

TEST_F(Window, SetViewportResetsModelviewAndViewportAndFollowsWireframe) {
    struct Case {
        bool wireframe;
        GLint polygonMode;
    };
    for (Case c : {Case{true, GL_LINE}, Case{false, GL_FILL}}) {
        // Spoils the matrix and the viewport first, so that the checks below can pass only if
        // SetViewport resets both.
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(1.0f, 2.0f, 3.0f);
        glViewport(0, 0, 10, 10);
        Config::SetBool("Wireframe", c.wireframe);
        Render::SetViewport();
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        // In a 4 x 4 matrix stored as 16 values the diagonal sits at 0, 5, 10 and 15, the
        // multiples of 5, so this expects the identity.
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 640);
        EXPECT_EQ(viewport[3], 480);
        GLint modes[2] = {};
        // GL answers with two values, the front-face mode and the back-face mode.
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], c.polygonMode);
        EXPECT_EQ(modes[1], c.polygonMode);
    }
}

TEST_F(Window, MultMatrixMultipliesByTheColumnMajorTransform) {
    matrix transform(matrix33::FromColumns({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), {10, 11, 12});
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(2.0f, 2.0f, 2.0f);
    Render::MultMatrix(transform);
    GLfloat result[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, result);
    // Each column is the transform's, doubled by the earlier scale: (1, 2, 3) gives 2, 4, 6 and
    // the translation (10, 11, 12) gives 20, 22, 24. The translation shows the order, since
    // multiplying the other way round would leave it at 10, 11, 12.
    const GLfloat expected[16] = {2, 4, 6, 0, 8, 10, 12, 0, 14, 16, 18, 0, 20, 22, 24, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(result[i], expected[i]) << i;
}

// Global because the hook is a plain function pointer and cannot carry a counter of its own.
int postSceneCalls = 0;
void CountPostScene() { ++postSceneCalls; }

// Calls the hook before installing, while installed and after removal; the count of 1 shows that
// the calls without a hook do nothing.
TEST_F(Window, PostSceneHookRunsTheInstalledHook) {
    Render::PostSceneHook();
    Render::SetPostSceneHook(CountPostScene);
    Render::PostSceneHook();
    Render::SetPostSceneHook(nullptr);
    Render::PostSceneHook();
    EXPECT_EQ(postSceneCalls, 1);
}

// The driver's offset is checked after ShowFrame, not after SetFloat; the blit tests rely on the
// same order to change it.
TEST_F(Window, ShowFrameReadsTheBlitOffset) {
    Config::SetFloat("BlitUVOffset", 0.5f);
    Render::ShowFrame();
    EXPECT_FLOAT_EQ(Render::GetBlitOffset(), 0.5f);
    Config::SetFloat("BlitUVOffset", 0.0f);
    Render::ShowFrame();
    EXPECT_FLOAT_EQ(Render::GetBlitOffset(), 0.0f);
}

// These three each raise one known GL error: a negative viewport size, glEnd without glBegin, and
// an unknown capability.
void ProvokeInvalidValue() { glViewport(0, 0, -1, -1); }
void ProvokeInvalidOperation() { glEnd(); }
void ProvokeInvalidEnum() { glEnable(0x1234); }

// One row of the level table. A null line means the console must stay unchanged, and a null thrown
// means no exception is expected.
struct CheckCase {
    int level;
    void (*provoke)();
    void (*check)();  // the frame call that checks for errors
    const char* line;     // on the console at level 1
    const char* thrown;   // the RenderError's message at higher levels
};

TEST_F(Window, OGLCheckErrorDropsPrintsOrThrowsByLevel) {
    const CheckCase cases[] = {
        {0, ProvokeInvalidValue, Render::ShowFrame, nullptr, nullptr},
        {1, ProvokeInvalidValue, Render::ShowFrame, "ShowFrame(): Invalid value", nullptr},
        {1, ProvokeInvalidOperation, ClearFrameToBlue, "ClearFrame(): Invalid operation", nullptr},
        {2, ProvokeInvalidEnum, Render::ShowFrame, nullptr, "ShowFrame(): Invalid enum"},
        {3, ProvokeInvalidValue, ClearFrameToBlue, nullptr, "ClearFrame(): Invalid value"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.level);
        // A marker line: if the check prints nothing, it is still the last line on the console.
        Console::Print("before");
        Config::SetInt("OGLCheckErrorLevel", c.level);
        c.provoke();
        std::string thrown;
        try {
            c.check();
        } catch (const Render::RenderError& error) {
            thrown = error.Message();
        }
        EXPECT_EQ(thrown, c.thrown != nullptr ? c.thrown : "");
        EXPECT_EQ(LastConsoleLine(), c.line != nullptr ? c.line : "before");
        // The error was read, whatever the level.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
