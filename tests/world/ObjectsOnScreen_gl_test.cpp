// Objects in the game loop's frame: a visual in front of the camera object shows in the scene and
// moves across it as the camera object moves.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
