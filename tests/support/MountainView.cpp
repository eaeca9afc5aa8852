/*
 * Draws fixture mountains with the real game loop in a window and gives tests the resulting
 * pixels. The loop is opened by the first SetUp, shared through one global by the later tests and
 * closed by a global test environment after the last. Each SetUp reloads the mountain, resets the
 * camera and installs a post-scene hook; DrawFrame runs a frame, in which the hook copies the
 * pixels that ScenePixel, FindColoured and SaveScene then read. SkyMountainView adds a sky of one
 * plain colour.
 */
#include "support/MountainView.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "app/Program.h"
#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Lua.h"
#include "core/Psd.h"
#include "core/Render.h"
#include "core/RenderState.h"
#include "game/MountainLoad.h"
#include "support/FixtureMountain.h"
#include "support/Png.h"
#include "support/ProgramDirectory.h"
#include "terrain/TerrainMesh.h"
#include "world/Model.h"

namespace TestWindow {
namespace {

// Update does nothing, so the matrix set by PlaceCamera is not moved by the object itself.
class CameraObject : public MOriented {
public:
    void Update(const InputSample&) override {}
};

// What the tests of one program share: the directory, the open loop and the camera object.
struct Loop {
    std::unique_ptr<TestEnvironment::ProgramDirectory> directory;
    std::string path;
    CameraObject camera;
    // Set once GameLoop::Open has returned. If opening fails, loop stays non-null with this false,
    // and later tests stop at the check in SetUp instead of opening again.
    bool open = false;
};
Loop* loop = nullptr;

// The first viewport's pixels after the 3-D passes, rows bottom-up as GL reads them.
std::vector<uint8_t> scene;
int sceneWidth = 0, sceneHeight = 0;
bool sceneRead = false;

void ReadScene() {
    if (sceneRead) return;  // the first viewport's
    sceneWidth = Render::GetScreenWidth();
    sceneHeight = Render::GetScreenHeight();
    scene.resize(static_cast<size_t>(sceneWidth) * static_cast<size_t>(sceneHeight) * 4);
    // Without row padding the image fills the buffer exactly and ScenePixel's index holds; an
    // alignment of 8 would pad rows of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, sceneWidth, sceneHeight, GL_RGBA, GL_UNSIGNED_BYTE, scene.data());
    sceneRead = true;
}

// Returns void because the ASSERT macros leave the function with a plain return; SetUp passes a
// failure on with ASSERT_NO_FATAL_FAILURE.
void OpenLoop() {
    loop = new Loop;
    loop->directory = std::make_unique<TestEnvironment::ProgramDirectory>(
        TestEnvironment::ProgramDirectory::RunnableTree | TestEnvironment::ProgramDirectory::WorkingDirectory);
    loop->path = loop->directory->Path();
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(loop->path));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL_mixer cannot reopen in one process.
    const std::string settings = "Fullscreen=0 OGLModeIndex=" + std::to_string(VgaModeIndex) +
                                 " Sound=0 DefaultMountain=" + TestEnvironment::FixtureMountainName;
    OpenSettings(settings.c_str());
    GameLoop::Open();
    loop->open = true;
}

// Closes the loop after the program's last test.
class CloseAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override {
        if (loop == nullptr) return;
        // The camera lives inside Loop, so the game must let go of it before the delete below.
        GameLoop::SetCameraObject(nullptr);
        if (loop->open) GameLoop::Close();
        CloseSettings();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete loop;
        loop = nullptr;
    }
};
::testing::Environment* const closer = ::testing::AddGlobalTestEnvironment(new CloseAtTheEnd);

}  // namespace

void MountainView::SetUp() {
    if (loop == nullptr) {
        ASSERT_NO_FATAL_FAILURE(OpenLoop());
    }
    ASSERT_TRUE(loop->open) << "the game loop did not open for an earlier test";
    Game::Clear();
    Game::LoadMountain(Mountain().c_str());
    // Starts each test from the same view, whatever the one before it set.
    PlaceCamera(ZeroVector, XAxis);
    GameLoop::SetCameraObject(&loop->camera);
    Render::SetPostSceneHook(ReadScene);
}

void MountainView::TearDown() {
    Render::SetPostSceneHook(nullptr);
    GameLoop::SetCameraObject(nullptr);
    SetPlayerCount(1);
}

std::string MountainView::Mountain() const { return TestEnvironment::FixtureMountainName; }

void MountainView::PlaceCamera(const vec3& position, const vec3& direction, const vec3& up) {
    loop->camera.matrix = matrix::FromTwoColumnsAndOrigin(direction, up, position);
}

