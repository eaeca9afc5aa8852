/*
 * Checks the View functions against numbers that can be worked out by hand. The fixture aims one
 * View down world z before each test, and a test that needs another pose calls Aim again, which
 * replaces camera and frustum together. SetFrustum, SetDepthRange and SetCamera are checked by the
 * fields they leave in the View; the classifiers are then run on its planes and answer with masks
 * in which bit k stands for plane k. A point p is on the inner side of a plane when Dot(normal, p)
 * - d is positive, and the expected masks rest on that sign.
 */
#include "core/View.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const float Pi = 3.14159265358979f;

// A 90-degree view (tan h = 1) on a square 640 x 640 screen: the side planes are the
// 45-degree lines x = ±z and y = ±z, which keeps the cases below easy to check by hand.
class ViewTest : public ::testing::Test {
protected:
    // Looking along z with y up makes camera x the world's x, so both spaces coincide and the
    // sphere cases can be given in plain coordinates.
    void SetUp() override { Aim(ZAxis, YAxis, ZeroVector); }

    void Aim(const vec3& forward, const vec3& up, const vec3& position) {
        View::SetCamera(view, forward, up, position);
        View::SetFrustum(view, 90.0f, 640, 640, 640, 640);
    }

    View view;
};

TEST_F(ViewTest, SetFrustumFillsTheProjectionConstants) {
    View::SetFrustum(view, 97.0f, 1024, 768, 1024, 768);
    // Half the full angle, in radians: 97 degrees gives h = 48.5 degrees. The vertical half angle
    // follows through the tangent, not by scaling the angle: tan v = 0.75 * 1.130 = 0.848, so v is
    // about 40.3 degrees.
    float h = 97.0f * Pi / 360.0f;
    float v = atanf(0.75f * tanf(h));
    EXPECT_FLOAT_EQ(view.zNear, 1.0f);
    EXPECT_FLOAT_EQ(view.zFar, 30000.0f);
    EXPECT_FLOAT_EQ(view.inverseDepthRange, 1.0f / 29999.0f);
    EXPECT_FLOAT_EQ(view.scaleX, (1024 - 0.6f) * 0.5f / tanf(h));
    EXPECT_FLOAT_EQ(view.scaleY, view.scaleX);
    EXPECT_FLOAT_EQ(view.centreX, 512.5f);
    EXPECT_FLOAT_EQ(view.centreY, 384.5f);
    // The order matters, since the index is also the bit number in the masks: near, positive x,
    // negative x, positive y, negative y, far. The side planes pass through the camera, hence d =
    // 0.
    struct Expected {
        vec3 normal;
        float d;
    } planes[6] = {{{0, 0, 1}, 1},
                   {{-cosf(h), 0, sinf(h)}, 0},
                   {{cosf(h), 0, sinf(h)}, 0},
                   {{0, -cosf(v), sinf(v)}, 0},
                   {{0, cosf(v), sinf(v)}, 0},
                   {{0, 0, -1}, -30000}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(view.planes[k].normal.x, planes[k].normal.x) << "plane " << k;
        EXPECT_FLOAT_EQ(view.planes[k].normal.y, planes[k].normal.y) << "plane " << k;
        EXPECT_FLOAT_EQ(view.planes[k].normal.z, planes[k].normal.z) << "plane " << k;
        EXPECT_FLOAT_EQ(view.planes[k].d, planes[k].d) << "plane " << k;
    }
}

TEST_F(ViewTest, SetFrustumKeepsAnUnusableAngleOrViewportFinite) {
    // Half of 0 or of 720 degrees has a tangent of zero, which the scale would divide by; half of
    // 180 has no tangent, and -30 would turn the scale negative.
    for (float angle : {0.0f, -30.0f, 180.0f, 720.0f}) {
        View::SetFrustum(view, angle, 640, 480, 0, 0);
        EXPECT_TRUE(std::isfinite(view.scaleX)) << angle;
        EXPECT_GT(view.scaleX, 0.0f) << angle;
        for (const View::Plane& plane : view.planes) {
            EXPECT_TRUE(std::isfinite(plane.normal.x) && std::isfinite(plane.normal.y) &&
                        std::isfinite(plane.normal.z))
                << angle;
        }
    }
}

