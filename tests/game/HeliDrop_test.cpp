// The heli-drop over a ground flat but for a slope east of x = 1000: the helicopter's zoom, turn
// and height, where the cursor drops the marker and where a miss leaves it, the boarder's facing
// on flat and sloped ground, the drop without a boarder, the marker's place on the screen and the
// helicopter's flight to the drop point.
#include "game/HeliDrop.h"

#include <gtest/gtest.h>

#include "CameraTestSupport.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/Input.h"
#include "core/RenderSettings.h"
#include "core/View.h"
#include "game/Game.h"
#include "game/UI.h"
#include "game/UserCamera.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainMesh.h"
#include "tools/lib/TerrainBuilder.h"
#include "world/Dynamic.h"
#include "world/Model.h"

namespace {

using CameraTest::ExpectNear;
using CameraTest::Tick;

constexpr float Pi = 3.14159265f;
constexpr float Ground = 100.0f;
constexpr float SlopeStart = 1000.0f;  // the ground rises 0.5 a unit eastward from here

float Terrain(float x, float) { return Ground + 0.5f * std::max(0.0f, x - SlopeStart); }

// A boarder that notes where it was put.
class Boarder : public MDynamic {
public:
    void Integrate(const InputSample&) override {}
    void Place(const vec3& l, const vec3& d, const vec3& v) override {
        location = l;
        direction = d;
        velocity = v;
        ++placed;
    }
    vec3 location = ZeroVector, direction = ZeroVector;
    int placed = 0;
};



// The heli-drop on the ground with the centre at world (0, 0), loaded and opened.
class HeliDropMap : public ::testing::Test {
protected:
    void SetUp() override {
        TerrainBuilder::Build({Terrain, [](int, int, int) { return 0.01f; }, 2});
        Render::SetModeIndex(6);  // 640 x 480
        Config::SetInt("HelicamCenterX", 32767);
        Config::SetInt("HelicamCenterZ", 32767);
        Config::SetInt("HelicamDefaultAngle", -75);
        Input::SetMouse(0, 0, 0);
        handler().MountainLoaded();
        handler().Open(0);
        ZoomTo(HeliDrop::StartDistance);  // the distance outlasts a mountain, so an earlier test's too
    }
    void TearDown() override {
        handler().MountainCleared();
        Game::SetBoarder(nullptr);
        UserCamera::SetTarget(nullptr);
        UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
        Input::SetMouse(0, 0, 0);
        Model::Clear();
        TerrainMesh::Clear();
    }
    static UI::ModeHandler& handler() { return HeliDrop::Handler(); }

