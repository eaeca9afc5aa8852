// The boarder's figure in the game loop's GL context: Brenvale's load builds it from its eleven
// part meshes; its parts are drawn in the table's order, each with the view's and GL's transform
// in its frame and both put back afterwards; with "FigureWireframe" it draws its skeleton's line
// strips in green instead; and the figure, in its initial pose, a crouch, a grab and as a
// wireframe, from three sides, goes to a contact sheet in the test output (figure_poses.ppm).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/View.h"
#include "support/MountainView.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"
#include "world/MeshModel.h"
#include "world/Model.h"
#include "world/SnowScene.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace {

using TestWindow::MountainView;
using WorldTest::ContactSheet;
using WorldTest::SnowScene;

// The figure of the loaded mountain's visual-model table, and how many the table holds.
StickMan* TableFigure(int* figures) {
    StickMan* found = nullptr;
    *figures = 0;
    for (int index = 1; Model::GetGModel(index) != nullptr; ++index) {
        if (StickMan* figure = dynamic_cast<StickMan*>(Model::GetGModel(index))) {
            found = figure;
            ++*figures;
        }
    }
    return found;
}

class BrenvaleFigure : public MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
};

TEST_F(BrenvaleFigure, TheLoadBuildsTheFigureFromItsElevenMeshes) {
    int figures = 0;
    StickMan* figure = TableFigure(&figures);
    ASSERT_NE(figure, nullptr) << "Brenvale's table names no figure";
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(figure->radius, 2.0f);
    ASSERT_NE(Snowboarder::GetPlayerBoarder(0), nullptr) << "made by the first start";
    EXPECT_EQ(figure->pose[4], Snowboarder::GetPlayerBoarder(0)->pose[4]) << "in the pose of the boarder on it";
    for (int part = 0; part < StickMan::PartCount; ++part) {
        const MeshModel* mesh = dynamic_cast<const MeshModel*>(figure->parts[part].get());
        ASSERT_NE(mesh, nullptr) << StickMan::PartFiles[part];
        EXPECT_GT(mesh->radius, 0.1f) << StickMan::PartFiles[part];
        for (const MeshModel::Part& meshPart : mesh->parts) EXPECT_NE(meshPart.texture, nullptr) << StickMan::PartFiles[part];
    }
}

// A part that notes, when drawn, its place in the order and the transforms it was drawn with.
struct Drawn {
    int part;
    matrix view;
    std::vector<float> modelview;
};
std::vector<Drawn> drawn;

class RecordedPart : public GModel {
public:
    explicit RecordedPart(int part) : part(part) {}
    void Render(View& view, int) override { drawn.push_back({part, view.worldToCamera, TestWindow::GetMatrix(GL_MODELVIEW_MATRIX)}); }
    int part;
};

// The column-major 4 x 4 of a transform, as GL holds it.
std::vector<float> Columns(const matrix& m) {
    return {m.R.X.x, m.R.X.y, m.R.X.z, 0, m.R.Y.x, m.R.Y.y, m.R.Y.z, 0, m.R.Z.x, m.R.Z.y, m.R.Z.z, 0, m.origin.x, m.origin.y, m.origin.z, 1};
}

void ExpectTransform(const matrix& actual, const matrix& expected, const std::string& what) {
    const std::vector<float> a = Columns(actual), e = Columns(expected);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], e[i], 1e-4f) << what << ", element " << i;
}

class FigureDrawing : public MountainView {
protected:
    void SetUp() override {
        MountainView::SetUp();
        drawn.clear();
        for (int part = 0; part < StickMan::PartCount; ++part) figure.parts[part] = std::make_unique<RecordedPart>(part);
        // A posed figure, so that no frame is the identity and the sides differ.
        const float pose[][2] = {{0, 0.2f}, {1, 0.3f}, {4, 0.7f}, {6, 0.5f}, {9, 0.2f}, {12, 0.7f}, {14, 0.4f}};
        for (const auto& p : pose) figure.SetPose(static_cast<unsigned>(p[0]), p[1]);
        view = View{};
        view.worldToCamera = matrix::FromTwoColumnsAndOrigin({0.6f, 0, 0.8f}, YAxis, {1, 2, 3});
    }
    void TearDown() override {
        Config::SetBool("FigureWireframe", false);
        MountainView::TearDown();
    }

    // Draws the figure with GL's modelview loaded with the view's transform.
    void DrawFigure() {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixf(Columns(view.worldToCamera).data());
        figure.Render(view, View::InsideAll);
        modelviewAfter = TestWindow::GetMatrix(GL_MODELVIEW_MATRIX);
        glPopMatrix();
    }

