// The boarder's debug drawing in the game loop's GL context, caught in GL's feedback mode: with
// "ShowBoarderFeet" a red cross of three lines at each foot, with "ShowBoarderRays" the last
// physics step's forces and impulses as lines, the first list red and the second green, and
// nothing of either without its setting.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "core/View.h"
#include "support/MountainView.h"
#include "terrain/Terrain.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace {

struct Line {
    vec3 a, b;
    float red, green, blue;
};

// The lines draw sends, in world coordinates within 20 units of centre.
std::vector<Line> CaptureLines(const vec3& centre, const std::function<void()>& draw) {
    constexpr float Extent = 20.0f;
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-Extent, Extent, -Extent, Extent, -Extent, Extent);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(-centre.x, -centre.y, -centre.z);
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint size = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto corner = [&](const GLfloat* v) {
        const float x = (v[0] - viewport[0]) / viewport[2] * 2 - 1, y = (v[1] - viewport[1]) / viewport[3] * 2 - 1;
        return centre + vec3{x * Extent, y * Extent, -(v[2] * 2 - 1) * Extent};
    };
    std::vector<Line> lines;
    constexpr int Vertex = 7;  // x, y, z and RGBA
    for (GLint i = 0; i < size;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.push_back({corner(&buffer[i]), corner(&buffer[i + Vertex]), buffer[i + 3], buffer[i + 4], buffer[i + 5]});
            i += 2 * Vertex;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += Vertex;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 1 + static_cast<GLint>(buffer[i]) * Vertex;
        } else {
            i += 1;  // pass-through
        }
    }
    return lines;
}

using BoarderDrawing = TestWindow::MountainView;

TEST_F(BoarderDrawing, ItsSettingsShowTheFeetAsRedCrossesAndTheRaysInRedAndGreen) {
    StickMan figure;  // no part meshes: the debug lines alone are drawn
    std::unique_ptr<Snowboarder> boarder(Snowboarder::Make(0));
    boarder->visual = &figure;
    const vec3 start = {0, Terrain::GetHeight(0, 0) + 0.6f, 0};
    boarder->Place(start, XAxis, ZeroVector);
    InputSample sample{};
    sample.time = 100;
    sample.step = 5;
    sample.stepSeconds = 0.005f;
    boarder->Integrate(sample);
    boarder->Integrate(sample);
    const int rays[2] = {boarder->rayLists[0].count, boarder->rayLists[1].count};
    ASSERT_GT(rays[0], 1) << "the total force and a foot's";
    ASSERT_GT(rays[1], 0);
    View view{};
    auto lines = [&] { return CaptureLines(start, [&] { boarder->Render(view, 0); }); };

    EXPECT_TRUE(lines().empty()) << "neither setting";

    Config::SetInt("ShowBoarderFeet", 1);
    std::vector<Line> feet = lines();
    ASSERT_EQ(feet.size(), 6u);
    for (int k = 0; k < 2; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            const Line& line = feet[3 * k + axis];
            EXPECT_NEAR(vec3::Magnitude((line.a + line.b) * 0.5f - boarder->feet[k].point), 0.0f, 0.01f);
            EXPECT_NEAR(vec3::Magnitude(line.b - line.a), 0.2f, 0.01f);
            EXPECT_EQ(line.red, 1.0f);
            EXPECT_EQ(line.green, 0.0f);
        }
    }

    Config::SetInt("ShowBoarderFeet", 0);
    Config::SetInt("ShowBoarderRays", 1);
    std::vector<Line> drawn = lines();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(rays[0] + rays[1]));
    for (int i = 0; i < rays[0] + rays[1]; ++i) {
        const bool first = i < rays[0];
        const Snowboarder::Ray& ray = boarder->rayLists[first ? 0 : 1].rays[first ? i : i - rays[0]];
        EXPECT_NEAR(vec3::Magnitude(drawn[i].a - ray.start), 0.0f, 0.02f) << i;
        EXPECT_NEAR(vec3::Magnitude(drawn[i].b - (ray.start + ray.vector)), 0.0f, 0.02f) << i;
        EXPECT_EQ(drawn[i].red, first ? 1.0f : 0.0f) << i;
        EXPECT_EQ(drawn[i].green, first ? 0.0f : 1.0f) << i;
    }
    Config::SetInt("ShowBoarderRays", 0);
    Snowboarder::ClearPlayerTable();
}

}  // namespace
