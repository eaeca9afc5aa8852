// The panoramic camera over a ground flat but for a wall east of x = 1000: its speed steps and
// the motion each modifier gives, the marker's pixels, the shadow probe toward the sun (green
// behind the wall, red in the open), a sequence picked into the sky, Ctrl+F12 and back.
#include "game/CameraUI.h"

#include <gtest/gtest.h>

#include "CameraTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/Input.h"
#include "core/ProgramState.h"
#include "core/RenderSettings.h"
#include "game/UI.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Weather.h"
#include "tools/lib/Ground.h"
#include "tools/lib/TerrainBuilder.h"
#include "world/Model.h"

namespace {

using CameraTest::ExpectNear;
using CameraTest::Tick;

// Height of the flat part. The constant does not hide the namespace of the same name: a name
// before :: is looked up only among namespaces, types and templates whose specialisations are
// types, so Ground::Adopt still finds it.
constexpr float Ground = 100.0f;

// Flat, then a wall rising 2 a unit east of x = 1000 up to 3000.
float Terrain(float x, float) { return std::min(3000.0f, Ground + 2.0f * std::max(0.0f, x - 1000.0f)); }


// Works on its own copy of the sample, so it can be wrapped around Tick. It marks buttons as held
// in that one sample; a key that must count as pressed goes through Press instead.
InputSample Holding(InputSample sample, std::initializer_list<int> buttons) {
    for (int button : buttons) sample.state.button[button] = 1;
    return sample;
}

// A press of code as the next tick's window holds it.
void Press(int code) {
    // Down and up both go in before the window moves on, so the press is complete and the button
    // is not left down for later ticks.
    Input::SetButton(code, 1, true);
    Input::SetButton(code, 0, false);
    Input::NextEventWindow();
}


// Builds the terrain, enters the camera screen and puts the camera at a simple pose before each
// test. Terrain, mode, config and input are shared by the whole program, so TearDown puts them
// back for the next test.
class PanoramicCamera : public ::testing::Test {
protected:
    void SetUp() override {
        TerrainBuilder::Build({Terrain, [](int, int, int) { return 0.01f; }, 2});
        // Loaded as a file's, whose nodes the shadow ray meets.
        std::string section;
        uint32_t code;
        ASSERT_TRUE(Ground::WriteSection(&section, &code));
        Ground::Adopt(section, "wall.qvt");
        Render::SetModeIndex(6);  // 640 x 480
        Input::SetMouse(0, 0, 0);
        Input::FlushEvents();
        CameraUI::Handler().MountainLoaded();
        UI::SetModeForPlayer(UI::ModeCamera, 0, 0);
        // Borrowed from CameraUI, and fetched only after MountainLoaded. A test that clears and
        // reloads the mountain has to fetch it again.
        camera = CameraUI::GetCamera();
        // The view runs along the matrix's X axis, so with the identity the camera looks along
        // world +x, 400 above the flat ground.
        camera->matrix = matrix(matrix33::Identity(), {0.0f, 500.0f, 0.0f});
    }
    void TearDown() override {
        CameraUI::Handler().MountainCleared();
        UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
        // A path left set would let sequences start in a later test that expects none.
        Config::SetString("LumivarPath", nullptr);
        Input::FlushEvents();
        Model::Clear();
        TerrainMesh::Clear();
    }
    CameraUI::Camera* camera = nullptr;
};

TEST(PanoramicCameraSpeed, StepsGrowByAFactorOfEAndSpaceMakesThemFiveTimesFaster) {
    const struct {
        // Step 4 is the base of 100, and each step away multiplies or divides by e: step 9 gives
        // 100 * e^5 = 14841.3 and step 1 gives 100 * e^-3 = 4.9787.
        int step;
        bool space;
        float speed;
    } cases[] = {{4, false, 100.0f}, {9, false, 14841.3f}, {1, false, 4.9787f}, {4, true, 500.0f}, {9, true, 74206.6f}};
    for (const auto& c : cases) EXPECT_NEAR(CameraUI::Speed(c.step, c.space), c.speed, c.speed * 1e-4f) << c.step;
}

TEST_F(PanoramicCamera, ItStartsWhereTheScreenPutsItAndEachModifierMovesItItsOwnWay) {
    // SetUp has overwritten the starting pose, so the mountain is loaded once more to bring it
    // back.
    CameraUI::Handler().MountainCleared();
    CameraUI::Handler().MountainLoaded();
    camera = CameraUI::GetCamera();
    ExpectNear(camera->GetLocation(), CameraUI::StartPosition, 0.0f, "the start");
    ExpectNear(camera->matrix.R.X, {-0.70710678f, 0.0f, 0.70710678f}, 1e-6f, "looking along (-1, 0, 1)");
    EXPECT_EQ(camera->speedStep, 4);

    const struct {
        const char* what;
        std::initializer_list<int> held;
        float lean, steer, rudder;
        vec3 moved;   // in one second, in the camera's frame at the start
        // The turns come to about 1.2 radians in the second: cos 1.2 = 0.36 and sin 1.2 = 0.93.
        vec3 facing;  // X after it, roughly
    } cases[] = {
        {"Ctrl and full lean: along the view at 100", {ButtonCtrl}, 1.0f, 0.0f, 0.0f, {100.0f, 0.0f, 0.0f}, XAxis},
        {"Ctrl and Space: five times as far", {ButtonCtrl, ButtonSpace}, 1.0f, 0.0f, 0.0f, {500.0f, 0.0f, 0.0f}, XAxis},
        {"Ctrl and Shift slide up and sideways", {ButtonCtrl, ButtonShift}, 1.0f, -1.0f, 0.0f, {0.0f, 100.0f, -100.0f}, XAxis},
        {"no modifier: lean pitches down", {}, 1.0f, 0.0f, 0.0f, ZeroVector, {0.36f, -0.93f, 0.0f}},
        {"Shift: lean pitches down too", {ButtonShift}, 1.0f, 0.0f, 0.0f, ZeroVector, {0.36f, -0.93f, 0.0f}},
        {"no modifier: steering turns toward z", {}, 0.0f, 1.0f, 0.0f, ZeroVector, {0.36f, 0.0f, 0.93f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same pose, as the motion of the one before would otherwise add
        // up.
        camera->matrix = matrix(matrix33::Identity(), {0.0f, 500.0f, 0.0f});
        // 50 ticks of 20 ms make the one second that the table counts in.
        for (int t = 0; t < 50; ++t) camera->Update(Holding(Tick(c.lean, c.steer, c.rudder), c.held));
        ExpectNear(camera->GetLocation() - vec3{0.0f, 500.0f, 0.0f}, c.moved, 0.05f, "moved");
        ExpectNear(camera->matrix.R.X, c.facing, 0.02f, "facing");
        const matrix33& r = camera->matrix.R;
        // The matrix is turned a little in each tick, so rounding could pull the axes out of
        // square; 50 ticks must not show it.
        EXPECT_NEAR(vec3::Dot(r.X, r.Y), 0.0f, 1e-5f) << "the axes stay at right angles";
        EXPECT_NEAR(vec3::Magnitude(r.Y), 1.0f, 1e-5f);
    }
}

TEST_F(PanoramicCamera, TypedDigitsSetTheSpeedStepTheLastOneWinning) {
    // 7 is replaced by 2, and the 0 after it must not undo that.
    for (char key : {'7', 'x', '2', '0'}) Input::PushTypedKey(key);
    camera->Update(Tick(0.0f, 0.0f));
    EXPECT_EQ(camera->speedStep, 2) << "0 and letters are no step";
    camera->Update(Holding(Tick(1.0f, 0.0f), {ButtonCtrl}));
    // One tick of 20 ms at step 2: 100 * e^-2 = 13.53 a second, so about 0.27 units.
    EXPECT_NEAR(camera->GetLocation().x, CameraUI::Speed(2, false) * 0.02f, 1e-4f);
}

TEST(PanoramicCameraMarker, DiagonalsWhiteBesideThemBlackElsewhereClear) {
    bitmap32 image(CameraUI::MarkerSize, CameraUI::MarkerSize);
    CameraUI::DrawMarker(image);
    // The lowest byte is alpha, so black is opaque and only 0 is clear.
    const uint32_t White = 0xFFFFFFFF, Black = 0x000000FF, Clear = 0;
    const struct {
        int row, column;
        uint32_t pixel;
    } cases[] = {
        {0, 0, White},  {0, 15, White}, {15, 0, White}, {15, 15, White}, {7, 7, White}, {7, 8, White},  // where both meet
        {0, 1, Black},  {1, 0, Black},  {0, 14, Black}, {1, 15, Black},  {7, 6, Black}, {7, 9, Black},
        {8, 6, Black},  {0, 2, Clear},  {0, 7, Clear},  {3, 7, Clear},   {15, 2, Clear},
    };
    for (const auto& c : cases) EXPECT_EQ(image.pixels[c.row * 16 + c.column], c.pixel) << c.row << ", " << c.column;
    int white = 0, black = 0;
    for (int i = 0; i < 256; ++i) {
        white += image.pixels[i] == White ? 1 : 0;
        black += image.pixels[i] == Black ? 1 : 0;
    }
    // Two diagonals of 16 pixels. They share none, because the side is even and they pass each
    // other in the middle four pixels.
    EXPECT_EQ(white, 32);
    // Each diagonal has 15 pixels on either side, 30 in all. Two of them fall on the other
    // diagonal, at the centre, and stay white, which leaves 28 for each and 56 together.
    EXPECT_EQ(black, 56) << "two lines beside each diagonal, where no diagonal is";
}

TEST_F(PanoramicCamera, TheMarkerIsGreenWhereTheSunRayMeetsTheTerrainAndRedInTheOpen) {
    // The vector points away from the sun, downwards while it is up, so it is negated to get the
    // way toward the sun.
    const vec3 sun = *Weather::GetSunDirection();
    ASSERT_GT(-sun.y, 0.0f) << "the sun is up";
    const vec3 towardSun = {-sun.x, 0.0f, -sun.z};
    const struct {
        vec3 position;
        // For the first position this is worked out from the sun's side: it stands 10 units back
        // from the foot of the wall, which is in the way when the sun is to the east. The second
        // is far above the wall's top at 3000, so a rising ray meets nothing.
        bool shadowed;
    } cases[] = {
        {vec3{1000.0f, 0.0f, 0.0f} - towardSun * (10.0f / vec3::Magnitude(towardSun)) + vec3{0.0f, Ground + 2.0f, 0.0f},
         towardSun.x > 0.0f},
        {{-20000.0f, 20000.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        camera->matrix.origin = c.position;
        camera->Update(Tick(0.0f, 0.0f));
        EXPECT_EQ(camera->markerColour, c.shadowed ? CameraUI::ShadowedColour : CameraUI::SunlitColour) << c.position.x;
        // The probe also leaves its distance in the config: zero or more for a hit, negative for a
        // miss.
        EXPECT_EQ(Config::GetFloat("RayDistXX") >= 0.0f, c.shadowed);
    }
}

TEST_F(PanoramicCamera, ASequencePickedIntoTheSkyCirclesHalfAUnitAhead) {
    camera->pickRay = {0.6f, 0.8f, 0.0f};
    Press(ButtonF1);
    camera->Update(Holding(Tick(0.0f, 0.0f), {ButtonCtrl}));
    EXPECT_EQ(camera->sequenceKind, 0) << "without LumivarPath nothing starts";

    Config::SetString("LumivarPath", "/tmp");
    const struct {
        int button;
        vec3 pick;
        int kind;
        // A ray into the sky hits nothing, so the pivot is half a unit ahead. The other falls 400
        // to the ground while it travels 400 * 0.6 / 0.8 = 300 along x; the pivot is above that
        // point at the camera's own height, and the radius is the level distance.
        vec3 pivot;
        float radius;
    } cases[] = {
        {ButtonF1, {0.6f, 0.8f, 0.0f}, 1, {0.5f, 500.0f, 0.0f}, 0.5f},
        {ButtonF2, {0.6f, -0.8f, 0.0f}, 2, {300.0f, 500.0f, 0.0f}, 300.0f},  // the ground 400 below
    };
    for (const auto& c : cases) {
        // Ends the sequence of the case before, so that the kind checked below was set by this
        // press.
        camera->sequenceKind = 0;
        camera->pickRay = c.pick;
        Press(c.button);
        camera->Update(Holding(Tick(0.0f, 0.0f), {ButtonCtrl}));
        EXPECT_EQ(camera->sequenceKind, c.kind);
        EXPECT_EQ(camera->frameCounter, 0);
        ExpectNear(camera->pivot, c.pivot, 2.5f, "the pivot level with the camera");  // as finely as the march
        EXPECT_NEAR(camera->sweepRadius, c.radius, 2.5f);
        // Dropping the vertical part of (0.6, 0.8, 0) or (0.6, -0.8, 0) and scaling to unit length
        // gives (1, 0, 0) for both.
        ExpectNear(camera->sweepAxis, XAxis, 1e-5f, "the pick ray made level");
        ExpectNear(camera->savedPosition, {0.0f, 500.0f, 0.0f}, 0.0f, "the pose kept");
    }
}

TEST_F(PanoramicCamera, CtrlF12SwitchesToTheMainMenuAndBackAndBackQuits) {
    const struct {
        // From the camera the key leads to the main menu; from the other two modes it leads to the
        // camera.
        int from, to;
    } cases[] = {{UI::ModeCamera, UI::ModeMainMenu}, {UI::ModeMainMenu, UI::ModeCamera}, {UI::ModePlaying, UI::ModeCamera}};
    for (const auto& c : cases) {
        UI::SetModeForPlayer(c.from, 0, 0);
        Press(ButtonF12);
        camera->Update(Holding(Tick(0.0f, 0.0f), {ButtonCtrl}));
        EXPECT_EQ(UI::GetMode(), c.to) << c.from;
    }
    Press(ButtonF12);
    camera->Update(Tick(0.0f, 0.0f));
    EXPECT_EQ(UI::GetMode(), UI::ModeCamera) << "F12 alone does nothing";
    const vec3 before = camera->GetLocation();
    UI::SetModeForPlayer(UI::ModeMainMenu, 0, 0);
    // Moves past the F12 press above, which would otherwise meet the Ctrl held in the next tick
    // and switch the mode.
    Input::NextEventWindow();
    // In the camera's own mode this tick would move it 100 * 0.02 = 2 units.
    camera->Update(Holding(Tick(1.0f, 0.0f), {ButtonCtrl}));
    ExpectNear(camera->GetLocation(), before, 0.0f, "outside its mode the camera stays");

    // The quit request is kept for the whole program: cleared first so that only the Back action
    // can set it, and again afterwards so that it does not reach later tests.
    ResetProgramState();
    CameraUI::Handler().MenuAction(0, UI::ActionBack, 0);
    EXPECT_TRUE(IsQuitRequested());
    ResetProgramState();
}

}  // namespace