    StickMan figure;
    View view;
    std::vector<float> modelviewAfter;
};

TEST_F(FigureDrawing, PartsAreDrawnInTheTablesOrderEachInItsFrame) {
    const matrix saved = view.worldToCamera;
    DrawFigure();
    const std::vector<int> order = {StickMan::Board,      StickMan::LowerLegL,  StickMan::UpperLegL, StickMan::LowerLegR,
                                    StickMan::UpperLegR,  StickMan::LowerTorso, StickMan::UpperTorso, StickMan::UpperArmL,
                                    StickMan::ForearmL,   StickMan::UpperArmR,  StickMan::ForearmR};
    ASSERT_EQ(drawn.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(drawn[i].part, order[i]) << "the part drawn " << i + 1 << "th";

    // Each part in its frame, with the centre of mass at the model origin.
    StickMan::Skeleton s;
    StickMan::ComputeSkeleton(figure.pose, s);
    const vec3 centre = StickMan::CentreOfMass(s);
    for (const Drawn& d : drawn) {
        matrix frame = StickMan::PartFrame(s, static_cast<StickMan::Part>(d.part));
        frame.origin -= centre;
        const matrix expected(saved, frame);
        ExpectTransform(d.view, expected, "the view's transform of part " + std::to_string(d.part));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(d.modelview[i], Columns(expected)[i], 1e-4f) << "GL's, part " << d.part;
    }
    // Two frames by hand: the board on its centre, the right upper arm turned by the negated arm axis.
    ExpectTransform(drawn[0].view, matrix(saved, matrix::FromTwoColumnsAndOrigin(s.at[StickMan::BoardAxis], s.at[StickMan::BoardNormal], s.at[StickMan::BoardCentre] - centre)), "the board");
    vec3 upperArm = s.at[StickMan::ShoulderR] - s.at[StickMan::ElbowR];
    vec3::Normalize(upperArm);
    ExpectTransform(drawn[9].view, matrix(saved, matrix::FromTwoColumnsAndOrigin(-s.at[StickMan::ArmAxisR], upperArm, s.at[StickMan::ShoulderR] - centre)), "the right upper arm");

    ExpectTransform(view.worldToCamera, saved, "the view's transform afterwards");
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelviewAfter[i], Columns(saved)[i], 1e-5f) << "GL's afterwards";
}

TEST_F(FigureDrawing, TheWireframeDrawsTheSkeletonsLineStripsInGreen) {
    Config::SetBool("FigureWireframe", true);
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    view.worldToCamera = matrix::FromTwoColumnsAndOrigin(XAxis, YAxis, {0, 0, -5});  // before GL's camera
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-3, 3, -3, 3, 0, 10);
    DrawFigure();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint values = glRenderMode(GL_RENDER);
    EXPECT_TRUE(drawn.empty()) << "no part is drawn";
    // Strips of 5, 9, 2, 7 and 2 points: 4 + 8 + 1 + 6 + 1 segments, each a line token and two
    // vertices of x y z r g b a; a strip starts where the segment before it did not end.
    int segments = 0, strips = 0;
    const GLfloat* last = nullptr;
    for (GLint i = 0; i < values; i += 1 + 2 * 7) {
        ASSERT_TRUE(buffer[i] == GL_LINE_TOKEN || buffer[i] == GL_LINE_RESET_TOKEN) << "a line at " << i;
        ++segments;
        const GLfloat* first = &buffer[i + 1];
        strips += last == nullptr || first[0] != last[0] || first[1] != last[1] || first[2] != last[2];
        last = &buffer[i + 1 + 7];
        for (int v = 0; v < 2; ++v) {
            const GLfloat* colour = &buffer[i + 1 + 7 * v + 3];
            EXPECT_EQ(colour[0], 0.0f);
            EXPECT_EQ(colour[1], 1.0f);
            EXPECT_EQ(colour[2], 0.0f);
        }
    }
    EXPECT_EQ(segments, 20);
    EXPECT_EQ(strips, 5);
}

// --- The contact sheet --------------------------------------------------------------------------

struct Pose {
    const char* name;
    std::vector<std::pair<unsigned, float>> values;
    bool wireframe;
};

