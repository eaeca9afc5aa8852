#pragma once
// The game loop opened in this process over a runnable tree, for tests of what the frame draws of
// a mountain: terrain, models, weather, the boarder. Each test gets a freshly loaded mountain (the
// fixture mountain of empty sections unless the test names another, such as Brenvale), a camera
// object it places, frames drawn by GameLoop::Frame, and the pixels the 3-D passes left at
// Render::PostSceneHook, before the UI, console and overlay are drawn over them.
//
// The loop opens at the first test that needs it and closes when the test program ends: its
// Close forgets the init functions, so the loaders that register themselves would not come back
// for a second open. Tests of one program therefore share one loop and one program directory, and
// a program with these tests holds no TestWindow::Window or GameLoopWindow tests (those open and
// close windows of their own and forget the init functions).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "support/TestWindow.h"
#include "world/Object.h"

namespace TestWindow {

class MountainView : public ::testing::Test {
protected:
    // Opens the loop (once), reloads the mountain Mountain() names, puts the camera object at the
    // origin looking along +x and installs the pixel reader at Render::PostSceneHook.
    void SetUp() override;
    // Takes the camera object and the reader away again; one player.
    void TearDown() override;

    // The mountain each test starts on; the fixture mountain of empty sections by default.
    virtual std::string Mountain() const;

    // The camera at position, looking along direction with up as its up, taken as they are: give
    // unit vectors at right angles (the view's world planes assume them).
    static void PlaceCamera(const vec3& position, const vec3& direction, const vec3& up = YAxis);
    // One frame of the game loop; the scene of the first viewport is read at the hook.
    static void DrawFrame();
    // The RGBA bytes of pixel (x, y), counted from the top-left corner, of the last scene read.
    static Rgba ScenePixel(int x, int y);
    // The centre of the pixels of the last scene within tolerance of colour in every channel, in
    // pixels from the top-left, and how many there are; false when there are none.
    static bool FindColoured(const Rgba& colour, int tolerance, float* x, float* y, long* pixels = nullptr);
    // Writes the last scene read under TestEnvironment::OutputDir(): a PNG when the name ends in
    // ".png", else a binary PPM.
    static void SaveScene(const std::string& fileName);
    // The program directory the loop runs in (the runnable tree, also the working directory).
    static const std::string& ProgramPath();

    static MOriented& Camera();
};

// A MountainView drawn over a plain sky-blue sky (one colour from the horizon up, the fog's and
// the cleared frame's too, without clouds), with the blending the world's drawing leaves the
// models (opaque); on the fixture mountain without its flat ground, so the models stand against
// the sky alone. After each test the store is cleared before the test's own models go.
class SkyMountainView : public MountainView {
protected:
    static constexpr float SkyRed = 0.62f, SkyGreen = 0.73f, SkyBlue = 0.86f;

    void SetUp() override;
    void TearDown() override;

private:
    static std::string PlainSkyPath();
};

}  // namespace TestWindow
