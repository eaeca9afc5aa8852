// The level of detail: the nudge and its threshold table with its rebuilds and the light-speed
// flag, the viewer and the distances, quadrants at the world's north-west border, the invariant
// checker finding a broken mesh, and camera paths over Brenvale that keep every invariant after
// every update and leave nothing but the file's nodes behind once they leave the world.
#include "terrain/TerrainMeshUpdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "TopographyBytes.h"
#include "core/Config.h"
#include "core/RenderSettings.h"
#include "core/Utility.h"
#include "core/View.h"
#include "game/MountainFile.h"
#include "support/TerrainDetailCheck.h"
#include "support/TerrainNodes.h"
#include "support/TestEnvironment.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/Topography.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"

namespace {

using TerrainMesh::ChildFlag;
using TerrainMesh::EdgeFlag;
using TerrainMesh::qcorner;
using TerrainMesh::qsquare;

// Half the side of the root square, which is centred on the origin: x and z run from -32768 to
// 32768, and the root's east vertex is at (32768, 0).
constexpr int WorldHalf = 32768;

// Fields other than the counter and the camera position stay zero. The camera's height is 0 too,
// since these tests vary only x and z. The default counter serves the tests that do not read it
// back.
View ViewAt(float x, float z, int counter = 1) {
    View view{};
    view.viewCounter = counter;
    view.cameraPosition = {x, 0.0f, z};
    return view;
}

// The level of detail as start-up leaves it: the default slider, no light speed, no mesh.
class LevelOfDetail : public ::testing::Test {
protected:
    // The flag and the slider come before the open, because the open builds the threshold table
    // from them. With the flag still set from elsewhere, the table would stay at zeros.
    void SetUp() override {
        Render::SetLightSpeedFlag(false);
        Config::SetFloat("TerrainMeshSlider", 6);
        TerrainMesh::Clear();
        TerrainMesh::OpenLevelOfDetail();
    }
    // The flag goes off before the reopen, so that the next test does not inherit a table of
    // zeros. Clearing the mesh drops the nodes that this test's updates made.
    void TearDown() override {
        Render::SetLightSpeedFlag(false);
        TerrainMesh::Clear();
        TerrainMesh::OpenLevelOfDetail();
    }

