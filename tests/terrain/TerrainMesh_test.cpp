// The terrain mesh's nodes: the error encoding, child records and made children, and the
// neighbour search across parents and at the world's edges.
#include "terrain/TerrainMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "terrain/TerrainMeshHeap.h"

namespace {

using TerrainMesh::qcorner;
using TerrainMesh::qsquare;

// The mesh is global state shared by the tests, so it is cleared on both sides of a test: one that
// failed halfway leaves no nodes behind for the next.
class TerrainMeshNodes : public ::testing::Test {
protected:
    void SetUp() override { TerrainMesh::Clear(); }
    void TearDown() override { TerrainMesh::Clear(); }
};

TEST(TerrainMeshErrors, ErrorBytesAreTheLogarithmRoundedAndClamped) {
    struct Case {
        float error;
        int byte;
    };
    // The scale flattens out as errors grow: from 1 to 100 the byte only climbs from 16 to 110,
    // and 46000 already reaches the ceiling of 255 that 1e30 is held to. The values 0.7071, 1.4142
    // and 2.8284 return below as the bounds of made nodes at levels 0 to 2.
    const Case cases[] = {
        {0.0f, 0}, {0.70710677f, 13}, {1.4142135f, 21}, {2.828427f, 32}, {1.0f, 16}, {100.0f, 110}, {46000.0f, 255}, {1e30f, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(TerrainMesh::ErrorByte(c.error), c.byte) << c.error;
}

TEST_F(TerrainMeshNodes, ChildRecordsTakeTheirCornersFromTheNode) {
    qsquare node{};
    // All the heights here and in the record's corners differ, so a corner taken from the wrong
    // place can't pass by chance.
    const uint16_t centre = 50, east = 60, north = 70, west = 80, south = 90;
    node.height[TerrainMesh::CentreHeight] = centre;
    node.height[TerrainMesh::EdgeHeight(TerrainMesh::East)] = east;
    node.height[TerrainMesh::EdgeHeight(TerrainMesh::North)] = north;
    node.height[TerrainMesh::EdgeHeight(TerrainMesh::West)] = west;
    node.height[TerrainMesh::EdgeHeight(TerrainMesh::South)] = south;
    // A level 4 node is 32 units wide and its children 16, so the eastern children start at x 116
    // and the western ones at 100. z grows southwards, which makes (x0, z0) the north-west corner.
    const qcorner record = {nullptr, &node, 2, 4, 100, 200, {10, 20, 30, 40}};
    struct Case {
        int x0, z0;
        uint16_t corner[4];
    };
    // Corners and children share one order: north-east, north-west, south-west, south-east. Child
    // i keeps the node's corner i, takes the node's centre as its opposite corner and the two edge
    // heights between them. Child 0 thus gets 10, north 70, centre 50 and east 60.
    const Case cases[4] = {
        {116, 200, {10, north, centre, east}},
        {100, 200, {north, 20, west, centre}},
        {100, 216, {centre, west, 30, south}},
        {116, 216, {east, centre, south, 40}},
    };
    for (int i = 0; i < 4; ++i) {
        const qcorner child = TerrainMesh::ChildCorner(record, node, i);
        EXPECT_EQ(child.parent, &record);
        EXPECT_EQ(child.childIndex, i);
        EXPECT_EQ(child.level, 3);
        EXPECT_EQ(child.x0, cases[i].x0) << i;
        EXPECT_EQ(child.z0, cases[i].z0) << i;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(child.corner[k], cases[i].corner[k]) << "child " << i << " corner " << k;
    }
}

TEST_F(TerrainMeshNodes, MadeChildrenUnderFlatCornersCarryTheGrandchildBound) {
    qsquare& parent = *TerrainMesh::NewRoot();
    for (int level = 0; level <= 2; ++level) {
        const qcorner record = {nullptr, &parent, 0, level + 1, 0, 0, {0, 0, 0, 0}};
        TerrainMesh::MakeChildSquare(parent, record, 3);
        const qsquare& child = *TerrainMesh::Square(parent.child[3]);
        // On flat ground the height error is zero, so what remains is a bound from size: half the
        // diagonal of a grandchild. The child at level 0 is 2 units wide and its grandchildren 1,
        // giving 0.7071 and byte 13; each level up doubles it, to 1.4142 (21) and 2.8284 (32).
        const int expected[3] = {13, 21, 32};
        for (int j = 0; j < 4; ++j) EXPECT_EQ(child.error[TerrainMesh::ChildError(j)], expected[level]) << "level " << level;
        EXPECT_EQ(child.height[TerrainMesh::CentreHeight], 0);
        EXPECT_EQ(child.enabled, 0);
        EXPECT_EQ(child.countsAndMarks & TerrainMesh::StaticMark, 0) << "a made node is not static";
    }
}

TEST_F(TerrainMeshNodes, MadeChildrenInterpolateTheirCornersTruncating) {
    qsquare& parent = *TerrainMesh::NewRoot();
    parent.height[TerrainMesh::CentreHeight] = 1001;
    parent.height[TerrainMesh::EdgeHeight(TerrainMesh::North)] = 2000;
    parent.height[TerrainMesh::EdgeHeight(TerrainMesh::East)] = 3;
    const qcorner record = {nullptr, &parent, 0, 5, 0, 0, {7000, 0, 0, 0}};
    // The child's corners mix one corner of the record with three heights of the parent. Several
    // of their sums don't divide evenly, so rounding instead of truncating would fail: (7000 + 3)
    // >> 1 is 3501, not 3502.
    TerrainMesh::MakeChildSquare(parent, record, 0);  // corners 7000, 2000, 1001, 3
    const qsquare& child = *TerrainMesh::Square(parent.child[0]);
    EXPECT_EQ(child.height[TerrainMesh::CentreHeight], (7000 + 2000 + 1001 + 3) >> 2);
    EXPECT_EQ(child.height[TerrainMesh::EdgeHeight(TerrainMesh::East)], (7000 + 3) >> 1);
    EXPECT_EQ(child.height[TerrainMesh::EdgeHeight(TerrainMesh::North)], (7000 + 2000) >> 1);
    EXPECT_EQ(child.height[TerrainMesh::EdgeHeight(TerrainMesh::West)], (2000 + 1001) >> 1);
    EXPECT_EQ(child.height[TerrainMesh::EdgeHeight(TerrainMesh::South)], (1001 + 3) >> 1);
    EXPECT_EQ(child.minimum, 0);
    // The height bytes count in steps of 256 and must enclose the heights: the minimum rounds down
    // (3 gives 0) and the maximum rounds up (7000 gives 28, where plain truncation would give 27).
    EXPECT_EQ(child.maximum, (7000 + 255) >> 8);
    // Corner 0's grandchild bends: its bilinear centre against the diagonal's middle, times 8.
    const int centre = 2501, east = 3501, north = 4500;
    // The bilinear centre is 17502 >> 2 = 4375 and the diagonal's middle 9501 >> 1 = 4750, so the
    // bend is 375 * 8 = 3000. That is far above the size bound of a 16 unit grandchild, about
    // 11.3, so the bend decides the byte.
    const float bend = std::abs(((7000 + centre + east + north) >> 2) - ((7000 + centre) >> 1)) * 8.0f;
    EXPECT_EQ(child.error[TerrainMesh::ChildError(0)], TerrainMesh::ErrorByte(bend));
}

// A full tree three levels deep below the root: 4 x 4 nodes of level 13.
class FullTree : public TerrainMeshNodes {
protected:
    void SetUp() override {
        TerrainMeshNodes::SetUp();
        qsquare& root = *TerrainMesh::NewRoot();
        const qcorner& rootRecord = TerrainMesh::GetRootCorner();
        for (int i = 0; i < 4; ++i) {
            TerrainMesh::MakeChildSquare(root, rootRecord, i);
            // The node has to be made first, because the record picks up its square pointer from
            // the parent's child slot. The record is kept in the fixture since grandchild records
            // point back to it as their parent.
            children[i] = TerrainMesh::ChildCorner(rootRecord, root, i);
            for (int j = 0; j < 4; ++j) {
                TerrainMesh::MakeChildSquare(*children[i].square, children[i], j);
                const qcorner grandchild = TerrainMesh::ChildCorner(children[i], *children[i].square, j);
                grandchildren[{Column(grandchild), Row(grandchild)}] = {i, j};
            }
        }
    }

    // The world starts at -32768 and a node of this depth is 16384 wide, so columns and rows run
    // from 0 to 3.
    static int Column(const qcorner& r) { return (r.x0 + 32768) / 16384; }
    static int Row(const qcorner& r) { return (r.z0 + 32768) / 16384; }
    qcorner Grandchild(int i, int j) const { return TerrainMesh::ChildCorner(children[i], *children[i].square, j); }

    qcorner children[4];
    std::map<std::pair<int, int>, std::pair<int, int>> grandchildren;  // (column, row) -> (child, grandchild)
};

TEST_F(FullTree, NeighboursAreFoundAcrossParentsAndNotBeyondTheWorld) {
    const int step[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};  // east, north, west, south
    for (const auto& [place, path] : grandchildren) {
        const qcorner record = Grandchild(path.first, path.second);
        for (int d = 0; d < 4; ++d) {
            // The grid gives the answer independently of the tree. From column 1 going east, for
            // instance, the neighbour in column 2 hangs under another child of the root, so the
            // search has to climb to the root and come down the other side.
            const auto across = grandchildren.find({place.first + step[d][0], place.second + step[d][1]});
            const qsquare* expected =
                across == grandchildren.end() ? nullptr : Grandchild(across->second.first, across->second.second).square;
            EXPECT_EQ(TerrainMesh::FindNeighbour(d, record), expected)
                << "from column " << place.first << " row " << place.second << " direction " << d;
        }
    }
    for (int d = 0; d < 4; ++d) EXPECT_EQ(TerrainMesh::FindNeighbour(d, TerrainMesh::GetRootCorner()), nullptr);
}

TEST_F(FullTree, AnAbsentNeighbourIsNotFound) {
    qsquare& northWest = *children[TerrainMesh::NorthWestQuadrant].square;
    // The slot still holds the handle that the release needs, so it is set to NoSquare only
    // afterwards; no link to the released node may remain for the search to follow.
    TerrainMesh::ReleaseSquare(northWest.child[TerrainMesh::SouthEastQuadrant]);
    northWest.child[TerrainMesh::SouthEastQuadrant] = TerrainMesh::NoSquare;
    // Column 2, row 1 (the north-east child's south-west node) has that node to its west.
    const qcorner record = Grandchild(TerrainMesh::NorthEastQuadrant, TerrainMesh::SouthWestQuadrant);
    EXPECT_EQ(TerrainMesh::FindNeighbour(TerrainMesh::West, record), nullptr);
    // The eastern neighbour is a sibling under the same parent, so removing the western node must
    // not affect it.
    EXPECT_NE(TerrainMesh::FindNeighbour(TerrainMesh::East, record), nullptr);
}

}  // namespace
