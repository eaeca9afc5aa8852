// The heli-drop and the panoramic camera in the running game loop over Brenvale: the map seen
// from the helicopter with its cursor and the drop marker where the left button dropped it, and
// a turntable sequence written as r00.ppm to r29.ppm, the camera back where it was after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameLoopFrame.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Timer.h"
#include "game/CameraUI.h"
#include "game/Game.h"
#include "game/HeliDrop.h"
#include "game/MountainLoad.h"
#include "game/UI.h"
#include "game/UserCamera.h"
#include "support/PpmImage.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"
#include "terrain/Terrain.h"

namespace {

using TestEnvironment::ReadPpm;

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

bool IsRed(const unsigned char* p) { return p[0] > 180 && p[1] < 110 && p[2] < 100; }
bool IsCursorLight(const unsigned char* p) { return p[0] > 220 && p[1] > 210 && p[2] > 150 && p[2] < 215; }

// Brenvale loaded with the player camera and the two screens' handlers.
class ScreensOverBrenvale : public TestWindow::EmptyWorldWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EmptyWorldWindow::SetUp());
        AddBrenvaleLoaders();
        Game::RegisterInitFunction(UserCamera::CreateForMountain);
        Game::RegisterClearFunction(UserCamera::ForgetForMountain);
        UI::RegisterModeHandler(UI::ModeHeliDrop, &HeliDrop::Handler());
        UI::RegisterModeHandler(UI::ModeCamera, &CameraUI::Handler());
        Game::LoadMountain("Brenvale");
    }
    void TearDown() override {
        Input::SetMouse(0, 0, 0);
        Input::SetButton(ButtonCtrl, 0, false);
        Config::SetString("LumivarPath", nullptr);
        Game::Clear();
        UI::ClearModeHandlers();
        EmptyWorldWindow::TearDown();
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            GameLoop::Frame();
            Timer::Sleep(20);  // a sample or more for each frame's tick
        }
    }
};

TEST_F(ScreensOverBrenvale, TheMapShowsTheCursorAndTheDropMarkerWhereTheLeftButtonDroppedIt) {
    UI::SetModeForPlayer(UI::ModeHeliDrop, 0, 0);
    Input::SetMouse(400, 300, 1);
    Frames(4);  // the cursor moves and picks, then the drop point follows it
    Input::SetMouse(400, 300, 0);
    Frames(2);
    const std::string path = TestEnvironment::OutputDir() + "/helidrop-map.ppm";
    Config::SetString("SaveFramePPM", path.c_str());
    Frames(1);
    const TestEnvironment::PpmImage frame = ReadPpm(path);
    ASSERT_EQ(frame.width, 640);
    EXPECT_GT(frame.Count(380, 280, 420, 320, IsRed), 40) << "the drop marker's ring about the cursor's tip";
    EXPECT_GT(frame.Count(400, 300, 415, 315, IsCursorLight), 15) << "the arrow from its tip down to the right";
    EXPECT_EQ(frame.Count(380, 280, 398, 298, IsCursorLight), 0) << "and nothing of it above and left of the tip";
    EXPECT_EQ(frame.Count(0, 0, 639, 200, IsRed), 0) << "one marker";
    const vec3 drop = HeliDrop::GetDropPoint();
    EXPECT_NEAR(drop.y, Terrain::GetHeight(drop), 0.01f) << "on the ground";
    EXPECT_EQ(UserCamera::GetTarget(), HeliDrop::GetHeliCam()) << "seen from the helicopter";
    printf("frame: %s\n", path.c_str());
}

TEST_F(ScreensOverBrenvale, APanoramicSequenceWritesThirtyFramesCirclingThePickedPointAndComesBack) {
    TestEnvironment::TempDir frames;
    Config::SetString("LumivarPath", frames.Path().c_str());
    UI::SetModeForPlayer(UI::ModeCamera, 0, 0);
    Input::SetMouse(320, 300, 0);  // below the horizon: on the ground ahead
    Frames(3);
    CameraUI::Camera* camera = CameraUI::GetCamera();
    ASSERT_NE(camera, nullptr);
    const vec3 start = camera->GetLocation();
    Input::SetButton(ButtonCtrl, 1, true);
    Frames(3);  // held in the samples before F1's press reaches a tick
    Input::SetButton(ButtonF1, 1, true);
    Input::SetButton(ButtonF1, 0, false);
    for (int i = 0; i < 20 && camera->sequenceKind == 0; ++i) Frames(1);
    Input::SetButton(ButtonCtrl, 0, false);
    EXPECT_EQ(camera->sequenceKind, 1);
    for (int i = 0; i < 80 && camera->sequenceKind != 0; ++i) Frames(1);
    Frames(2);
    std::vector<std::string> expected;
    for (int i = 0; i < CameraUI::SequenceFrames; ++i) {
        char name[16];
        snprintf(name, sizeof name, "r%02d.ppm", i);
        expected.push_back(name);
    }
    EXPECT_EQ(TestEnvironment::NamesIn(frames.Path()), expected);
    const TestEnvironment::PpmImage first = ReadPpm(frames.File("r00.ppm")), last = ReadPpm(frames.File("r29.ppm"));
    EXPECT_EQ(first.width, 640);
    EXPECT_NE(first.rgb, last.rgb) << "seen from either end of the sweep";
    CopyFile(frames.File("r00.ppm"), TestEnvironment::OutputDir() + "/panoramic-r00.ppm");
    CopyFile(frames.File("r29.ppm"), TestEnvironment::OutputDir() + "/panoramic-r29.ppm");
    EXPECT_NEAR(camera->GetLocation().x, start.x, 0.01f) << "back where it was";
    EXPECT_NEAR(camera->GetLocation().z, start.z, 0.01f);
    EXPECT_FALSE(Config::GetString("SaveFramePPM") != nullptr && Config::GetString("SaveFramePPM")[0] != 0);
}

}  // namespace