    // A mesh of the root alone, flat at height 0: every error byte of its children is small.
    static void LoadFlatRoot() { TopographyBytes::Load({{0, 0, 0, 0x00}}); }
    // The quadrant must already have a node, since its square is dereferenced without a check.
    static qsquare& Child(const qsquare& node, int quadrant) { return *TerrainMesh::Square(node.child[quadrant]); }
};

TEST_F(LevelOfDetail, ThresholdsFollowTheNudgeAndAreRebuiltOncePerSliderChange) {
    struct Case {
        int errorByte, threshold;
    };
    // The expected values at nudge 1 fit 2^(15.5 * byte / 255), rounded: byte 128 gives 2^7.78,
    // about 219.9, so 220, and byte 24 gives 2^1.46, about 2.7, so 3.
    for (const Case& c : {Case{0, 1}, Case{24, 3}, Case{128, 220}, Case{255, 46341}}) {
        EXPECT_EQ(TerrainMesh::GetThreshold(c.errorByte), c.threshold) << c.errorByte;
    }
    EXPECT_EQ(TerrainMesh::GetNudge(), 1.0f);

    // Builds are compared with this starting count, so those made by the set-up or by earlier
    // tests do not matter.
    const int builds = TerrainMesh::GetThresholdBuildCount();
    TerrainMesh::Update(ViewAt(0, 0));
    EXPECT_EQ(TerrainMesh::GetThresholdBuildCount(), builds) << "the slider at 6 is the nudge Open built for";
    Config::SetFloat("TerrainMeshSlider", 10);
    TerrainMesh::Update(ViewAt(0, 0));
    // The second update with the same slider must find the table current. A rebuild here would
    // make the difference 2.
    TerrainMesh::Update(ViewAt(0, 0));
    EXPECT_EQ(TerrainMesh::GetThresholdBuildCount(), builds + 1);
    EXPECT_FLOAT_EQ(TerrainMesh::GetNudge(), 1.4f);
    // The nudge scales the threshold: 46341 * 1.4 is 64877.4, which rounds to 64877.
    EXPECT_EQ(TerrainMesh::GetThreshold(255), 64877);
    Config::SetFloat("TerrainMeshSlider", 6);
    TerrainMesh::Update(ViewAt(0, 0));
    // Going back to an earlier slider value is a change like any other and costs another build.
    EXPECT_EQ(TerrainMesh::GetThresholdBuildCount(), builds + 2);
    EXPECT_EQ(TerrainMesh::GetThreshold(255), 46341);
}

TEST_F(LevelOfDetail, TheSliderGivesTheNudgeBetweenItsBounds) {
    struct Case {
        float slider, nudge;
    };
    // Between the bounds the nudge is 0.4 + slider / 10, so 25 gives 2.9. Slider -1 would give 0.3
    // and is held at 0.333; 100 would give 10.4 and is held at 3.
    const Case cases[] = {{1, 0.5f}, {6, 1.0f}, {10, 1.4f}, {0, 0.4f}, {-1, 0.333f}, {25, 2.9f}, {26, 3.0f}, {100, 3.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(TerrainMesh::NudgeForSlider(c.slider), c.nudge) << c.slider;
}

TEST_F(LevelOfDetail, TurningLightSpeedOffRebuildsTheTableAtTheNextUpdate) {
    Render::SetLightSpeedFlag(true);
    TerrainMesh::OpenLevelOfDetail();
    EXPECT_EQ(TerrainMesh::GetThreshold(255), 0) << "left at 0 under the flag at open";
    Config::SetFloat("TerrainMeshSlider", 10);
    TerrainMesh::Update(ViewAt(0, 0));
    EXPECT_EQ(TerrainMesh::GetThreshold(255), 0) << "never rebuilt while the flag is set";
    // The nudge follows the slider even while the table is frozen, so the two disagree until the
    // flag goes off.
    EXPECT_FLOAT_EQ(TerrainMesh::GetNudge(), 1.4f);

    // The slider does not change from here on and the nudge is already 1.4. Comparing nudges alone
    // would therefore miss this rebuild; the flag's change has to cause it.
    const int builds = TerrainMesh::GetThresholdBuildCount();
    Render::SetLightSpeedFlag(false);
    TerrainMesh::Update(ViewAt(0, 0));
    EXPECT_EQ(TerrainMesh::GetThresholdBuildCount(), builds + 1);
    EXPECT_EQ(TerrainMesh::GetThreshold(255), 64877) << "full detail at once, for the slider as it is now";
    TerrainMesh::Update(ViewAt(0, 0));
    EXPECT_EQ(TerrainMesh::GetThresholdBuildCount(), builds + 1);
}

TEST_F(LevelOfDetail, WithoutAMeshTheUpdateRecordsTheRoundedViewerAndItsViewCounter) {
    struct Case {
        float x, z;
        int viewerX, viewerZ;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting NaN or 1e30 straight to int is undefined in C++, so the viewer is held within
    // 2^24 = 16777216 either way first. NaN ends up at the lower bound.
    const Case cases[] = {
        {10.5f, -3.5f, 10, -4},  // ties to even
        {11.5f, 2.4f, 12, 2},
        {1e30f, -1e30f, 16777216, -16777216},  // held far beyond every threshold
        {nan, 0.0f, -16777216, 0},
    };
    // Raised before each update, so the cases use 41 to 44 and a counter left over from the
    // previous case cannot pass.
    int counter = 40;
    for (const Case& c : cases) {
        TerrainMesh::Update(ViewAt(c.x, c.z, ++counter));
        EXPECT_EQ(TerrainMesh::GetViewerX(), c.viewerX) << c.x;
        EXPECT_EQ(TerrainMesh::GetViewerZ(), c.viewerZ) << c.z;
        EXPECT_EQ(TerrainMesh::GetUpdateViewCounter(), counter);
        EXPECT_EQ(TerrainMesh::GetActiveNodeCount(), 0);
    }
}

TEST_F(LevelOfDetail, DistancesAreIntegerChamferAndChebyshevLessTheHalfSide) {
    // The longer axis counts in full and the shorter one by 7/16 in integers: 280 >> 4 is 17, the
    // fraction dropped. The next case swaps the axes and signs and must give the same result.
    EXPECT_EQ(TerrainMesh::VertexDistance(100, 40, 0, 0), 117) << "100 + (40 * 7 >> 4)";
    EXPECT_EQ(TerrainMesh::VertexDistance(-40, -100, 0, 0), 117);
    EXPECT_EQ(TerrainMesh::VertexDistance(5, 5, 5, 5), 0);
    // The longer axis less the half side: max(10, 3) - 8 = 2. Inside the square this goes below
    // zero, which is what lets a quadrant pass even a threshold of 0.
    EXPECT_EQ(TerrainMesh::BoxDistance(10, -3, 0, 0, 8), 2);
    EXPECT_EQ(TerrainMesh::BoxDistance(3, -5, 0, 0, 8), -3) << "negative inside the square";
}

TEST_F(LevelOfDetail, AViewerInsideAQuadrantEnablesItEvenAtThresholdZero) {
    Render::SetLightSpeedFlag(true);
    TerrainMesh::OpenLevelOfDetail();  // every threshold 0
    LoadFlatRoot();
    // Odd coordinates lie inside a quadrant on every level, never on a quadrant's edge.
    const int vx = -999, vz = 1001;
    TerrainMesh::Update(ViewAt(static_cast<float>(vx), static_cast<float>(vz)));
    std::vector<qcorner> chain;
    chain.reserve(TerrainMesh::RootLevel + 1);  // each record points at the one before it
    chain.push_back(TerrainMesh::GetRootCorner());
    while (chain.back().level > 0) {
        const qcorner& r = chain.back();
        const int h = 1 << r.level;
        // North is towards smaller z, and quadrants 0 to 3 are north-east, north-west, south-west
        // and south-east. At the root the centre is (0, 0), so -999 is west and 1001 is south:
        // quadrant 2.
        const int quadrant = vx < r.x0 + h ? (vz < r.z0 + h ? 1 : 2) : (vz < r.z0 + h ? 0 : 3);
        // Fatal on failure, because the next round reads the square of this quadrant's node.
        ASSERT_NE(r.square->enabled & ChildFlag(quadrant), 0) << "level " << r.level;
        chain.push_back(TerrainMesh::ChildCorner(r, *r.square, quadrant));
    }
    EXPECT_EQ(TestEnvironment::FindLevelOfDetailFault(), "");
}

TEST_F(LevelOfDetail, AVertexOfErrorZeroShowsOnlyUnderTheViewerAtNudgeOne) {
    LoadFlatRoot();
    qsquare& root = *TerrainMesh::GetRoot();
    ASSERT_EQ(root.error[TerrainMesh::EastError], 0);
    // One unit east of the root's east vertex. By BoxDistance the two east quadrants are 1 away as
    // well: 16385 less their half side 16384.
    TerrainMesh::Update(ViewAt(WorldHalf + 1.0f, 0.0f));
    EXPECT_EQ(root.enabled, 0) << "distance 1 is not below T[0] = 1";
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 1);
    // Now the distance is 0, which is below T[0] = 1, so the vertex is shown.
    TerrainMesh::Update(ViewAt(WorldHalf, 0.0f));
    EXPECT_NE(root.enabled & EdgeFlag(TerrainMesh::East), 0);

    Config::SetFloat("TerrainMeshSlider", 1);  // nudge 0.5: T[0] = 0
    // The flags set above have to go before the last check can mean anything, hence the updates
    // from far away. The limit of 40 keeps a mesh that never shrinks from hanging the test.
    for (int i = 0; i < 40 && TerrainMesh::GetSquareCount() > 1; ++i) TerrainMesh::Update(ViewAt(WorldHalf + 90000.0f, 0.0f));
    ASSERT_EQ(root.enabled, 0);
    // The comparison is strict, so distance 0 is not below a threshold of 0.
    TerrainMesh::Update(ViewAt(WorldHalf, 0.0f));
    EXPECT_EQ(root.enabled, 0) << "not even under the viewer";
}

TEST_F(LevelOfDetail, AQuadrantOnTheNorthBorderCountsNothingForItsNorthVertex) {
    LoadFlatRoot();
    qsquare& root = *TerrainMesh::GetRoot();
    const qcorner& record = TerrainMesh::GetRootCorner();
    TerrainMesh::ShowQuadrant(root, record, TerrainMesh::NorthEastQuadrant);
    // Showing a quadrant also sets the two edge vertices next to it, here east and north, because
    // its corners lie on them.
    EXPECT_EQ(root.enabled, ChildFlag(0) | EdgeFlag(TerrainMesh::East) | EdgeFlag(TerrainMesh::North));
    EXPECT_EQ(TerrainMesh::EastCount(root), 1);
    // The quadrant's other edge vertex is the north one, on the world's border, and nothing is
    // counted for it.
    EXPECT_EQ(TerrainMesh::SouthCount(root), 0);
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 2);

    // One level down in the north-west corner: the vertex across its east edge is its sibling's.
    const qcorner corner = TerrainMesh::ChildCorner(record, root, TerrainMesh::NorthWestQuadrant);
    ASSERT_EQ(corner.square, nullptr);
    TerrainMesh::ShowQuadrant(root, record, TerrainMesh::NorthWestQuadrant);
    // Taken again after the quadrant is shown: the record above was made while there was no node,
    // and its square stays null.
    const qcorner west = TerrainMesh::ChildCorner(record, root, TerrainMesh::NorthWestQuadrant);
    TerrainMesh::ShowQuadrant(*west.square, west, TerrainMesh::NorthEastQuadrant);
    EXPECT_NE(west.square->enabled & EdgeFlag(TerrainMesh::North), 0);
    EXPECT_EQ(TerrainMesh::EastCount(*west.square), 1);
    // Both squares share the vertex on the edge between them, so the sibling must carry the
    // mirrored flag on its west side.
    EXPECT_NE(Child(root, TerrainMesh::NorthEastQuadrant).enabled & EdgeFlag(TerrainMesh::West), 0);
    EXPECT_EQ(TestEnvironment::FindLevelOfDetailFault(), "");
}

TEST_F(LevelOfDetail, NorthAndWestBorderFlagsGoWithTheirQuadrantsSoTheNodesThereAreFreed) {
    LoadFlatRoot();
    // Near the north-west corner, then far outside it: the corner's nodes have no neighbour to
    // clear their north and west flags.
    TerrainMesh::Update(ViewAt(-WorldHalf + 10.0f, -WorldHalf + 10.0f));
    ASSERT_GT(TerrainMesh::GetSquareCount(), 20);
    ASSERT_EQ(TestEnvironment::FindLevelOfDetailFault(), "");
    // The viewer is 100000 units outside on both axes, beyond the largest threshold, 46341. The
    // checker runs after each step, so the states on the way down are tested and not just the end.
    for (int i = 0; i < 40 && TerrainMesh::GetSquareCount() > 1; ++i) {
        TerrainMesh::Update(ViewAt(-WorldHalf - 100000.0f, -WorldHalf - 100000.0f));
        ASSERT_EQ(TestEnvironment::FindLevelOfDetailFault(), "") << "update " << i;
    }
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 1);
    EXPECT_EQ(TerrainMesh::GetRoot()->enabled, 0);
    // One more update, so that the active nodes are counted over a tree that is already down to
    // the root.
    TerrainMesh::Update(ViewAt(-WorldHalf - 100000.0f, -WorldHalf - 100000.0f));
    EXPECT_EQ(TerrainMesh::GetActiveNodeCount(), 1) << "the root alone";
}

TEST_F(LevelOfDetail, TheCheckerFindsABrokenOrWrappedCount) {
    LoadFlatRoot();
    TerrainMesh::Update(ViewAt(100.0f, 100.0f));
    ASSERT_EQ(TestEnvironment::FindLevelOfDetailFault(), "");
    // A node below the root that counts one to three enabled children on its east edge.
    qsquare* counted = nullptr;
    TestEnvironment::ForEachTerrainNode(TerrainMesh::GetRootCorner(), [&](const qcorner& r) {
        const int count = TerrainMesh::EastCount(*r.square);
        // The root is left out. With a count of 1 to 3, adding one below gives at most 4, a wrong
        // count that is not yet a wrapped one.
        if (counted == nullptr && r.parent != nullptr && count > 0 && count < 4) counted = r.square;
    });
    ASSERT_NE(counted, nullptr);
    const uint8_t kept = counted->countsAndMarks;

    // The east count sits in the lowest bits of the byte, so adding 1 raises that count alone.
    counted->countsAndMarks = static_cast<uint8_t>(kept + 1);
    EXPECT_NE(TestEnvironment::FindLevelOfDetailFault().find("east count"), std::string::npos);
    // All bits of the count set is what an unsigned count holds after being lowered from 0, and
    // the checker reports it under its own name.
    counted->countsAndMarks = static_cast<uint8_t>(kept | TerrainMesh::EastCountMask);
    EXPECT_NE(TestEnvironment::FindLevelOfDetailFault().find("wrapped"), std::string::npos);
    counted->countsAndMarks = kept;
    EXPECT_EQ(TestEnvironment::FindLevelOfDetailFault(), "");
}

TEST_F(LevelOfDetail, TheCheckerFindsAFlagWithoutItsMirrorAndADynamicNodeCutOff) {
    LoadFlatRoot();
    TerrainMesh::Update(ViewAt(100.0f, 100.0f));
    qsquare* flagged = nullptr;
    qsquare* parent = nullptr;
    int quadrant = 0;
    TestEnvironment::ForEachTerrainNode(TerrainMesh::GetRootCorner(), [&](const qcorner& r) {
        // The node needs an east neighbour, since without one there is no mirrored flag to
        // disagree with. Its parent and quadrant are kept for the second break.
        if (flagged == nullptr && r.parent != nullptr && (r.square->enabled & EdgeFlag(TerrainMesh::East)) != 0 &&
            TerrainMesh::FindNeighbour(TerrainMesh::East, r) != nullptr) {
            flagged = r.square, parent = r.parent->square, quadrant = r.childIndex;
        }
    });
    ASSERT_NE(flagged, nullptr);
    flagged->enabled &= static_cast<uint8_t>(~EdgeFlag(TerrainMesh::East));
    EXPECT_NE(TestEnvironment::FindLevelOfDetailFault().find("edge flag"), std::string::npos);
    // The first break is undone and the mesh checked again, so that the next fault can only come
    // from the parent's flag.
    flagged->enabled |= EdgeFlag(TerrainMesh::East);
    ASSERT_EQ(TestEnvironment::FindLevelOfDetailFault(), "");
    parent->enabled &= static_cast<uint8_t>(~ChildFlag(quadrant));
    EXPECT_NE(TestEnvironment::FindLevelOfDetailFault(), "") << "a node cut off from the update";
}

// --- Camera paths over Brenvale ----------------------------------------------------------------

std::string BrenvaleFile(const char* name) { return TestEnvironment::BuildDir() + "/data/Brenvale/" + name; }

// Brenvale's topography and runs, loaded afresh for each test.
class BrenvalePaths : public LevelOfDetail {
protected:
    void SetUp() override {
        // The base set-up goes first because it clears the mesh; after the load it would throw the
        // topography away.
        LevelOfDetail::SetUp();
        std::string reason;
        ASSERT_TRUE(RunsFile::Read(BrenvaleFile("Brenvale.runs"), &runs, &reason)) << reason;
        ASSERT_GE(runs.size(), 3u);
        const std::string path = BrenvaleFile("Brenvale.qvt");
        Utility::FilePtr file(fopen(path.c_str(), "rb"));
        ASSERT_NE(file, nullptr) << path;
        // The header and the mesh are read from the same open file one after the other, so this
        // order must stay.
        MountainFile::ReadHeader(file.get(), "Brenvale.qvt");
        TerrainMesh::Load(file.get(), "Brenvale.qvt");
        // Taken before any update, this is the number of nodes the mesh must return to when the
        // viewer has gone.
        staticNodes = TerrainMesh::GetSquareCount();
    }