// Arm L's raise, swing and reach (a grid search within their ranges) that bring its hand nearest
// to target, a point of the skeleton's frame.
void ReachFor(StickMan& figure, const vec3& target) {
    float best = 1e9f, raise = 0, swing = 0, reach = 0;
    for (float r = -1.5f; r <= 1.5f; r += 0.05f) {
        for (float w = -1.5f; w <= 3.0f; w += 0.05f) {
            for (float k = 0.25f; k <= 0.63f; k += 0.02f) {
                figure.SetPose(9, r);
                figure.SetPose(11, w);
                figure.SetPose(7, k);
                StickMan::Skeleton s;
                StickMan::ComputeSkeleton(figure.pose, s);
                const float miss = vec3::Magnitude(s.at[StickMan::HandL] - target);
                if (miss < best) best = miss, raise = r, swing = w, reach = k;
            }
        }
    }
    figure.SetPose(9, raise);
    figure.SetPose(11, swing);
    figure.SetPose(7, reach);
}

class FigureOnScreen : public SnowScene {
protected:
    std::string Mountain() const override { return "Brenvale"; }
};

TEST_F(FigureOnScreen, PosesFromThreeSidesGoOntoTheContactSheet) {
    int figures = 0;
    StickMan* figure = TableFigure(&figures);
    ASSERT_NE(figure, nullptr);
    float initial[StickMan::PoseCount];
    std::copy(std::begin(figure->pose), std::end(figure->pose), initial);
    const std::vector<Pose> poses = {
        {"initial", {}, false},
        {"crouch", {{4, 0.5f}, {14, 0.75f}, {6, 0.2f}, {9, -0.5f}, {10, -0.5f}, {11, 0.9f}, {12, 0.9f}, {7, 0.42f}, {8, 0.42f}}, false},
        {"grab", {{4, 0.42f}, {14, 1.1f}, {6, 0.1f}, {2, 0.15f}, {10, 0.4f}, {12, -0.6f}, {8, 0.6f}}, false},
        {"wireframe", {}, true},
    };
    // Each view the middle of the screen, at full size.
    constexpr int Left = 120, Top = 30, Width = 400, Height = 420;
    ContactSheet sheet(3, Width, Height);
    for (const Pose& pose : poses) {
        std::copy(std::begin(initial), std::end(initial), figure->pose);
        for (const auto& value : pose.values) figure->SetPose(value.first, value.second);
        if (std::string(pose.name) == "grab") {
            // The left hand at the toe edge between the feet.
            StickMan::Skeleton s;
            StickMan::ComputeSkeleton(figure->pose, s);
            const vec3 across = vec3::Cross(s.at[StickMan::BoardAxis], s.at[StickMan::BoardNormal]);
            const vec3 grab = s.at[StickMan::BoardCentre] + across * 0.16f + s.at[StickMan::BoardNormal] * 0.03f;
            ReachFor(*figure, grab);
            vec3 offset;
            figure->GetOffset(offset);
            EXPECT_LT(vec3::Magnitude(figure->GetHandPosition(0) - (grab + offset)), 0.1f) << "the left hand holds the board";
        }
        Config::SetBool("FigureWireframe", pose.wireframe);
        // The board's lower end on the snow: the centre of mass stands that high above it.
        StickMan::Skeleton s;
        StickMan::ComputeSkeleton(figure->pose, s);
        const float lowest = s.at[StickMan::BoardCentre].y - 0.825f * fabsf(s.at[StickMan::BoardAxis].y);
        const float lift = StickMan::CentreOfMass(s).y - lowest + 0.02f;
        const vec3 site = Stage(*figure, 0, lift, 30);
        const vec3 target = site + vec3{0, lift * 0.8f, 0};
        // The figure's front (+z), its board's nose end (+x) and its back, a little from above.
        for (const vec3& side : {vec3{0.35f, 0, 1}, vec3{1, 0, -0.15f}, vec3{-0.45f, 0, -1}}) {
            vec3 away = side;
            vec3::Normalize(away);
            long pixels = 0;
            Shoot(target + away * 2.1f + vec3{0, 0.7f, 0}, target, &pixels);
            sheet.AddTile(Crop(Left, Top, Width, Height));
            EXPECT_GT(pixels, pose.wireframe ? 500 : 640 * 480 / 40) << pose.name << " shows too little";
            // The red jacket shows, or the green lines alone.
            long jacket = 0, lines = 0;
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) {
                    const TestWindow::Rgba p = ScenePixel(x, y);
                    jacket += p.r > 50 && p.r > 2 * p.g && p.r > 2 * p.b;
                    lines += p.g > 200 && p.r < 100 && p.b < 100;
                }
            }
            EXPECT_GT(pose.wireframe ? lines : jacket, 400) << pose.name;
            EXPECT_EQ(pose.wireframe ? jacket : lines, 0) << pose.name;
        }
    }
    Config::SetBool("FigureWireframe", false);
    std::copy(std::begin(initial), std::end(initial), figure->pose);
    sheet.Save(TestEnvironment::OutputDir() + "/figure_poses.ppm");
}

}  // namespace