TEST_F(ViewTest, SetDepthRangeMovesTheNearAndFarPlanes) {
    View::SetDepthRange(view, 85.3815f, 2000.0f);
    EXPECT_FLOAT_EQ(view.zNear, 85.3815f);
    EXPECT_FLOAT_EQ(view.zFar, 2000.0f);
    EXPECT_FLOAT_EQ(view.inverseDepthRange, 1.0f / (2000.0f - 85.3815f));
    EXPECT_FLOAT_EQ(view.planes[View::NearPlane].d, 85.3815f);
    // The far normal is (0, 0, -1), so z <= 2000 is kept as -z >= -2000 and the distance is stored
    // negated.
    EXPECT_FLOAT_EQ(view.planes[View::FarPlane].d, -2000.0f);
    EXPECT_FLOAT_EQ(view.planes[1].d, 0.0f);
}

TEST_F(ViewTest, SetCameraFillsBothTransformsAndThePosition) {
    Aim(XAxis, YAxis, {10, 0, 0});
    // Depth is camera z: a point at x = 20 seen from x = 10 along x lies 10 deep.
    vec3 camera = matrix::TransformPoint(view.worldToCamera, {20, 0, 0});
    EXPECT_FLOAT_EQ(camera.z, 10.0f);
    EXPECT_FLOAT_EQ(view.cameraPosition.x, 10.0f);
    vec3 again = matrix::TransformPoint(view.frameWorldToCamera, {20, 0, 0});
    EXPECT_FLOAT_EQ(again.z, 10.0f);
}

