// The chase camera over a sloped ground: where each camera mode goes (the approach limit, the
// clearance, the chase offset of a standing target, the fly-over) and where each view mode looks,
// with the axes it keeps when it cannot have new ones.
#include "game/UserCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Input.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainMesh.h"
#include "tools/lib/TerrainBuilder.h"
#include "world/Dynamic.h"

namespace {

// The ground rises 0.5 a unit along x from 488 at x = -1024 to 1512 at x = 1024, flat beyond.
float Ramp(float x, float) { return 1000.0f + 0.5f * std::clamp(x, -1024.0f, 1024.0f); }

// Integrate does nothing, so the target stays where a test puts it. Its velocity only tells the
// camera which way it is heading.
class Target : public MDynamic {
public:
    void Integrate(const InputSample&) override {}
};

// The step is given in milliseconds and in seconds, and the two must agree: 20 ms is also 0.02 s.
// All other input is zero.
InputSample Tick(int ms = 20) {
    InputSample sample{};
    sample.step = ms;
    sample.stepSeconds = ms * 0.001f;
    return sample;
}

// The tolerance holds for each component by itself, not for the distance between the points.
void ExpectNear(const vec3& a, const vec3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Target, mode, view mode and follow parameters are set through UserCamera itself and not on the
// camera object, so they outlast a test. SetUp therefore sets all of them, and TearDown puts them
// back.
class ChaseCamera : public ::testing::Test {
protected:
    void SetUp() override {
        TerrainBuilder::Build({Ramp, [](int, int, int) { return 0.01f; }, 2});
        UserCamera::SetTarget(&target);
        UserCamera::SetMode(1);
        UserCamera::SetViewMode(0);
        FollowAt(ZeroVector, 0.0f, 0.0f);  // straight to the target
    }
    void TearDown() override {
        // The target is a member of the fixture and dies with it, so UserCamera must let go of the
        // pointer first.
        UserCamera::SetTarget(nullptr);
        UserCamera::SetParameters(ZeroVector, -4.0f, 0.0f, 0.0f, 1.8f, 0.0f);
        UserCamera::SetMode(1);
        UserCamera::SetViewMode(0);
        TerrainMesh::Clear();
    }

    // Sets how far along the heading and how high above the target the camera wants to be. A
    // negative distance is behind, so -4 and 1.8 mean four units back and 1.8 up.
    static void FollowAt(const vec3& offset, float along, float height) {
        UserCamera::SetParameters(offset, along, 0.0f, 0.0f, height, 0.0f);
    }

    Target target;
    UserCamera::CameraObject camera;
};

// Beyond a distance between 29 and 31 the camera jumps to its goal, and below it moves at 200
// units a second. In a 20 ms tick that is 4 units, from -29 to -25. At 1200 everything is well
// above the ground, which is 1000 at x 0, so the clearance does not interfere.
TEST_F(ChaseCamera, FarTargetsAreJumpedToNearOnesApproachedAtTwoHundredASecond) {
    ASSERT_FLOAT_EQ(Terrain::GetHeight(100.0f, 0.0f), 1050.0f) << "the ramp";
    target.SetLocation(vec3{0, 1200, 0});
    camera.SetLocation(vec3{0, 1200, -31});
    camera.Update(Tick());
    ExpectNear(camera.GetLocation(), target.GetLocation(), 1e-4f, "31 away: a jump");
    camera.SetLocation(vec3{0, 1200, -29});
    camera.Update(Tick());
    ExpectNear(camera.GetLocation(), vec3{0, 1200, -25}, 1e-4f, "29 away: 4 units in 20 ms");
}

// The camera is kept 0.75 above the highest ground sample. At x 0 the ground is 1000, but one unit
// up the slope it is 1000.5, which gives 1001.25. Mode 0 skips this and takes the target's place,
// even under the ground.
TEST_F(ChaseCamera, TheCameraStaysAboveTheHighestOfFiveGroundSamplesButNotInModeZero) {
    target.SetLocation(vec3{0, 990, 0});  // under the ground, which is 1000 there
    camera.SetLocation(vec3{0, 990, 0});
    camera.Update(Tick());
    EXPECT_FLOAT_EQ(camera.GetLocation().y, 1000.5f + 0.75f) << "the sample 1 unit up the slope is the highest";
    UserCamera::SetMode(0);
    camera.Update(Tick());
    EXPECT_FLOAT_EQ(camera.GetLocation().y, 990.0f) << "at the target, below the ground";
    UserCamera::SetMode(2);
    // Beyond x -1024 the ramp is flat at 488, so all the samples agree and the result is 488 plus
    // 0.75.
    camera.SetLocation(vec3{-2000, 0, 0});
    camera.Update(Tick());
    EXPECT_FLOAT_EQ(camera.GetLocation().y, 488.75f) << "holding still, cleared all the same";
}

// A target slower than 1 has no usable heading, so the offset is laid along the camera's own. It
// looks along z, so four behind the target is z -4, where it already stands.
TEST_F(ChaseCamera, AStandingTargetIsChasedAlongTheCamerasOwnHeading) {
    FollowAt(ZeroVector, -4.0f, 1.8f);
    target.SetLocation(vec3{0, 1200, 0});
    camera.matrix = matrix::FromTwoColumnsAndOrigin(ZAxis, YAxis, vec3{0, 1201.8f, -4});
    target.velocity = vec3{0.5f, 0, 0};  // slower than 1: standing
    camera.Update(Tick());
    ExpectNear(camera.GetLocation(), vec3{0, 1201.8f, -4}, 1e-4f, "behind where it already was");
    target.velocity = vec3{5, 0, 0};
    // The new place behind the motion is about 5.7 units away and one tick covers 4, so a single
    // update would not get there. Ten leave time to spare.
    for (int i = 0; i < 10; ++i) camera.Update(Tick());
    ExpectNear(camera.GetLocation(), vec3{-4, 1201.8f, 0}, 1e-3f, "behind the motion");
    const float length = hypotf(4.0f, 1.8f);
    ExpectNear(camera.matrix.R.X, vec3{4 / length, -1.8f / length, 0}, 1e-3f, "looking down at the target");
}

TEST_F(ChaseCamera, OutOfTheEyesItLooksAlongTheMotionWithWorldUpMostly) {
    UserCamera::SetViewMode(2);
    const vec3 tiltedUp = {0, 0.8f, 0.6f};
    target.matrix = matrix::FromTwoColumnsAndOrigin(XAxis, tiltedUp, vec3{0, 1200, 0});
    camera.SetLocation(vec3{0, 1200, 0});
    target.velocity = vec3{5, 0, 0};
    camera.Update(Tick());
    const float length = hypotf(0.3f * 0.8f + 1.3f, 0.3f * 0.6f);
    ExpectNear(camera.matrix.R.X, XAxis, 1e-5f, "fully along the motion");
    ExpectNear(camera.matrix.R.Y, vec3{0, (0.3f * 0.8f + 1.3f) / length, 0.3f * 0.6f / length}, 1e-5f,
               "0.3 of the target's up, 1.3 of the world's");
    target.velocity = ZeroVector;
    camera.Update(Tick());
    const float still = hypotf(1.3f * 0.8f + 0.3f, 1.3f * 0.6f);
    ExpectNear(camera.matrix.R.Y, vec3{0, (1.3f * 0.8f + 0.3f) / still, 1.3f * 0.6f / still}, 1e-5f,
               "standing: mostly its own up");
}

// Looking straight up or down is parallel to the world's up, and a target at the camera gives no
// direction at all. Neither yields a full set of axes, so the old ones must stay exactly as they
// were, hence the tolerance of 0.
TEST_F(ChaseCamera, ATargetStraightAboveOrAtTheCameraLeavesItsAxesAsTheyWere) {
    const vec3 direction = vec3{0.6f, 0, 0.8f};
    struct Case {
        const char* what;
        int mode;
        vec3 camera, target;
    };
    // Mode 2 holds the camera still under or over the target. Mode 0 moves it onto the target,
    // which makes the distance zero.
    const Case cases[] = {
        {"straight above", 2, {0, 1100, 0}, {0, 1200, 0}},
        {"straight below", 2, {0, 1300, 0}, {0, 1200, 0}},
        {"at the camera", 0, {0, 1300, 0}, {0, 1200, 0}},
    };
    for (const Case& c : cases) {
        UserCamera::SetMode(c.mode);
        camera.matrix = matrix::FromTwoColumnsAndOrigin(direction, YAxis, c.camera);
        target.SetLocation(c.target);
        camera.Update(Tick());
        ExpectNear(camera.matrix.R.X, direction, 0.0f, c.what);
        ExpectNear(camera.matrix.R.Y, YAxis, 0.0f, c.what);
        ExpectNear(camera.matrix.R.Z, vec3::Cross(direction, YAxis), 0.0f, c.what);
    }
    UserCamera::SetMode(2);
    camera.SetLocation(vec3{0, 1300, 0});
    target.SetLocation(vec3{0, 1300, 10});
    camera.Update(Tick());
    ExpectNear(camera.matrix.R.X, ZAxis, 1e-6f, "a usable target turns it again");
}

// The target moves along x, so the point four behind and 1.8 above it is 596, 1302.8. The camera
// starts about 2100 units away and far below, where a straight line would run close to the slope.
TEST_F(ChaseCamera, TheFlyOverClimbsOverTheGroundAheadAndSettlesOnThePoint) {
    UserCamera::SetMode(5);
    FollowAt(ZeroVector, -4.0f, 1.8f);
    target.SetLocation(vec3{600, 1301, 0});  // on the ramp
    target.velocity = vec3{5, 0, 0};
    const vec3 point = {596, 1302.8f, 0};
    camera.matrix = matrix::FromTwoColumnsAndOrigin(XAxis, YAxis, vec3{-1500, 520, 0});
    float highest = 0.0f, lastDistance = 1e9f;
    bool closing = true;
    for (int tick = 0; tick < 2000; ++tick) {
        camera.Update(Tick());
        const vec3& at = camera.GetLocation();
        const float ground = Terrain::GetHeight(at.x, at.z);
        EXPECT_GE(at.y, ground + 0.75f - 1e-3f) << tick;
        // Only the distance along x is measured, as the climb would otherwise count as turning
        // away.
        float distance = fabsf(point.x - at.x);
        closing = closing && distance <= lastDistance;
        lastDistance = distance;
        // Height is recorded only while the camera is more than 300 away, so the final descent
        // onto the point plays no part in it.
        if (distance > 300.0f) highest = std::max(highest, at.y - ground);
    }
    EXPECT_TRUE(closing) << "never turning back";
    EXPECT_GT(highest, 300.0f) << "climbing toward the top of the ramp ahead while far";
    ExpectNear(camera.GetLocation(), point, 0.05f, "arrived after 40 s (the approach limit holds it to 200 a second)");
}

}  // namespace
