// The boarder's figure without GL: its initial pose and skeleton, the pose parameters it ignores,
// its hands, its mass properties as the pose changes, straight legs, and its silhouette as small
// golden bitmaps (board fixed and loose, segments seen end on, a low sun cut off at the edges).
#include "world/StickMan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Error.h"
#include "world/MeshModel.h"
#include "world/Model.h"
#include "world/WorldTestSupport.h"

namespace {

constexpr float Tolerance = 1e-5f;

void ExpectNear(const vec3& actual, const vec3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

float Angle(const vec3& a, const vec3& b) {
    return acosf(vec3::Dot(a, b) / (vec3::Magnitude(a) * vec3::Magnitude(b)));
}

StickMan::Skeleton SkeletonOf(const StickMan& figure) {
    StickMan::Skeleton skeleton;
    StickMan::ComputeSkeleton(figure.pose, skeleton);
    return skeleton;
}

TEST(StickManPose, TheInitialPoseStandsOnTheBoardTurnedWithBentArms) {
    StickMan figure;
    EXPECT_EQ(figure.radius, 2.0f);
    const StickMan::Skeleton s = SkeletonOf(figure);
    ExpectNear(s.at[StickMan::BoardCentre], {0, -0.9f, 0}, Tolerance, "the board centre 0.9 below the origin");
    ExpectNear(s.at[StickMan::BoardAxis], XAxis, Tolerance, "the board along x");
    ExpectNear(s.at[StickMan::BoardNormal], YAxis, Tolerance, "the board flat");
    // The shoulders turned by 1 radian about the spine from where the leans alone put them.
    const vec3 leaned = vec3::RotateAboutAxis(vec3::RotateAboutAxis(XAxis, ZAxis, 0.1f), XAxis, 0.1f);
    EXPECT_NEAR(Angle(s.at[StickMan::ShoulderAxis], leaned), 1.0f, 1e-4f);
    EXPECT_NEAR(vec3::Dot(s.at[StickMan::ShoulderAxis], s.at[StickMan::Spine]), 0.0f, Tolerance);
    for (int side = 0; side < 2; ++side) {
        const vec3 shoulder = s.at[StickMan::ShoulderL + side], elbow = s.at[StickMan::ElbowL + side];
        const vec3 hand = s.at[StickMan::HandL + side];
        EXPECT_NEAR(Angle(elbow - shoulder, hand - elbow), acosf(0.8f), 1e-4f) << "the elbow of side " << side;
        EXPECT_NEAR(vec3::Magnitude(elbow - shoulder), 0.325f, Tolerance);
        EXPECT_NEAR(vec3::Magnitude(hand - elbow), 0.325f, Tolerance);
    }
    // Both legs bent, their bones 0.5 long, the knees forward of the line from hip to heel.
    for (int side = 0; side < 2; ++side) {
        const vec3 hip = s.at[StickMan::HipL + side], knee = s.at[StickMan::KneeL + side];
        const vec3 heel = s.at[StickMan::HeelL + side];
        EXPECT_NEAR(vec3::Magnitude(hip - knee), 0.5f, 1e-4f);
        EXPECT_NEAR(vec3::Magnitude(knee - heel), 0.5f, 1e-4f);
        EXPECT_GT(knee.z, (hip.z + heel.z) * 0.5f + 0.1f) << "the knees bend toward +z";
    }
}

TEST(StickManPose, IndicesFrom25AreIgnoredAndTheStoredRestIsNotRead) {
    StickMan figure;
    float before[StickMan::PoseCount];
    memcpy(before, figure.pose, sizeof before);
    vec3 offset;
    figure.GetOffset(offset);
    for (unsigned index : {25u, 26u, 1000u, static_cast<unsigned>(-1)}) {
        figure.SetPose(index, 7.0f);
        EXPECT_EQ(memcmp(before, figure.pose, sizeof before), 0) << "index " << index;
    }
    for (unsigned index = 15; index < StickMan::PoseCount; ++index) figure.SetPose(index, 0.5f + index);
    EXPECT_EQ(figure.pose[24], 24.5f);
    vec3 after;
    figure.GetOffset(after);
    ExpectNear(after, offset, 0, "parameters 15 to 24 move nothing");
    figure.SetPose(4, 0.6f);
    EXPECT_EQ(figure.pose[4], 0.6f);
}

TEST(StickManPose, HandZeroIsTheLeftOneAndEveryOtherTheRight) {
    StickMan figure;
    figure.SetPose(9, 0.4f);  // the arms apart, so the hands differ
    const StickMan::Skeleton s = SkeletonOf(figure);
    const vec3 centre = StickMan::CentreOfMass(s);
    const vec3 left = s.at[StickMan::HandL] - centre, right = s.at[StickMan::HandR] - centre;
    ASSERT_GT(vec3::Magnitude(left - right), 0.3f);
    ExpectNear(figure.GetHandPosition(0), left, Tolerance, "hand 0");
    for (int hand : {1, 2, -1}) ExpectNear(figure.GetHandPosition(hand), right, Tolerance, "hand " + std::to_string(hand));
}

// The figure's inertia about its centre of mass the long way: about the origin, then moved to
// the centre with the parallel-axis rule.
matrix33 InertiaByParallelAxes(const float factors[StickMan::PartCount][3],
                               const float masses[StickMan::PartCount], const vec3 centres[StickMan::PartCount],
                               const matrix33 frames[StickMan::PartCount]) {
    auto point = [](float m, const vec3& d) {
        matrix33 k = {{d.y * d.y + d.z * d.z, -d.x * d.y, -d.x * d.z},
                      {-d.x * d.y, d.x * d.x + d.z * d.z, -d.y * d.z},
                      {-d.x * d.z, -d.y * d.z, d.x * d.x + d.y * d.y}};
        matrix33::ScaleInPlace(k, m);
        return k;
    };
    matrix33 sum = {ZeroVector, ZeroVector, ZeroVector};
    vec3 weighted = ZeroVector;
    for (int i = 0; i < StickMan::PartCount; ++i) {
        matrix33::AddInPlace(sum, point(masses[i], centres[i]));
        const matrix33 own = {{masses[i] * factors[i][0], 0, 0}, {0, masses[i] * factors[i][1], 0}, {0, 0, masses[i] * factors[i][2]}};
        matrix33::AddInPlace(sum, matrix33::Conjugate(frames[i], own));
        weighted += centres[i] * masses[i];
    }
    matrix33 shift = point(-StickMan::TotalMass, weighted * (1.0f / StickMan::TotalMass));
    matrix33::AddInPlace(sum, shift);
    return sum;
}

TEST(StickManMass, TheInverseMassStaysWhileTheOffsetAndInertiaFollowThePose) {
    const float masses[StickMan::PartCount] = {5, 7, 7, 9, 9, 12, 20, 2.75f, 2.75f, 3.5f, 3.5f};
    const float factors[StickMan::PartCount][3] = {
        {0.008333334f, 0.22770832f, 0.23437499f}, {0.022033334f, 0.0024f, 0.022033334f},
        {0.022033334f, 0.0024f, 0.022033334f},    {0.022708334f, 0.00375f, 0.022708334f},
        {0.022708334f, 0.00375f, 0.022708334f},   {0, 0, 0},
        {0.017500337f, 0.017366668f, 0.026800338f}, {0.009210416f, 0.0008166667f, 0.009210416f},
        {0.009210416f, 0.0008166667f, 0.009210416f}, {0.009635416f, 0.0013666668f, 0.009335415f},
        {0.009635416f, 0.0013666668f, 0.009335415f}};
    StickMan figure;
    vec3 offsets[2];
    for (int pose = 0; pose < 2; ++pose) {
        if (pose == 1) {
            const float crouch[][2] = {{0, 0.4f}, {1, -0.5f}, {4, 0.55f}, {6, -0.6f}, {9, 0.8f}, {11, 1.2f}, {14, 0.9f}};
            for (const auto& p : crouch) figure.SetPose(static_cast<unsigned>(p[0]), p[1]);
        }
        vec3 offset, plain;
        float inverseMass = 0;
        matrix33 inverseInertia;
        figure.GetMassProperties(offset, inverseMass, inverseInertia);
        figure.GetOffset(plain);
        EXPECT_EQ(inverseMass, 1.0f / 81.5f) << "pose " << pose;
        ExpectNear(offset, plain, 0, "the mass properties' offset is GetOffset's");
        const StickMan::Skeleton s = SkeletonOf(figure);
        ExpectNear(offset, -StickMan::CentreOfMass(s), 0, "the offset is the negated centre of mass");
        offsets[pose] = offset;

        // Centres as the figure's table gives them, the lower torso's at the origin; the parts'
        // inertias turned by their drawing frames, but the lower torso has none and the upper
        // torso's is turned by the hips' axis and the spine.
        const vec3* at = s.at;
        const vec3 centres[StickMan::PartCount] = {
            at[StickMan::BoardCentre], (at[StickMan::HeelL] + at[StickMan::KneeL]) * 0.5f,
            (at[StickMan::HeelR] + at[StickMan::KneeR]) * 0.5f, (at[StickMan::HipL] + at[StickMan::KneeL]) * 0.5f,
            (at[StickMan::HipR] + at[StickMan::KneeR]) * 0.5f, ZeroVector, (at[StickMan::Pelvis] + at[StickMan::Chest]) * 0.5f,
            (at[StickMan::ElbowL] + at[StickMan::HandL]) * 0.5f, (at[StickMan::ElbowR] + at[StickMan::HandR]) * 0.5f,
            (at[StickMan::ShoulderL] + at[StickMan::ElbowL]) * 0.5f, (at[StickMan::ShoulderR] + at[StickMan::ElbowR]) * 0.5f};
        matrix33 frames[StickMan::PartCount];
        for (int i = 0; i < StickMan::PartCount; ++i) frames[i] = StickMan::PartFrame(s, static_cast<StickMan::Part>(i)).R;
        frames[StickMan::LowerTorso] = {ZeroVector, ZeroVector, ZeroVector};
        frames[StickMan::UpperTorso] = matrix33::FromTwoColumns(at[StickMan::HipAxis], at[StickMan::Spine]);
        ExpectNear(StickMan::CentreOfMass(s), [&] {
            vec3 sum = ZeroVector;
            for (int i = 0; i < StickMan::PartCount; ++i) sum += centres[i] * masses[i];
            return sum * (1.0f / 81.5f);
        }(), Tolerance, "the centre of mass weighs the parts' centres");
        const matrix33 inertia = InertiaByParallelAxes(factors, masses, centres, frames);
        const matrix33 product = matrix33::Multiply(inverseInertia, inertia);
        ExpectNear(product.X, XAxis, 2e-3f, "inverse times inertia, column x, pose " + std::to_string(pose));
        ExpectNear(product.Y, YAxis, 2e-3f, "column y");
        ExpectNear(product.Z, ZAxis, 2e-3f, "column z");
    }
    EXPECT_GT(vec3::Magnitude(offsets[1] - offsets[0]), 0.05f) << "the offset follows the pose";
}

TEST(StickManPose, HipAndHeelMoreThanOneApartGiveAStraightLeg) {
    StickMan figure;
    figure.SetPose(4, 1.3f);  // the board far below the hips
    const StickMan::Skeleton s = SkeletonOf(figure);
    for (int side = 0; side < 2; ++side) {
        const vec3 hip = s.at[StickMan::HipL + side], heel = s.at[StickMan::HeelL + side];
        ASSERT_GT(vec3::Magnitude(hip - heel), 1.0f);
        ExpectNear(s.at[StickMan::KneeL + side], (hip + heel) * 0.5f, Tolerance, "the knee midway, side " + std::to_string(side));
    }
}

// --- The loader ----------------------------------------------------------------------------------

std::vector<std::string> loaded;  // names the part loader was given
int alive = 0;                    // parts made and not yet deleted
std::string failAt;               // the part name the loader refuses

class CountedPart : public GModel {
public:
    CountedPart() { ++alive; }
    ~CountedPart() override { --alive; }
};

GModel* LoadPart(const char* name) {
    if (name == failAt) throw Error("Can't open file '%s' for input.", name);
    loaded.push_back(name);
    return new CountedPart;
}

// The figure's loader with the parts' extension served by a loader that counts what it makes.
class FigureLoader : public ::testing::Test {
protected:
    void SetUp() override {
        loaded.clear();
        failAt.clear();
        Model::AddGModelLoader("stk", StickMan::Load);
        Model::AddGModelLoader("qvm", LoadPart);
    }
    void TearDown() override { Model::AddGModelLoader("qvm", MeshModel::Load); }
};

TEST_F(FigureLoader, LoadsTheElevenPartsInOrderWhateverTheNameAndDeletesThemWithTheFigure) {
    std::unique_ptr<GModel> model(Model::LoadGModel("whatever.stk"));
    StickMan* figure = dynamic_cast<StickMan*>(model.get());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(loaded, std::vector<std::string>(std::begin(StickMan::PartFiles), std::end(StickMan::PartFiles)));
    for (int part = 0; part < StickMan::PartCount; ++part) EXPECT_NE(figure->parts[part], nullptr);
    EXPECT_EQ(figure->pose[6], 1.0f) << "the initial pose";
    EXPECT_EQ(alive, StickMan::PartCount);
    model.reset();
    EXPECT_EQ(alive, 0);

    std::unique_ptr<GModel> second(Model::LoadGModel("boarder.stk"));
    EXPECT_EQ(alive, StickMan::PartCount) << "each figure has parts of its own";
}

TEST_F(FigureLoader, APartThatDoesNotLoadFailsTheFigureAndFreesTheOthers) {
    failAt = StickMan::PartFiles[StickMan::LowerTorso];
    EXPECT_EQ(WorldTest::ErrorOf([] { delete Model::LoadGModel("boarder.stk"); }),
              "Can't open file 'figure/torsol.qvm' for input.");
    EXPECT_EQ(loaded.size(), static_cast<size_t>(StickMan::LowerTorso));
    EXPECT_EQ(alive, 0);
}

// --- Silhouettes -----------------------------------------------------------------------------------

constexpr uint32_t Shadow = 0x202060FFu;
constexpr uint32_t Unpainted = 0xDEADBEEFu;

// The rows from the first to the last that hold anything but 0, after the first one's number:
// '#' for the silhouette's colour, '.' for 0, '?' for anything else.
std::string Picture(const bitmap32& image) {
    std::vector<std::string> rows;
    int first = -1;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[y * image.width + x];
            row += p == Shadow ? '#' : p == 0 ? '.' : '?';
        }
        if (row.find_first_not_of('.') != std::string::npos && first < 0) first = y;
        if (first >= 0) rows.push_back(row);
    }
    while (!rows.empty() && rows.back().find_first_not_of('.') == std::string::npos) rows.pop_back();
    std::string text = "from row " + std::to_string(first) + "\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

std::string Silhouette(const StickMan& figure, int size, const vec3& light, const vec3& up, bool boardLoose, float units) {
    bitmap32 image(size, size);
    std::fill(image.pixels, image.pixels + size * size, Unpainted);  // every pixel is painted anew
    figure.RenderShadow(image, light, up, boardLoose, units);
    return Picture(image);
}

std::string Rows(int first, std::initializer_list<const char*> rows) {
    std::string text = "from row " + std::to_string(first) + "\n";
    for (const char* row : rows) text += std::string(row) + "\n";
    return text;
}

// The picture with its rows from row first on replaced.
std::string WithRows(const std::string& picture, int first, std::initializer_list<const char*> rows) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = picture.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(picture.substr(at, end - at));
    const int firstShown = std::stoi(lines[0].substr(std::string("from row ").size()));
    int row = first - firstShown + 1;
    for (const char* replacement : rows) lines[static_cast<size_t>(row++)] = replacement;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The initial pose seen from straight above at 24 pixels per unit, the board's +x end to the
// left and its toe edge (+z) down. Fixed, only the board's +x half shows under the body; loose,
// all of it with the feet, in the rows of the board.
TEST(StickManShadow, TheBoardShowsItsFrontHalfFixedAndAllOfItLoose) {
    StickMan figure;
    const std::string fixed = Silhouette(figure, 48, -YAxis, ZAxis, false, 2.0f);
    EXPECT_EQ(fixed, Rows(14, {
                         "................#...............................",
                         "..............##########........................",
                         "..............##########........................",
                         "................#....####.......................",
                         ".....................####.......................",
                         ".................#...######.#...................",
                         "...............####.###########.................",
                         "..#############################.................",
                         "..#############################.................",
                         "..#############################.................",
                         "..#############################.................",
                         "..#####################.#######.................",
                         "..#####################..######.................",
                         "..####################...######.................",
                         "................######...#######................",
                         ".................#####...########...............",
                         "..................###....########...............",
                         ".........................######.................",
                         "..........................####..................",
                         "..........................####..................",
                         "..........................####..................",
                         "...........................##...................",
                     }));
    const std::string loose = WithRows(fixed, 21, {
                                           "..########################################......",
                                           "..########################################......",
                                           "..########################################......",
                                           "..########################################......",
                                           "..########################################......",
                                           "..########################################......",
                                           "..########################################......",
                                           "..............########...#######................",
                                           "...............#.#####...########...............",
                                       });
    EXPECT_EQ(Silhouette(figure, 48, -YAxis, ZAxis, true, 2.0f), loose);
}

// Seen straight along an upright spine, the segments up the body project to a single pixel
// point: their end discs show, with no rectangle between them.
TEST(StickManShadow, ASegmentSeenEndOnIsItsEndDiscs) {
    StickMan figure;
    for (unsigned index : {6u, 13u, 14u}) figure.SetPose(index, 0.0f);  // upright, untwisted
    for (unsigned index : {9u, 10u}) figure.SetPose(index, 1.5707964f);  // both arms straight up
    for (unsigned index : {7u, 8u}) figure.SetPose(index, 0.65f);
    // From above, the board's +x half at the left, the legs below it, the torso and the arms'
    // discs in the round mass above.
    EXPECT_EQ(Silhouette(figure, 40, -YAxis, ZAxis, false, 1.0f),
              Rows(12, {
                  "...........##.......#.........###.......",
                  ".........######.#########...#######.....",
                  "###################################.....",
                  "###################################.....",
                  "###################################.....",
                  "##################################......",
                  "#################################.......",
                  "#################################.......",
                  "#################################.......",
                  "################################........",
                  "################################........",
                  "################################........",
                  "####################..##########........",
                  "####################..#########.........",
                  "........#########.....#########.........",
                  "........#########.....#########.........",
                  "........#########.....##########........",
                  "........#########.....##########........",
                  "........#########......########.........",
                  "........########.......########.........",
                  ".........######.........######..........",
                  "...........###.............#............",
              }));
}

// A bitmap32 whose pixels lie between guard words, so a write outside it shows.
class GuardedImage {
public:
    explicit GuardedImage(int size) : image(size, size), words(static_cast<size_t>(size) * size + 2 * Margin, Guard) {
        owned = image.pixels;
        image.pixels = words.data() + Margin;
    }
    ~GuardedImage() { image.pixels = owned; }
    bool GuardsIntact() const {
        for (int i = 0; i < Margin; ++i)
            if (words[i] != Guard || words[words.size() - 1 - i] != Guard) return false;
        return true;
    }
    bitmap32 image;

private:
    static constexpr int Margin = 256;
    static constexpr uint32_t Guard = 0xA5C3E10Fu;
    std::vector<uint32_t> words;
    uint32_t* owned;
};

// A low sun and a stretched pose on a bitmap half as wide as the figure: the shapes crossing the
// edges are cut off there, and what is left is the middle of the whole silhouette.
TEST(StickManShadow, ShapesPastTheEdgesOfTheBitmapAreCutOff) {
    StickMan figure;
    const float stretch[][2] = {{4, 0.95f}, {2, 0.6f}, {9, 1.5f}, {7, 0.63f}, {11, 0.5f}};
    for (const auto& p : stretch) figure.SetPose(static_cast<unsigned>(p[0]), p[1]);
    vec3 light = {0.8f, -0.05f, 0.6f};
    vec3::Normalize(light);
    vec3 up = vec3::Cross(vec3::Cross(light, YAxis), light);  // as the shadow pass makes it
    vec3::Normalize(up);
    GuardedImage whole(64), middle(32);
    figure.RenderShadow(whole.image, light, up, true, 3.2f);
    figure.RenderShadow(middle.image, light, up, true, 1.6f);
    EXPECT_TRUE(middle.GuardsIntact()) << "a write outside the bitmap";
    int painted = 0, edges = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = middle.image.pixels[y * 32 + x];
            ASSERT_EQ(p, whole.image.pixels[(y + 16) * 64 + x + 16]) << "pixel " << x << ", " << y;
            painted += p == Shadow;
            edges += p == Shadow && (x == 0 || y == 0 || x == 31 || y == 31);
        }
    }
    EXPECT_GT(painted, 200);
    EXPECT_GT(edges, 12) << "the figure reaches past the edges";
}

}  // namespace
