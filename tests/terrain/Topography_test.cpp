// The topography section: check codes, the tree and the errors it loads into, the edges taken
// from neighbours or corners, the height bytes, bad sections, the writer and the loading screen.
#include "terrain/Topography.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TopographyBytes.h"
#include "core/Error.h"
#include "terrain/LoadProgress.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "tools/lib/Ground.h"

namespace {

using TerrainMesh::qcorner;
using TerrainMesh::qsquare;
using TopographyBytes::Record;

class Topography : public ::testing::Test {
protected:
    void SetUp() override { TerrainMesh::Clear(); }
    void TearDown() override { TerrainMesh::Clear(); }

    static uint16_t Height(const qsquare& node, int direction) { return node.height[TerrainMesh::EdgeHeight(direction)]; }
    static qsquare& Child(const qsquare& node, int quadrant) { return *TerrainMesh::Square(node.child[quadrant]); }

    static std::string LoadError(const std::vector<Record>& records) {
        return LoadError(TopographyBytes::Section(records));
    }
    static std::string LoadError(const std::string& bytes) {
        try {
            Ground::Adopt(bytes, "fixture.qvt");
        } catch (const Error& error) {
            return error.Message();
        }
        return "";
    }
};

TEST_F(Topography, CheckCodesAddHeightsMasksAndLeveledChildCodes) {
    struct Case {
        std::vector<Record> records;
        uint32_t code;
    };
    const Case cases[] = {
        {{{10, 20, 30, 0x00}}, 60},
        {{{1, 2, 3, 0x01}, {4, 5, 6, 0x00}}, 22},                       // (6 + 0x10) + (15 ^ 15)
        {{{1, 2, 3, 0x02}, {4, 5, 6, 0x00}}, 293},                      // (6 + 0x20) + (15 ^ 0xF0)
        {{{10, 20, 30, 0xF0}}, 60 + 0xF00},                             // no children, but in the code
        {{{1, 2, 3, 0x03}, {4, 5, 6, 0x00}, {7, 8, 9, 0x00}}, 6 + 0x30 + (15 ^ 0xF0) + (24 ^ 15)},
    };
    for (const Case& c : cases) EXPECT_EQ(TopographyBytes::Load(c.records), c.code) << c.code;
    // The last case read child 1 before child 0.
    const qsquare& root = *TerrainMesh::GetRoot();
    EXPECT_EQ(Child(root, 1).height[TerrainMesh::CentreHeight], 4);
    EXPECT_EQ(Child(root, 0).height[TerrainMesh::CentreHeight], 7);
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 3);
}

TEST_F(Topography, TheSmallestSectionIsARootWithItsAbsentChildrensErrors) {
    EXPECT_EQ(TopographyBytes::Load({{1600, 800, 400, 0x00}}), 2800u);
    const qsquare& root = *TerrainMesh::GetRoot();
    EXPECT_EQ(TerrainMesh::GetSquareCount(), 1);
    EXPECT_EQ(root.countsAndMarks, TerrainMesh::StaticMark);
    EXPECT_EQ(root.enabled, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(root.child[i], TerrainMesh::NoSquare);
    EXPECT_EQ(root.error[TerrainMesh::EastError], TerrainMesh::ErrorByte(800 * 8.0f));
    EXPECT_EQ(root.error[TerrainMesh::SouthError], TerrainMesh::ErrorByte(400 * 8.0f));
    // Each absent child: its bilinear centre against the middle of its diagonal, times 8.
    const float bends[4] = {(800 - 600) * 8.0f, (800 - 400) * 8.0f, (800 - 500) * 8.0f, (800 - 700) * 8.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(root.error[TerrainMesh::ChildError(i)], TerrainMesh::ErrorByte(bends[i])) << i;
}

TEST_F(Topography, AChildsOwnBoundGoesToItsParentsSlot) {
    TopographyBytes::Load({{0, 0, 0, 0x08}, {1600, 0, 0, 0x00}});
    const qsquare& root = *TerrainMesh::GetRoot();
    const qsquare& child = Child(root, 3);
    // Its centre error 1600 * 8 is below the half side an edge vertex lies from its centre.
    EXPECT_EQ(root.error[TerrainMesh::ChildError(3)], TerrainMesh::ErrorByte(16384.0f));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(child.error[TerrainMesh::ChildError(i)], TerrainMesh::ErrorByte(400 * 8.0f)) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(root.error[TerrainMesh::ChildError(i)], 0) << "flat absent child " << i;
}

TEST_F(Topography, NorthAndWestEdgesComeFromNeighboursOrTheCornersTruncated) {
    // The root's north-west child has its south-west and south-east children.
    TopographyBytes::Load({{4000, 0, 0, 0x02}, {200, 101, 50, 0x0C}, {10, 777, 20, 0x00}, {30, 40, 60, 0x00}});
    const qsquare& northWest = Child(*TerrainMesh::GetRoot(), 1);
    const qsquare& southWest = Child(northWest, 2);
    const qsquare& southEast = Child(northWest, 3);
    EXPECT_EQ(Height(northWest, TerrainMesh::North), 0) << "the world's edge: its corners";
    EXPECT_EQ(Height(southWest, TerrainMesh::North), (200 + 0) >> 1);
    EXPECT_EQ(Height(southEast, TerrainMesh::North), (101 + 200) >> 1) << "truncated";
    EXPECT_EQ(Height(southEast, TerrainMesh::West), 777) << "its west neighbour's east edge";
    EXPECT_EQ(Height(southWest, TerrainMesh::West), 0);
}

TEST_F(Topography, HeightBytesOfANodeAndItsSubtree) {
    struct Case {
        uint16_t heights[5], corners[4];
        int minimum, maximum;
    };
    const Case cases[] = {
        {{255, 255, 255, 255, 255}, {255, 255, 255, 255}, 0, 1},
        {{256, 256, 256, 256, 256}, {256, 256, 256, 300}, 1, 2},
        {{256, 256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1},
        {{1000, 65535, 900, 900, 900}, {900, 900, 900, 900}, 3, 255},
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        qsquare node{};
        for (int i = 0; i < 5; ++i) node.height[i] = c.heights[i];
        TerrainMesh::SetHeightRange(node, c.corners);
        EXPECT_EQ(node.minimum, c.minimum) << c.heights[0];
        EXPECT_EQ(node.maximum, c.maximum) << c.heights[0];
    }
    TopographyBytes::Load({{0, 0, 0, 0x01}, {65535, 0, 0, 0x00}});
    EXPECT_EQ(TerrainMesh::GetRoot()->maximum, 255) << "raised to its child's";
}

// A chain of single north-east children from the root down to level 15 - (length - 1); the last
// one's mask is given.
std::vector<Record> Chain(int length, uint8_t lastMask) {
    std::vector<Record> records(length, {100, 100, 100, 0x01});
    records.back().mask = lastMask;
    return records;
}

TEST_F(Topography, ASectionCutShortOrTooDeepThrowsNamingTheFileAndLeavesNoMesh) {
    const std::string endsEarly = "The topography of 'fixture.qvt' ends early.";
    const std::string tooDeep = "The topography of 'fixture.qvt' has children below level 0.";
    const std::string full = TopographyBytes::Section({{1, 2, 3, 0x01}, {4, 5, 6, 0x00}});
    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"", endsEarly},
        {full.substr(0, 6), endsEarly},
        {full.substr(0, 7), endsEarly},   // a child announced, none follows
        {full.substr(0, 13), endsEarly},  // the child's mask missing
        {TopographyBytes::Section(Chain(16, 0x01)), tooDeep},
        {TopographyBytes::Section(Chain(16, 0x10)), ""},  // level 0 may set bits 4-7
        {full, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.bytes), c.message) << c.bytes.size() << " bytes";
        if (c.message.empty()) continue;
        EXPECT_EQ(TerrainMesh::GetRoot(), nullptr);
        EXPECT_EQ(TerrainMesh::GetSquareCount(), 0);
    }
}