TEST_F(ViewTest, ScreenToDirectionGoesThroughThePixel) {
    Aim(XAxis, YAxis, {5, 5, 5});  // camera x is (0, 0, -1), depth is +x
    // A step of scaleX pixels is a slope of one. Camera x grows to the left on the screen and is
    // world -z here, so going left by scaleX adds (0, 0, -1). Screen y grows downwards, so a
    // smaller sy adds world +y.
    struct Case {
        const char* name;
        float sx, sy;
        vec3 expected;
    } cases[] = {
        // The viewing direction, scaled to the length of the depth row.
        {"centre", view.centreX, view.centreY, {1, 0, 0}},
        {"one unit left of centre", view.centreX - view.scaleX, view.centreY, {1, 0, -1}},
        {"one unit above centre", view.centreX, view.centreY - view.scaleY, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        vec3 d = View::ScreenToDirection(view, c.sx, c.sy);
        EXPECT_NEAR(d.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(d.y, c.expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(d.z, c.expected.z, 1e-5f) << c.name;
    }

    // Depth row scaled: an up vector that is not unit length lengthens it.
    View::SetCamera(view, XAxis, {0, 2, 0}, ZeroVector);
    // An up vector of length 2 gives a depth row of length 4, so the result is not a unit vector
    // and a caller that needs one must normalise it.
    vec3 d = View::ScreenToDirection(view, view.centreX, view.centreY);
    EXPECT_NEAR(d.x, 4.0f, 1e-5f);
}

// One sphere against the six planes. ClassifySphere and ClassifySphereSq share the table, so both
// are held to the same answers.
struct SphereCase {
    const char* name;
    vec3 centre;  // camera space of the fixture's view, which is also world space
    float radius;
    // Mask of the planes the caller already knows the sphere to be inside. They are skipped and
    // their bits come back set, unless another plane puts the sphere outside.
    int known;
    // View::Outside, or a mask whose clear bits are the planes the sphere crosses: 31 lacks the
    // far plane's 32, and 62 lacks the near plane's 1.
    int expected;
};

// At (60, 0, 50) the distance to plane 1 is (50 - 60) * 0.707 = -7.07, beyond a radius of 5, hence
// Outside; at (50, 0, 50) it is 0, a crossing. The case of radius 0 fixes the boundary: a distance
// of 0 is neither inside nor outside, so the near bit stays clear.
const SphereCase SphereCases[] = {
    {"inside all", {0, 0, 100}, 1, 0, View::InsideAll},
    {"behind the camera", {0, 0, -10}, 1, 0, View::Outside},
    {"beyond far", {0, 0, 30010}, 5, 0, View::Outside},
    {"across far", {0, 0, 30000}, 5, 0, 31},
    {"straddles the near plane", {0, 0, 1.5f}, 1, 0, 62},
    {"centre on the near plane, radius 0", {0, 0, 1}, 0, 0, 62},
    {"across the positive-x side", {50, 0, 50}, 2, 0, 63 & ~2},
    {"left of the positive-x side", {60, 0, 50}, 5, 0, View::Outside},
    {"across the positive-y side", {0, 50, 50}, 2, 0, 63 & ~8},
    {"outside only the near plane", {0, 0, 0.5f}, 0.1f, 0, View::Outside},
    {"known planes are not tested", {0, 0, 0.5f}, 0.1f, 1, 63},
    {"all known, far outside", {0, 0, -1e6f}, 1, 63, 63},
    {"known bits kept while others fail", {-60, 0, 50}, 5, 2, View::Outside},
};

TEST_F(ViewTest, ClassifySphereAgainstThePlanes) {
    for (const SphereCase& c : SphereCases)
        EXPECT_EQ(View::ClassifySphere(c.centre, view.planes, c.known, c.radius), c.expected) << c.name;
}

TEST_F(ViewTest, ClassifySphereSqAgreesWithClassifySphere) {
    // Squaring a distance loses its sign, yet a centre 0.5 beyond the near plane and one 0.5 short
    // of it must still be told apart.
    for (const SphereCase& c : SphereCases)
        EXPECT_EQ(View::ClassifySphereSq(c.centre, view.planes, c.known, c.radius * c.radius), c.expected)
            << c.name;
}

TEST_F(ViewTest, ClassifyBoxAgainstTheFrustum) {
    Aim(XAxis, YAxis, {100, 50, 200});  // depth along world +x, camera x along world -z
    struct Case {
        const char* name;
        vec3 offsetMin, offsetMax;  // from the camera position, in world axes
        // A known plane cannot reject the box. Behind the camera it is Outside with 0, but with 1
        // only the sides and the far plane are tested: the corner at camera x = -5 and depth -2
        // gives 5 - 2 = 3 for plane 1, so the sides are crossed and 1 | 32 remains.
        int known;
        int expected;
    } cases[] = {
        {"wholly inside", {50, -5, -5}, {60, 5, 5}, 0, View::InsideAll},
        {"around the camera, beyond near on every side", {-5, -5, -5}, {5, 5, 5}, 0, 62 & ~(2 | 4 | 8 | 16)},
        {"beyond far", {30001, -5, -5}, {30100, 5, 5}, 0, View::Outside},
        {"behind the camera", {-100, -5, -5}, {-2, 5, 5}, 0, View::Outside},
        {"across far", {29990, -5, -5}, {30010, 5, 5}, 0, 31},
        // Camera x is world -z, so plane 1 (positive camera x) is crossed at negative world z.
        {"across the positive-x side", {50, -5, -70}, {60, 5, 0}, 0, 63 & ~2},
        {"beside the frustum", {50, -5, 70}, {60, 5, 80}, 0, View::Outside},
        {"known planes count as inside", {-100, -5, -5}, {-2, 5, 5}, 1, 1 | 32},
        {"all known", {-100, -5, -5}, {-2, 5, 5}, 63, 63},
        {"known far plane while across it", {29990, -5, -5}, {30010, 5, 5}, 32, 63},
    };
    for (const Case& c : cases) {
        vec3 boxMin = view.cameraPosition + c.offsetMin;
        vec3 boxMax = view.cameraPosition + c.offsetMax;
        EXPECT_EQ(View::ClassifyBox(boxMin, boxMax, view, c.known), c.expected) << c.name;
    }
}

TEST_F(ViewTest, TransformPlanesTakesCameraPlanesIntoTheWorld) {
    vec3 forward = vec3::RotateAboutAxis(XAxis, YAxis, 0.6f);
    Aim(forward, YAxis, {-300, 40, 900});
    View::Plane world[View::PlaneCount];
    // TransformPlanes works in place, so it gets a copy and view.planes stays in camera space for
    // the comparison.
    for (int k = 0; k < View::PlaneCount; ++k) world[k] = view.planes[k];
    View::TransformPlanes(world, view.worldToCamera);

    // Each world point is inside a world plane exactly when its camera point is inside the camera plane.
    const vec3 points[] = {view.cameraPosition + 50.0f * forward, view.cameraPosition - 50.0f * forward,
                           {0, 0, 0}, {-250, 40, 950}, {-300, 200, 910}, {20000, -30, 10000}};
    for (const vec3& p : points) {
        vec3 camera = matrix::TransformPoint(view.worldToCamera, p);
        for (int k = 0; k < View::PlaneCount; ++k) {
            float inCamera = vec3::Dot(view.planes[k].normal, camera) - view.planes[k].d;
            float inWorld = vec3::Dot(world[k].normal, p) - world[k].d;
            // The distances are compared, not just their signs, since a rotation and a shift keep
            // lengths. The tolerance leaves room for float rounding at coordinates up to 20000 and
            // a far distance of 30000.
            EXPECT_NEAR(inWorld, inCamera, 1e-2f) << "plane " << k;
        }
    }
}

}  // namespace