void MountainView::DrawFrame() {
    // Lets ReadScene take a new picture, and makes the check below fail if the hook did not run,
    // instead of leaving the previous frame's pixels to be tested.
    sceneRead = false;
    GameLoop::Frame();
    ASSERT_TRUE(sceneRead) << "the frame drew no viewport";
}

Rgba MountainView::ScenePixel(int x, int y) {
    // y counts from the top while rows are stored from the bottom. In a 4 by 3 scene, pixel (1, 0)
    // is in stored row 2, at byte (2 * 4 + 1) * 4 = 36. Needs a drawn frame and coordinates inside
    // it.
    const uint8_t* p = &scene[(static_cast<size_t>(sceneHeight - 1 - y) * sceneWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Gives the mean position of the matching pixels: columns 10 and 11 in row 5 give (10.5, 5). Two
// separate patches give a point between them. Alpha is ignored and the tolerance is inclusive per
// channel. With no match x and y are left untouched, but pixels still gets 0.
bool MountainView::FindColoured(const Rgba& colour, int tolerance, float* x, float* y, long* pixels) {
    double sumX = 0, sumY = 0;
    long count = 0;
    for (int row = 0; row < sceneHeight; ++row) {
        for (int column = 0; column < sceneWidth; ++column) {
            Rgba p = ScenePixel(column, row);
            if (abs(p.r - colour.r) > tolerance || abs(p.g - colour.g) > tolerance || abs(p.b - colour.b) > tolerance)
                continue;
            sumX += column;
            sumY += row;
            ++count;
        }
    }
    if (pixels != nullptr) *pixels = count;
    if (count == 0) return false;
    *x = static_cast<float>(sumX / static_cast<double>(count));
    *y = static_cast<float>(sumY / static_cast<double>(count));
    return true;
}

void MountainView::SaveScene(const std::string& fileName) {
    const std::string path = TestEnvironment::OutputDir() + "/" + fileName;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(sceneWidth) * static_cast<size_t>(sceneHeight) * 3);
    for (int row = 0; row < sceneHeight; ++row) {
        for (int column = 0; column < sceneWidth; ++column) {
            Rgba p = ScenePixel(column, row);
            for (int channel : {p.r, p.g, p.b}) rgb.push_back(static_cast<uint8_t>(channel));
        }
    }
    // The test is case-sensitive; any other name gets a binary PPM. Both take rows from the top,
    // as ScenePixel has already flipped them.
    const bool png = fileName.size() > 4 && fileName.compare(fileName.size() - 4, 4, ".png") == 0;
    const std::string header = "P6\n" + std::to_string(sceneWidth) + " " + std::to_string(sceneHeight) + "\n255\n";
    const std::string content =
        png ? TestEnvironment::Png(sceneWidth, sceneHeight, rgb) : header + std::string(rgb.begin(), rgb.end());
    TestEnvironment::ReplaceFile(path, content);
}

const std::string& MountainView::ProgramPath() { return loop->path; }

MOriented& MountainView::Camera() { return loop->camera; }

void SkyMountainView::SetUp() {
    MountainView::SetUp();
    // A test that overrides Mountain keeps its terrain; with the fixture mountain the mesh is
    // emptied.
    if (Mountain() == TestEnvironment::FixtureMountainName) TerrainMesh::Clear();
    bitmap32 sky(1, 1);
    // Rounds to nearest: 0.5 gives 128, where truncating would give 127.
    auto byte = [](float c) { return static_cast<uint32_t>(lroundf(c * 255)); };
    // Red goes in the top byte and opaque alpha in the lowest, so pure red is 0xFF0000FF.
    sky.pixels[0] = byte(SkyRed) << 24 | byte(SkyGreen) << 16 | byte(SkyBlue) << 8 | 0xFF;
    ASSERT_TRUE(PSD::WriteBitmap(PlainSkyPath().c_str(), sky, false));
    Config::SetInt("Clouds", 0);
    // The bitmap has to be written before the script names it.
    ASSERT_TRUE(Lua::DoString("weather_reset('plain_sky.psd')"));
    Render::DisableAdditiveBlend();
}

void SkyMountainView::TearDown() {
    Model::Clear();
    remove(PlainSkyPath().c_str());
    Config::SetInt("Clouds", 1);
    // EXPECT rather than ASSERT, so the base TearDown still runs and removes the hook and camera
    // when the script fails.
    EXPECT_TRUE(Lua::DoString("weather_reset()"));
    MountainView::TearDown();
}

std::string SkyMountainView::PlainSkyPath() { return ProgramPath() + "/data/plain_sky.psd"; }

}  // namespace TestWindow
