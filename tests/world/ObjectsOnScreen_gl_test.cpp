// Objects in the game loop's frame: a visual in front of the camera object shows in the scene and
// moves across it as the camera object moves; models see their transform in GL and in the view
// alike; unusable camera axes fall back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/RenderState.h"
#include "core/View.h"
#include "support/MountainView.h"
#include "world/Model.h"
#include "world/Object.h"

namespace {

using TestWindow::MountainView;
using TestWindow::Rgba;

// A red square of side 2 across the model's x axis, facing -x.
class RedSquare : public GModel {
public:
    RedSquare() { radius = sqrtf(2.0f); }
    void Render(View&, int) override {
        Render::SetTexture(nullptr);
        Render::DisableAlphaTest();
        Render::DisableAdditiveBlend();
        Render::ApplyState();
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex3f(0, -1, -1);
        glVertex3f(0, 1, -1);
        glVertex3f(0, 1, 1);
        glVertex3f(0, -1, 1);
        glEnd();
        Model::AddTriangles(2);
    }
};

class Post : public MOriented {
public:
    Post(const vec3& location, GModel* model) {
        SetLocation(location);
        visual = model;
    }
    void Update(const InputSample&) override {}
};

using ObjectsOnScreen = MountainView;

const Rgba Red = {255, 0, 0, 255};
const float Depth = 20;
// Inside a quadrant, well above the fixture mountain's flat ground.
const vec3 Eye = {1000, 50, 1000};
// Pixels per unit across at depth 1: (640 - 0.6) / 2 / tan(97 / 2 degrees).
const float Scale = (640.0f - 0.6f) * 0.5f / tanf(97.0f * 3.14159265f / 360.0f);

TEST_F(ObjectsOnScreen, AnObjectBeforeTheCameraShowsAndMovesAsTheCameraMoves) {
    RedSquare square;  // outlives the store's object, which Clear deletes
    Model::AddStaticObject(new Post(Eye + vec3{Depth, 0, 0}, &square));
    struct Case {
        const char* image;
        vec3 camera;
        float x, y;  // where the square's centre shows
        float side;  // in pixels
    };
    const float side = 2 * Scale / Depth;
    const Case cases[] = {
        {"objects_ahead.ppm", Eye, 320, 240, side},
        // World +z is to the camera's right, so a camera moved that way sees the square to the left.
        {"objects_camera_right.ppm", Eye + vec3{0, 0, 5}, 320 - 5 * Scale / Depth, 240, side},
        {"objects_camera_up.ppm", Eye + vec3{0, 3, 0}, 320, 240 + 3 * Scale / Depth, side},
        {"objects_camera_closer.ppm", Eye + vec3{Depth / 2, 0, 0}, 320, 240, 2 * side},
    };
    for (const Case& c : cases) {
        PlaceCamera(c.camera, XAxis);
        ASSERT_NO_FATAL_FAILURE(DrawFrame());
        SaveScene(c.image);
        float x, y;
        long pixels = 0;
        ASSERT_TRUE(FindColoured(Red, 40, &x, &y, &pixels)) << c.image;
        EXPECT_NEAR(x, c.x, 2.0f) << c.image;
        EXPECT_NEAR(y, c.y, 2.0f) << c.image;
        EXPECT_NEAR(sqrtf(static_cast<float>(pixels)), c.side, 2.0f) << c.image;
        EXPECT_GT(Model::GetTriangleCount(), 0) << c.image;
    }

    PlaceCamera(Eye, -XAxis);  // turned away
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    float x, y;
    EXPECT_FALSE(FindColoured(Red, 40, &x, &y)) << "behind the camera";
}

// Notes, as it is drawn, the GL modelview matrix and the view's transform it is handed.
class Probe : public GModel {
public:
    void Render(View& view, int) override {
        gl = TestWindow::GetMatrix(GL_MODELVIEW_MATRIX);
        viewTransform = view.worldToCamera;
        ++renders;
    }
    std::vector<float> gl;
    matrix viewTransform;
    int renders = 0;
};

// An object with a location only.
class Spot : public MObject {
public:
    Spot(const vec3& location, GModel* model) : location(location) { visual = model; }
    const vec3& GetLocation() const override { return location; }
    void SetLocation(const vec3& l) override { location = l; }
    void Update(const InputSample&) override {}
    vec3 location;
};

TEST_F(ObjectsOnScreen, AVisualSeesTheSameModelToCameraTransformInGlAndInTheView) {
    Probe plain, turned;
    Model::AddStaticObject(new Spot(Eye + vec3{Depth, 0, 3}, &plain));
    auto* post = new Post(Eye + vec3{Depth, 0, -3}, &turned);
    post->matrix.R = matrix33::FromTwoColumns({0, 0, -1}, YAxis);  // a heading of 90
    Model::AddStaticObject(post);
    PlaceCamera(Eye, {1, 0, 0.2f});
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    for (const Probe* probe : {&plain, &turned}) {
        ASSERT_GT(probe->renders, 0);
        for (const vec3& p : {vec3{0, 0, 0}, vec3{1, 2, 3}}) {
            const std::vector<float>& m = probe->gl;
            vec3 byGl = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
            vec3 byView = matrix::TransformPoint(probe->viewTransform, p);
            EXPECT_NEAR(byGl.x, byView.x, 1e-3f);
            EXPECT_NEAR(byGl.y, byView.y, 1e-3f);
            EXPECT_NEAR(byGl.z, byView.z, 1e-3f);
        }
    }
}

TEST_F(ObjectsOnScreen, UnusableCameraAxesFallBackTogether) {
    RedSquare square;
    Model::AddStaticObject(new Post(Eye + vec3{Depth, 0, 0}, &square));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Turned away, but with an up that is not a number: both axes fall back, to along +x.
    PlaceCamera(Eye, -XAxis, {0, nan, 0});
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    float x, y;
    ASSERT_TRUE(FindColoured(Red, 40, &x, &y));
    EXPECT_NEAR(x, 320, 2.0f);
    EXPECT_NEAR(y, 240, 2.0f);
}

}  // namespace
