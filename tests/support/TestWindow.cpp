/*
 * Opens and closes the windows that the GL tests draw in, and reads back GL state, pixels and
 * console text. Set-up starts SDL's video before a window is opened, and tear-down stops it last.
 * The game loop fixture installs a hook that copies the viewport, projection and modelview into
 * static vectors; DrawOneFrame empties these and runs one frame, so a test then reads that frame's
 * records alone. The empty-world fixture builds on it: it empties the game's function lists, opens
 * the loop and clears the mountain.
 */
#include "support/TestWindow.h"

#include <SDL/SDL.h>

#include <string>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "app/Program.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/GameLoop.h"
#include "core/Render.h"
#include "core/RenderSettings.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "support/FixtureMountain.h"
#include "support/RunObjectLoaders.h"
#include "world/ImageModel.h"
#include "world/MeshModel.h"
#include "world/Model.h"
#include "world/OrientedStatic.h"
#include "world/Solids.h"
#include "world/StaticLOD.h"
#include "world/StickMan.h"
#include "world/Tree.h"

namespace TestWindow {

bool IsEnabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

GLint GetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::vector<float> GetMatrix(GLenum which) {
    GLfloat m[16];
    glGetFloatv(which, m);
    return std::vector<float>(m, m + 16);
}

Rgba PixelFromTop(int x, int y) {
    unsigned char bytes[4] = {};
    // GL counts rows from the bottom, so y is turned over: in a window 480 high, y = 0 reads row
    // 479.
    glReadPixels(x, Render::GetScreenHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::string LastConsoleLine() {
    std::string line = Console::GetLine(1);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

std::ostream& operator<<(std::ostream& out, const Viewport& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.width << ", " << v.height << ")";
}

// ASSERT_EQ returns from this function alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void WindowBase::StartVideo() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }

void WindowBase::StopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

void Window::OpenWindow(int width, int height) {
    Config::SetBool("MIPMapping", true);
    Config::SetBool("SoftwareRenderingOptions", false);
    Config::SetInt("OGLCheckErrorLevel", 0);
    Render::SetFullscreenFlag(false);
    Render::SetModeIndex(VgaModeIndex);
    ASSERT_NO_FATAL_FAILURE(StartVideo());
    Render::Open();
    if (Render::GetScreenWidth() != width || Render::GetScreenHeight() != height) {
        Render::SetVideoMode(width, height);
    }
    // glGetError hands back and clears one flag per call, so it is called until none is left;
    // otherwise an error from the opening could be blamed on the test.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void Window::TearDown() {
    Render::Close();
    StopVideo();
}

void WindowInDirectory::TearDown() {
    // The log is closed while its directory still exists: directory is a member of the fixture and
    // is destroyed after TearDown.
    Utility::CloseFileLog();
    Window::TearDown();
}

// Static because the hook is a plain function with no fixture to reach. They therefore outlive a
// test, and SetUp clears them.
std::vector<Viewport> GameLoopWindow::hookViewports;
std::vector<std::vector<float>> GameLoopWindow::hookProjections;
std::vector<std::vector<float>> GameLoopWindow::hookModelviews;

void GameLoopWindow::SetUp() {
    ASSERT_NO_FATAL_FAILURE(StartVideo());
    // The loaders that register themselves are gone after ResetInitFunctions: the loop loads a
    // mountain of empty sections. SDL_mixer cannot reopen in one process.
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path()));
    const std::string settings = "Fullscreen=0 OGLModeIndex=" + std::to_string(VgaModeIndex) +
                                 " Sound=0 DefaultMountain=" + TestEnvironment::FixtureMountainName;
    OpenSettings(settings.c_str());
    GameLoop::ResetInitFunctions();
    ClearRecords();
    Render::SetPostSceneHook(RecordAtPostSceneHook);
}

void GameLoopWindow::TearDown() {
    // The hook goes first, so closing the loop cannot add to the records.
    Render::SetPostSceneHook(nullptr);
    SetPlayerCount(1);
    GameLoop::Close();
    Utility::CloseFileLog();  // the next test's loop logs into its own directory
    CloseSettings();
    StopVideo();
}

void EmptyWorldWindow::SetUp() {
    ASSERT_NO_FATAL_FAILURE(GameLoopWindow::SetUp());
    Game::ResetFunctionLists();
    GameLoop::Open();
    Game::Clear();
}

void EmptyWorldWindow::TearDown() {
    // Functions the test registered are dropped before the base closes the loop.
    Game::ResetFunctionLists();
    GameLoopWindow::TearDown();
}

// Call it after SetUp, which empties the lists, and before loading a mountain that needs these
// loaders.
void EmptyWorldWindow::AddBrenvaleLoaders() {
    Model::AddGModelLoader("psd", GStampImp::Load);
    Model::AddGModelLoader("qvm", MeshModel::Load);
    Model::AddGModelLoader("lod", StaticLOD::Load);
    Model::AddGModelLoader("stk", StickMan::Load);
    Model::AddSModelLoader(SBox::TypeByte, SBox::Load);
    Model::AddSModelLoader(SCylinder::TypeByte, SCylinder::Load);
    Model::AddObjectLoader(ObjectType::Tree, Tree::Load);
    Model::AddObjectLoader(ObjectType::OrientedStatic, OrientedStatic::Load);
    RunObjectLoaders::AddObjectLoaders();
    RunObjectLoaders::AddLiftFunctions();
    Game::RegisterInitFunction(TreeGrid::Reset);
    Game::RegisterPostLoadFunction(TreeGrid::BuildClumps);
    Game::RegisterClearFunction(TreeGrid::Clear);
}

void GameLoopWindow::DrawOneFrame() {
    ClearRecords();
    GameLoop::Frame();
}

void GameLoopWindow::ClearRecords() {
    hookViewports.clear();
    hookProjections.clear();
    hookModelviews.clear();
}

// Each call appends one entry to all three vectors, so index i in each of them belongs to the same
// viewport.
void GameLoopWindow::RecordAtPostSceneHook() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    hookViewports.push_back({v[0], v[1], v[2], v[3]});
    hookProjections.push_back(GetMatrix(GL_PROJECTION_MATRIX));
    hookModelviews.push_back(GetMatrix(GL_MODELVIEW_MATRIX));
}

}  // namespace TestWindow
