// The boarder drawn in the game loop's GL context. Its debug drawing, caught in GL's feedback
// mode: with "ShowBoarderFeet" a red cross of three lines at each foot, with "ShowBoarderRays" the
// last physics step's forces and impulses as lines, the first list red and the second green, and
// nothing of either without its setting. On Brenvale, landed by its physics on the first run with
// its board on the snow, for people to look at (boarder_on_brenvale.ppm).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "core/View.h"
#include "support/MountainView.h"
#include "terrain/Terrain.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunsFile.h"
#include "world/BoarderTestSupport.h"
#include "world/Model.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace {

// One segment read back from GL: its ends are in world units, and its colour is that of its first
// vertex alone.
struct Line {
    vec3 a, b;
    float red, green, blue;
};

// The lines draw sends, in world coordinates within 20 units of centre.
std::vector<Line> CaptureLines(const vec3& centre, const std::function<void()>& draw) {
    // GL clips to this cube before it writes feedback, so a line reaching further than 20 units
    // from centre on an axis would come back shortened or not at all.
    constexpr float Extent = 20.0f;
    // A line takes 15 floats, its token and two vertices of 7, so 65536 floats hold 4369 lines.
    std::vector<GLfloat> buffer(1 << 16);
    // The buffer must be given before feedback mode is entered; GL refuses the mode without one.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-Extent, Extent, -Extent, Extent, -Extent, Extent);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // With centre at the origin and no other transform, the window coordinates can be turned back
    // into world ones. This holds only as long as draw multiplies onto these matrices and doesn't
    // load its own over them.
    glTranslatef(-centre.x, -centre.y, -centre.z);
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, not of vertices or primitives,
    // which is why the loop below counts in floats.
    const GLint size = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Undoes the viewport and the projection. In a viewport 640 wide from 0, a window x of 480
    // gives 0.5, so 10 units along +x from centre. Depth runs away from the viewer, against z,
    // hence the minus: depth 0.25 gives -0.5 and so 10 units along +z.
    auto corner = [&](const GLfloat* v) {
        const float x = (v[0] - viewport[0]) / viewport[2] * 2 - 1, y = (v[1] - viewport[1]) / viewport[3] * 2 - 1;
        return centre + vec3{x * Extent, y * Extent, -(v[2] * 2 - 1) * Extent};
    };
    std::vector<Line> lines;
    constexpr int Vertex = 7;  // x, y, z and RGBA
    // The buffer is a run of records whose length depends on their token. Each branch must step
    // over its record exactly, or the next value read as a token would be a coordinate.
    for (GLint i = 0; i < size;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.push_back({corner(&buffer[i]), corner(&buffer[i + Vertex]), buffer[i + 3], buffer[i + 4], buffer[i + 5]});
            i += 2 * Vertex;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += Vertex;
        } else if (token == GL_POLYGON_TOKEN) {
            // A polygon's vertex count comes before its vertices: a triangle takes 1 + 3 * 7 = 22
            // floats after its token.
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
    // The counts are taken once here. No physics runs after this, so the lists drawn below are
    // still those of the second step.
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

    // Off before the rays go on, so that the count below is of rays alone.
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

class BoarderOnBrenvale : public TestWindow::MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
};

TEST_F(BoarderOnBrenvale, ItsPhysicsLandsTheBoardOnTheSnowOfTheFirstRun) {
    StickMan* figure = BoarderTest::TableFigure();
    ASSERT_NE(figure, nullptr) << "Brenvale's table names the figure";
    std::vector<RunsFile::Run> runs;
    std::string reason;
    ASSERT_TRUE(RunsFile::Read(ProgramPath() + "/data/Brenvale/Brenvale.runs", &runs, &reason)) << reason;
    const RunsFile::Run* valley = RunsFile::Find(runs, "Valley Trail");
    ASSERT_NE(valley, nullptr);
    const RunsFile::Point a = valley->centre[2], b = valley->centre[3];
    const float x = static_cast<float>(a.x), z = static_cast<float>(a.z);
    // Degrees about y, with 0 along +x and 90 along -z: a next point 10 units toward -z gives
    // atan2(10, 0), which is 90.
    const float heading = atan2f(-static_cast<float>(b.z - a.z), static_cast<float>(b.x - a.x)) * 57.29578f;
    Config::SetInt("Particles", 1);
    Snowboarder* boarder = Snowboarder::Make(0);
    boarder->visual = figure;
    RideHarness::PutOnGround(*boarder, x, z, heading, 6.0f);
    // Its own sub-steps until both ends of the board have come down on the snow.
    InputSample sample = BoarderTest::Sample(0, 16);
    // At most 60 ticks of 16 ms, 960 ms in all. If both feet aren't down together by then, the
    // loop ends anyway and the grounded assertion reports it.
    for (int tick = 0; tick < 60 && !(boarder->feet[0].grounded && boarder->feet[1].grounded); ++tick) {
        sample.time += sample.step;
        boarder->Integrate(sample);
    }
    boarder->running = false;  // it stays as it landed while the frames draw
    for (const BoarderFoot& foot : boarder->feet) {
        ASSERT_TRUE(foot.grounded);
        EXPECT_NE(foot.surfaceType, -1);
        EXPECT_NEAR(foot.point.y, Terrain::GetHeight(foot.point), 0.05f) << "on the hard snow of the run";
    }
    EXPECT_FALSE(boarder->crashed);

    const vec3 centre = boarder->GetLocation();
    vec3 along = boarder->feet[0].point - boarder->feet[1].point;
    along.y = 0;
    vec3::Normalize(along);
    const vec3 side = vec3::Cross(along, YAxis);
    const vec3 camera = centre + side * 3.0f - along * 1.5f + vec3{0, 0.8f, 0};
    vec3 forward = centre - camera;
    vec3::Normalize(forward);
    // Takes from the vertical its part along the view, leaving an up at right angles to forward.
    // The camera is 0.8 up and over 3 away level, so the view is never near vertical and the rest
    // is never zero.
    vec3 up = YAxis - forward * forward.y;
    vec3::Normalize(up);
    PlaceCamera(camera, forward, up);
    DrawFrame();
    // The same view before the boarder is in the store, kept row by row, so pixel (px, py) is at
    // py * 640 + px. The camera doesn't move between the two frames.
    std::vector<TestWindow::Rgba> without;
    for (int py = 0; py < 480; ++py)
        for (int px = 0; px < 640; ++px) without.push_back(ScenePixel(px, py));
    Model::AddDynamicObject(boarder);  // the store frees it
    DrawFrame();
    long shown = 0;
    float meanX = 0;
    for (int py = 0; py < 480; ++py)
        for (int px = 0; px < 640; ++px) {
            const TestWindow::Rgba p = ScenePixel(px, py), q = without[static_cast<size_t>(py) * 640 + px];
            // Small differences don't count: 10 in each channel sums to 30 and is still passed
            // over.
            if (abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b) <= 30) continue;
            ++shown;
            meanX += static_cast<float>(px);
        }
    ASSERT_GT(shown, 3000) << "the figure and its board in the middle of the view";
    // The mean column of the changed pixels must lie between 240 and 400. The assertion above also
    // keeps this from dividing by zero.
    EXPECT_NEAR(meanX / static_cast<float>(shown), 320.0f, 80.0f);
    SaveScene("boarder_on_brenvale.ppm");
    Snowboarder::ClearPlayerTable();
}

}  // namespace
