// Building a mesh from a height field with the game's node code: splits follow the tolerance,
// heights are the field's at every written vertex but where the crack rule interpolates, and the
// game reads back the very tree.
#include "tools/lib/TerrainBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/TerrainNodes.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshQuery.h"
#include "tools/lib/Ground.h"

namespace {

using TerrainMesh::qcorner;
using TerrainMesh::qsquare;

// A cone 200 high and 3000 wide at (1000, -500), steep enough to need deep nodes near its tip.
float Cone(float x, float z) { return std::max(0.0f, 200.0f - hypotf(x - 1000.0f, z + 500.0f) * (200.0f / 1500.0f)); }

// The last member is the finest level a node may have. At level 2 the half width is 1 << 2 = 4, so
// nodes stop at 8 across. The tolerance is captured by value, since the field outlives this call.
TerrainBuilder::Field ConeField(float tolerance) {
    return {Cone, [tolerance](int, int, int) { return tolerance; }, 2};
}

class BuiltMesh : public ::testing::Test {
protected:
    // The mesh is global, so it is emptied here lest one test's tree be seen by the next.
    void TearDown() override { TerrainMesh::Clear(); }
};

TEST(TerrainBuilderHeights, MeshHeightsAreSixteenthsRoundedAndClamped) {
    EXPECT_EQ(TerrainBuilder::MeshHeight(-5.0f), 0);
    EXPECT_EQ(TerrainBuilder::MeshHeight(100.0f), 1600);
    EXPECT_EQ(TerrainBuilder::MeshHeight(1.03125f), 16) << "16.5 to even";
    EXPECT_EQ(TerrainBuilder::MeshHeight(1.09375f), 18) << "17.5 to even";
    // 5000 · 16 is 80000, more than 16 bits hold, so it stops at 65535 instead of wrapping.
    EXPECT_EQ(TerrainBuilder::MeshHeight(5000.0f), 65535);
}

TEST_F(BuiltMesh, AFlatFieldNeedsOnlyTheRoot) {
    // The tolerance is 0 as well: an error equal to the tolerance must not split a node, or a flat
    // field would split down to the finest level.
    TerrainBuilder::Build({[](float, float) { return 0.0f; }, [](int, int, int) { return 0.0f; }, 2});
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 1);
}

TEST_F(BuiltMesh, WrittenVerticesAreTheFieldsAndEveryNodeKeepsTheCrackRule) {
    TerrainBuilder::Build(ConeField(0.25f));
    const int nodes = TerrainMesh::GetSquareCount();
    EXPECT_GT(nodes, 200);
    int broken = 0, inexact = 0, finest = 15;
    TestEnvironment::ForEachTerrainNode(TerrainMesh::GetRootCorner(), [&](const qcorner& r) {
        const qsquare& s = *r.square;
        // Half the node's width: the centre is at (x0 + h, z0 + h), the middle of the east edge at
        // (x0 + 2h, z0 + h) and that of the south edge at (x0 + h, z0 + 2h).
        const int h = 1 << r.level;
        finest = std::min(finest, r.level);
        inexact += s.height[TerrainMesh::CentreHeight] != TerrainBuilder::MeshHeight(Cone(r.x0 + h, r.z0 + h));
        const bool east = TerrainMesh::FindNeighbour(TerrainMesh::East, r) != nullptr;
        const bool south = TerrainMesh::FindNeighbour(TerrainMesh::South, r) != nullptr;
        const uint16_t e = s.height[TerrainMesh::EdgeHeight(TerrainMesh::East)];
        const uint16_t so = s.height[TerrainMesh::EdgeHeight(TerrainMesh::South)];
        // With a neighbour the edge vertex has the field's height. Without one it must lie on the
        // straight line between the edge's corners, 0 and 3 here, 2 and 3 for the south, or a gap
        // would open. The mean rounds down: 1601 and 1600 give 1600.
        broken += east ? e != TerrainBuilder::MeshHeight(Cone(r.x0 + 2 * h, r.z0 + h)) : e != ((r.corner[0] + r.corner[3]) >> 1);
        broken += south ? so != TerrainBuilder::MeshHeight(Cone(r.x0 + h, r.z0 + 2 * h)) : so != ((r.corner[2] + r.corner[3]) >> 1);
    });
    EXPECT_EQ(inexact, 0);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(finest, 2) << "the cone's tip needs the finest nodes allowed";

    // The game's reader takes the written section back as the same tree.
    std::string section;
    uint32_t code;
    ASSERT_TRUE(Ground::WriteSection(&section, &code));
    float heights[3];
    const float points[3][2] = {{1000, -500}, {1733.3f, -12.5f}, {-400, 700}};
    // Taken from the built mesh before Adopt puts the read one in its place. The comparison after
    // it is exact, as both trees hold the same integers.
    for (int i = 0; i < 3; ++i) heights[i] = TerrainMesh::GetHeight(points[i][0], points[i][1]);
    EXPECT_EQ(Ground::Adopt(section, "cone.qvt"), code);
    EXPECT_EQ(TerrainMesh::GetSquareCount(), nodes);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Ground::Height(points[i][0], points[i][1]), heights[i]);
    // Half of a height step of 1/16, the most that rounding can take from a stored height.
    EXPECT_NEAR(Ground::Height(1000, -500), 200.0f, 1.0f / 32);
}

TEST_F(BuiltMesh, ATighterToleranceSplitsFurther) {
    TerrainBuilder::Build(ConeField(2.0f));
    // Kept now because the next Build replaces the mesh.
    const int loose = TerrainMesh::GetSquareCount();
    TerrainBuilder::Build(ConeField(0.1f));
    EXPECT_GT(TerrainMesh::GetSquareCount(), 2 * loose);
    float largestMiss = 0.0f;
    // The square reaches 500 beyond the cone's foot on each side. The odd steps make samples fall
    // mostly between vertices, where the surface is interpolated.
    for (float x = -1000; x <= 3000; x += 37.3f) {
        for (float z = -2500; z <= 1500; z += 41.1f) largestMiss = std::max(largestMiss, fabsf(TerrainMesh::GetHeight(x, z) - Cone(x, z)));
    }
    EXPECT_LT(largestMiss, 0.5f);
}

}  // namespace