    static void ZoomTo(float distance) {
        handler().Update(Tick(1.0f, 0.0f, 0.0f, 100000));
        InputSample out = Tick(-1.0f, 0.0f);
        out.stepSeconds = (distance - HeliDrop::MinDistance) / HeliDrop::ZoomSpeed;
        handler().Update(out);
    }
    // Ticks of the given length until seconds have passed.
    static void Hold(float lean, float steer, float seconds, int ms = 20) {
        for (int t = 0; t < static_cast<int>(seconds * 1000.0f / ms + 0.5f); ++t) handler().Update(Tick(lean, steer, 0.0f, ms));
    }
    // The view from the helicopter, as the frame sets it, drawn so the next tick picks through
    // the cursor.
    static void Draw() {
        const matrix33& axes = HeliDrop::GetHeliCam()->matrix.R;
        View view{};
        View::SetCamera(view, axes.X, axes.Y, HeliDrop::GetHeliCam()->GetLocation());
        View::SetFrustum(view, 90.0f, 640, 480, 640, 480);
        handler().Render(view);
    }
};

TEST_F(HeliDropMap, TheHelicopterZoomsAtItsRateBetweenItsLimits) {
    EXPECT_EQ(HeliDrop::GetDistance(), HeliDrop::StartDistance);
    const struct {
        float lean, seconds, distance;
    } cases[] = {
        {1.0f, 0.76f, 1506.0f},  // 650 units a second toward the limit, reached in under a second
        {1.0f, 0.04f, 1500.0f},
        {1.0f, 5.0f, 1500.0f},
        {-1.0f, 4.6f, 4490.0f},  // back out to the far limit in about 4.6 s
        {-1.0f, 0.02f, 4503.0f},
        {-1.0f, 1.0f, 5000.0f},
    };
    for (const auto& c : cases) {
        Hold(c.lean, 0.0f, c.seconds);
        EXPECT_NEAR(HeliDrop::GetDistance(), c.distance, 0.5f) << c.lean << " for " << c.seconds << " s";
    }
}

TEST_F(HeliDropMap, TheHelicopterStartsAtTheDefaultAngleAndHeightAndTurnsRoundWithoutAJump) {
    const vec3 start = HeliDrop::GetHeliCam()->GetLocation();
    const float a = -75.0f * Pi / 180.0f;
    ExpectNear(start, {2000.0f * cosf(a), Ground + 600.0f + 1200.0f * 500.0f / 3500.0f, 2000.0f * sinf(a)}, 0.05f,
               "at the centre + R (cos -75, sin -75), about 771.4 above the centre's ground");
    ExpectNear(HeliDrop::GetCentre(), {0.0f, Ground, 0.0f}, 0.01f, "the map centre on the ground");
    const matrix33& axes = HeliDrop::GetHeliCam()->matrix.R;
    vec3 toCentre = HeliDrop::GetCentre() - start;
    vec3::Normalize(toCentre);
    ExpectNear(axes.X, toCentre, 1e-5f, "looking at the centre");
    EXPECT_GT(axes.Y.y, 0.0f);

    vec3 last = start;
    float largestStep = 0.0f;
    for (int t = 0; t < 1000; ++t) {  // 20 s of full steering: more than a whole turn
        handler().Update(Tick(0.0f, -1.0f));
        const float angle = HeliDrop::GetAngle();
        ASSERT_GE(angle, 0.0f);
        ASSERT_LE(angle, 2.0f * Pi);
        largestStep = std::max(largestStep, vec3::Magnitude(HeliDrop::GetHeliCam()->GetLocation() - last));
        last = HeliDrop::GetHeliCam()->GetLocation();
    }
    EXPECT_NEAR(largestStep, 2000.0f * 0.35f * 0.02f, 0.05f) << "no jump where the angle wraps";
}

TEST_F(HeliDropMap, TheHelicopterKeepsFiftyUnitsAboveHigherGround) {
    Config::SetInt("HelicamCenterX", 32767 + 4000);  // the centre on the slope, 1500 up
    handler().Open(0);
    const struct {
        float angle;  // where the helicopter is about the centre
        bool raised;
    } cases[] = {{Pi, false}, {0.0f, true}};  // down the slope, or up it
    for (const auto& c : cases) {
        Hold(0.0f, -(c.angle - HeliDrop::GetAngle()) / 0.35f, 1.0f, 1000);
        const vec3 at = HeliDrop::GetHeliCam()->GetLocation();
        const float ground = Terrain::GetHeight(at);
        const float plain = HeliDrop::GetCentre().y + 600.0f + 1200.0f * 500.0f / 3500.0f;
        EXPECT_NEAR(at.y, c.raised ? ground + 50.0f : plain, 0.1f) << c.angle;
    }
}

TEST_F(HeliDropMap, TheLeftButtonDropsTheMarkerUnderTheCursorAndAMissKeepsIt) {
    const struct {
        int x, y, buttons;
        bool moves;
        const char* what;
    } cases[] = {
        {320, 240, 1, true, "the middle of the screen: the centre"},
        {320, 240, 2, false, "another button drops nothing"},
        {320, 0, 1, false, "the top of the screen looks into the sky"},
        {100, 400, 1, true, "low left: nearer, to the side"},
    };
    vec3 kept = {-5.0f, 0.0f, 7.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Input::SetMouse(c.x, c.y, c.buttons);
        handler().Update(Tick(0.0f, 0.0f));  // the cursor moves
        Draw();                              // and picks
        handler().Update(Tick(0.0f, 0.0f));
        float x, y;
        HeliDrop::GetCursor(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        const vec3 drop = HeliDrop::GetDropPoint();
        if (c.moves) {
            EXPECT_NEAR(drop.y, Ground, 0.01f) << "on the ground";
            EXPECT_GT(vec3::Magnitude(drop - kept), 1.0f);
        } else {
            ExpectNear(drop, kept, 0.0f, "kept");
        }
        // The mouse's whole pixel is half a pixel off the screen's middle: about 9 units at this slant.
        if (c.x == 320 && c.moves) ExpectNear(drop, HeliDrop::GetCentre(), 12.0f, "at the centre");
        kept = drop;
    }
    EXPECT_TRUE(HeliDrop::IsDropPointValid());
}

TEST_F(HeliDropMap, TheMarkerStandsWhereThePointIsSeenAndNowhereBehindTheCamera) {
    const struct {
        vec3 point;
        int width, height;
        bool seen;
        float x, y;
    } cases[] = {
        {{100.0f, 0.0f, 0.0f}, 640, 480, true, 320.0f, 240.0f},
        {{100.0f, 0.0f, 0.0f}, 1366, 768, true, 320.0f, 240.0f},  // the middle in any mode
        {{100.0f, 50.0f, 0.0f}, 640, 480, true, 320.0f, 80.0f},    // above: up the screen
        {{0.0f, 0.0f, 50.0f}, 640, 480, false, 0.0f, 0.0f},       // beside the camera
        {{-100.0f, 0.0f, 0.0f}, 640, 480, false, 0.0f, 0.0f},     // behind it
    };
    for (const auto& c : cases) {
        View view{};
        View::SetCamera(view, XAxis, YAxis, ZeroVector);
        View::SetFrustum(view, 90.0f, c.width, c.height, c.width, c.height);
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ(HeliDrop::ProjectToOverlay(view, c.point, c.width, c.height, &x, &y), c.seen) << c.point.x;
        if (!c.seen) continue;
        EXPECT_NEAR(x, c.x, 1.0f);
        EXPECT_NEAR(y, c.y, 1.0f);
    }
}

TEST_F(HeliDropMap, SelectFacesTheBoarderDownhillOrTowardTheHelicopterAndGoesOnToTheRunsIntroduction) {
    const struct {
        vec3 drop;
        bool boarder;
        vec3 facing;
    } cases[] = {
        {{0.0f, Ground, 0.0f}, true, {}},                      // flat: toward the helicopter
        {{0.0f, Ground, 0.0f}, false, {}},                     // the drop point kept from before
        {{2000.0f, 600.0f, 0.0f}, true, {-1.0f, 0.0f, 0.0f}},  // on the slope: straight down it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop.x);
        Boarder boarder;
        boarder.SetLocation(c.drop);
        Game::SetBoarder(c.boarder ? &boarder : nullptr);
        UI::SetModeForPlayer(UI::ModeHeliDrop, 0, 0);
        handler().Open(0);  // the drop point is the boarder's, or kept
        Game::SetCurrentRun(0);
        handler().MenuAction(0, UI::ActionSelect, 500);
        EXPECT_EQ(UI::GetMode(), UI::ModeRunFlyover);
        EXPECT_EQ(Game::GetCurrentRun(), -1);
        EXPECT_TRUE(HeliDrop::GetHeliCam()->flying);
        ExpectNear(HeliDrop::GetHeliCam()->goal, HeliDrop::GetDropPoint(), 0.0f, "the helicopter flies to the drop");

        Boarder later;  // the run's start puts a boarder where the drop was recorded
        Game::SetBoarder(&later);
        Game::StartRun(-1);
        EXPECT_EQ(later.placed, 1);
        vec3 facing = c.facing;
        if (c.drop.x == 0.0f) {
            const vec3 heli = HeliDrop::GetHeliCam()->GetLocation();
            facing = {heli.x, 0.0f, heli.z};
            vec3::Normalize(facing);
        }
        ExpectNear(later.direction, facing, 1e-4f, "facing");
        ExpectNear(later.location, HeliDrop::GetDropPoint() + YAxis, 1e-4f, "a unit above the drop");
        ExpectNear(later.velocity, facing * 2.0f + YAxis, 1e-4f, "off at 2 along the facing and 1 up");
        EXPECT_EQ(boarder.placed, c.boarder ? 1 : 0);
        if (c.boarder) ExpectNear(boarder.direction, facing, 1e-4f, "the boarder placed at once");
    }
    EXPECT_EQ(Config::GetInt("RewindsAllowed"), 3);
}

TEST_F(HeliDropMap, BackGoesToTheMainMenu) {
    UI::SetModeForPlayer(UI::ModeHeliDrop, 0, 0);
    handler().MenuAction(0, UI::ActionBack, 0);
    EXPECT_EQ(UI::GetMode(), UI::ModeMainMenu);
}

TEST(HeliCam, FliesToItsGoalLookingAlongItsWayThenAlongItsRestingHeading) {
    HeliDrop::HeliCam heli;
    heli.SetLocation({0.0f, 500.0f, 0.0f});
    heli.goal = {600.0f, 500.0f, 0.0f};
    heli.restingHeading = ZAxis;
    heli.Update(Tick(0.0f, 0.0f, 0.0f, 100));
    EXPECT_EQ(heli.GetLocation().x, 0.0f) << "still until it flies";
    heli.flying = true;
    const struct {
        float seconds, x;
        vec3 heading;
    } steps[] = {{0.1f, 30.0f, XAxis}, {1.8f, 570.0f, XAxis}, {0.073333f, 592.0f, XAxis}, {0.1f, 600.0f, ZAxis}};
    for (const auto& step : steps) {
        InputSample sample = Tick(0.0f, 0.0f);
        sample.stepSeconds = step.seconds;  // 300 units a second, the last step arriving from within 10
        heli.Update(sample);
        EXPECT_NEAR(heli.GetLocation().x, step.x, 0.01f);
        ExpectNear(heli.matrix.R.X, step.heading, 1e-5f, "heading");
        EXPECT_NEAR(heli.matrix.R.Y.y, 1.0f, 1e-5f);
    }
}

}  // namespace