// A valid section of random heights and masks, full near the root, depth at most `depth` below it.
void RandomNode(int depth, uint32_t* state, std::vector<Record>* records) {
    auto next = [state] {
        *state = *state * 1664525u + 1013904223u;
        return *state >> 8;
    };
    Record r{static_cast<uint16_t>(next()), static_cast<uint16_t>(next()), static_cast<uint16_t>(next()), 0};
    if (depth > 0) r.mask = depth >= 5 ? 0x0F : static_cast<uint8_t>(next() & 0x0F);  // full at the top
    records->push_back(r);
    for (int i : {1, 0, 2, 3}) {
        if ((r.mask & (1 << i)) != 0) RandomNode(depth - 1, state, records);
    }
}

TEST_F(Topography, TheWriterWritesBackWhatWasReadAndASecondLoadGivesTheSame) {
    uint32_t state = 7;
    std::vector<Record> records;
    RandomNode(7, &state, &records);
    ASSERT_GT(records.size(), 100u);
    const std::string bytes = TopographyBytes::Section(records);
    const uint32_t code = Ground::Adopt(bytes, "fixture.qvt");
    const int nodes = TerrainMesh::GetSquareCount();
    EXPECT_EQ(nodes, static_cast<int>(records.size()));

    std::string written;
    uint32_t writtenCode = 0;
    ASSERT_TRUE(Ground::WriteSection(&written, &writtenCode));
    EXPECT_EQ(written, bytes);
    EXPECT_EQ(writtenCode, code);
    EXPECT_EQ(Ground::Adopt(written, "fixture.qvt"), code);
    EXPECT_EQ(TerrainMesh::GetSquareCount(), nodes);

    TerrainMesh::Clear();
    EXPECT_FALSE(Ground::WriteSection(&written, &writtenCode)) << "no mesh";
}

int progressCalls = 0;
void CountProgress() { ++progressCalls; }

// A section of exactly `count` nodes: full down to `depth`, then children for the first nodes there.
void SizedNode(int level, int depth, int* extra, std::vector<Record>* records) {
    Record r{500, 500, 500, 0};
    const size_t at = records->size();
    records->push_back(r);
    int children = level < depth ? 4 : level == depth ? std::min(4, *extra) : 0;
    if (level == depth) *extra -= children;
    const int order[4] = {1, 0, 2, 3};
    for (int k = 0; k < children; ++k) (*records)[at].mask |= static_cast<uint8_t>(1 << order[k]);
    for (int k = 0; k < children; ++k) SizedNode(level + 1, depth, extra, records);
}

TEST_F(Topography, TheLoadingScreenMovesEvery8192NodesReadAnd4096ErrorNodes) {
    int extra = 16384 - 5461;  // a full tree six levels below the root holds 5461 nodes
    std::vector<Record> records;
    SizedNode(0, 6, &extra, &records);
    ASSERT_EQ(records.size(), 16384u);
    const std::string bytes = TopographyBytes::Section(records);
    LoadProgress::SetHandler(CountProgress);
    for (int load = 0; load < 3; ++load) {
        progressCalls = 0;
        Ground::Adopt(bytes, "fixture.qvt");
        // Wherever the running counter stands: two multiples of 8192 among 16384 reads, four of 4096.
        EXPECT_EQ(progressCalls, 6) << "load " << load;
    }
    LoadProgress::SetHandler(nullptr);
}

}  // namespace