    // A rider's camera down run's corridor every spacing units, two units over the ground, then
    // straight on to exit (x, z).
    static std::vector<vec3> PathDownRun(const RunsFile::Run& run, float spacing, float exitX, float exitZ) {
        std::vector<vec3> path;
        for (const RunProfile::Sample& s : RunProfile::SampleLine(run, TerrainMesh::GetHeight, spacing)) {
            path.push_back({s.x, s.height + 2.0f, s.z});
        }
        const vec3 end = path.back(), exit = {exitX, end.y, exitZ};
        // Steps on the way out are at most 40 spacings long. With spacing 15 that is 600 units, so
        // 100000 units take 166 + 1 = 167 legs. The added one also keeps the division below from
        // being by zero.
        const int legs = static_cast<int>(vec3::Magnitude(exit - end) / (spacing * 40.0f)) + 1;
        // Starts at 1 because the run's end is already in the path; the last step lands on the
        // exit itself.
        for (int k = 1; k <= legs; ++k) path.push_back(end + (exit - end) * (static_cast<float>(k) / static_cast<float>(legs)));
        return path;
    }

    std::vector<RunsFile::Run> runs;
    int staticNodes = 0;
};

// Each path ends beyond the largest threshold in use (T[255] is 46341 at slider 6, 64877 at 10).
constexpr float Far = WorldHalf + 70000.0f;
// The first name becomes part of the test's name, so it may hold only letters, digits and
// underscores. The second must match a run in the runs file exactly.
struct PathCase {
    const char* name;
    const char* run;
    float slider, spacing, exitX, exitZ;
};
// The sliders give nudges of 1, 1.4 and 0.5, and the exits cross different borders, the first at
// the corner where nodes lack both north and west neighbours.
const PathCase PathCases[] = {
    {"EasiestRunThenOutThroughTheNorthWestCorner", "Valley Trail", 6, 15.0f, -Far, -Far},
    {"HardestRunAtSlider10ThenOutEast", "Brenvale Couloir", 10, 8.0f, Far, 0.0f},
    {"MiddleRunAtSlider1ThenOutSouth", "East Bowl", 1, 12.0f, 0.0f, Far},
};

// The parameter comes through WithParamInterface, as the fixture already derives from Test and
// must not do so twice.
class BrenvalePath : public BrenvalePaths, public ::testing::WithParamInterface<PathCase> {};

TEST_P(BrenvalePath, EveryUpdateKeepsTheInvariantsAndLeavingTheWorldLeavesOnlyTheFilesNodes) {
    const PathCase& c = GetParam();
    const RunsFile::Run* run = RunsFile::Find(runs, c.run);
    ASSERT_NE(run, nullptr) << c.run;
    // Set after the set-up opened the table for slider 6, so the first update on the path rebuilds
    // it where the slider differs.
    Config::SetFloat("TerrainMeshSlider", c.slider);
    const std::vector<vec3> path = PathDownRun(*run, c.spacing, c.exitX, c.exitZ);
    int counter = 0, mostNodes = 0, mostActive = 0;
    for (const vec3& at : path) {
        TerrainMesh::Update(ViewAt(at.x, at.z, ++counter));
        mostNodes = std::max(mostNodes, TerrainMesh::GetSquareCount());
        mostActive = std::max(mostActive, TerrainMesh::GetActiveNodeCount());
        // Checked at each point of the path, and fatal, so the message names the first update that
        // broke the mesh.
        const std::string fault = TestEnvironment::FindLevelOfDetailFault();
        ASSERT_EQ(fault, "") << "update " << counter << " at (" << at.x << ", " << at.z << ")";
    }
    EXPECT_GT(mostNodes, staticNodes) << "the ride made nodes";
    EXPECT_GT(mostActive, 100);
    // The path ends at the exit, but nodes may still remain then. Up to 40 further updates from
    // the same place let them go.
    for (int i = 0; i < 40 && TerrainMesh::GetSquareCount() != staticNodes; ++i) {
        TerrainMesh::Update(ViewAt(c.exitX, c.exitZ, ++counter));
    }
    EXPECT_EQ(TerrainMesh::GetSquareCount(), staticNodes) << "after " << counter - static_cast<int>(path.size()) << " more updates";
    // With the node count back at the file's, no quadrant or edge vertex of the root may still be
    // shown.
    EXPECT_EQ(TerrainMesh::GetRoot()->enabled, 0);
    EXPECT_EQ(TestEnvironment::FindLevelOfDetailFault(), "");
}

INSTANTIATE_TEST_SUITE_P(Brenvale, BrenvalePath, ::testing::ValuesIn(PathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
