// Trees and static objects read from their records: which trees the grid clumps and into which
// cell and clump, the blocks of ten and the order drawing and collision visit the trees in, the
// clump's box and radii, collisions against the trees' solid, and oriented statics turned by their
// heading.
#include "world/Tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "world/Dynamic.h"
#include "world/ImageModel.h"
#include "world/OrientedStatic.h"
#include "world/TreeClump.h"
#include "world/WorldTestSupport.h"

namespace {

using WorldTest::RoundVisual;
using WorldTest::ScratchFile;

// An image model of the size its name gives ("w4h8.stamp": 4 wide, 8 high), without a texture.
class SizedStamp : public GStamp {
public:
    SizedStamp(float width, float height) : width(width), height(height) {}
    float GetHeight() const override { return height; }
    float GetWidth() const override { return width; }
    Render::Texture* GetTexture() const override { return nullptr; }
    float width, height;
};

GModel* LoadSizedStamp(const char* name) {
    float width = 0, height = 0;
    EXPECT_EQ(sscanf(name, "w%fh%f", &width, &height), 2) << name;
    return new SizedStamp(width, height);
}

GModel* LoadRound(const char*) { return new RoundVisual(3); }

// A solid that notes where each query starts, in its own frame, and never reports a hit.
class RecordingSolid : public SModel {
public:
    static constexpr uint8_t TypeByte = 77;
    bool CheckCollision(Contact&, const CollisionQuery& query, const float[2]) const override {
        starts.push_back(query.start);
        return false;
    }
    static SModel* Load(FILE*) { return new RecordingSolid; }
    mutable std::vector<vec3> starts;
};

// The tables every test loads: visuals 1 to 3 and solids 1 to 4.
enum Visual : uint32_t { Large = 1, Small = 2, Mesh = 3 };
enum Solid : uint32_t { None = 0, Trunk = 1, ThickTrunk = 2, Recording = 3, Box = 4 };
const float TrunkRadius = 0.5f, TrunkHeight = 4;

void ExpectPoint(const vec3& got, const vec3& expected, const std::string& what = "") {
    EXPECT_FLOAT_EQ(got.x, expected.x) << what;
    EXPECT_FLOAT_EQ(got.y, expected.y) << what;
    EXPECT_FLOAT_EQ(got.z, expected.z) << what;
}

struct Record {
    vec3 location;
    uint32_t visual, solid;
};

class Trees : public WorldTest::Store {
protected:
    void SetUp() override {
        Store::SetUp();
        Model::AddGModelLoader("stamp", LoadSizedStamp);
        Model::AddGModelLoader("mesh", LoadRound);
        Model::AddSModelLoader(RecordingSolid::TypeByte, RecordingSolid::Load);
        Model::AddObjectLoader(ObjectType::Tree, Tree::Load);
        Model::AddObjectLoader(ObjectType::OrientedStatic, OrientedStatic::Load);
        TreeGrid::Reset();
    }
    void TearDown() override {
        TreeGrid::Clear();
        Store::TearDown();
    }

    // Writes the tables and the tree records, reads them back as a mountain load does (the grid
    // reset before, the clumps built after) and checks the file was read to its end.
    void Load(const std::vector<Record>& trees) {
        ScratchFile scratch;
        FILE* out = scratch.get();
        ASSERT_TRUE(Model::WriteGModels(out, {"w4h8.stamp", "w2h5.stamp", "round.mesh"}));
        ASSERT_TRUE(Model::WriteSModelCount(out, 4));
        ASSERT_TRUE(SCylinder::Write(out, TrunkRadius, TrunkHeight));
        ASSERT_TRUE(SCylinder::Write(out, 1, 6));
        ASSERT_TRUE(Model::WriteSModelHeader(out, RecordingSolid::TypeByte));
        ASSERT_TRUE(SBox::Write(out, {2, 4, 6}));
        ASSERT_TRUE(Model::WriteObjectCount(out, static_cast<uint32_t>(trees.size())));
        for (const Record& tree : trees) ASSERT_TRUE(Tree::Write(out, tree.location, tree.visual, tree.solid));
        FILE* in = scratch.Rewound();
        Model::LoadGModels(in, "scratch.qvt");
        Model::LoadSModels(in, "scratch.qvt");
        Model::Load(in, "scratch.qvt");
        EXPECT_EQ(fgetc(in), EOF);
        TreeGrid::BuildClumps();
    }

    static std::vector<TreeClump*> AllClumps() {
        std::vector<TreeClump*> clumps;
        for (int row = 0; row < TreeGrid::Cells; ++row)
            for (int column = 0; column < TreeGrid::Cells; ++column)
                for (TreeClump* clump : TreeGrid::GetCell(row, column)) clumps.push_back(clump);
        return clumps;
    }

    static std::vector<vec3> TreesOf(const TreeClump& clump) {
        std::vector<vec3> trees;
        for (const TreeBlock* block = clump.GetFirstBlock(); block != nullptr; block = block->next)
            for (int i = 0; i < block->count; ++i) trees.push_back(block->locations[i]);
        return trees;
    }

    // Whether a sweep along +x through the point, from 10 units before it, hits something.
    static bool SweepHits(const vec3& point, Contact* contact = nullptr) {
        Contact ignored;
        return Model::CheckCollision(contact != nullptr ? *contact : ignored, {point - vec3{10, 0, 0}, XAxis, 20},
                                     MDynamic::CollisionSize);
    }
};

TEST(TreeGridCells, RowsAndColumnsTruncateTowardZeroAndStayInTheGrid) {
    struct Case {
        float coordinate;
        int cell;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {-3000, 0},  {-3020, 0},   {-3049, 0},  {-3050, -1},  {-2950, 1}, {0, 60},    {-0.5f, 59},
        {2999, 119}, {3000, -1},   {1e30f, -1}, {-1e30f, -1}, {inf, -1},  {-inf, -1}, {nan, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TreeGrid::CellIndex(c.coordinate), c.cell) << c.coordinate;
}

TEST_F(Trees, ImageTreesInTheGridAreClumpedPerCellAndPairAndTheRestStandAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Record inGrid[] = {
        {{-3020, 7, 10}, Large, Trunk},  // column 0, row 60
        {{-3010, 8, 20}, Large, ThickTrunk},
        {{-3015, 9, 30}, Large, Trunk},
        {{-3005, 9, 40}, Small, Trunk},
    };
    const Record alone[] = {
        {{3000, 5, 10}, Large, Trunk},
        {{-3050, 5, 10}, Large, Trunk},
        {{100, 5, 100}, Mesh, Trunk},
        {{1e30f, 5, 100}, Large, Trunk},
        {{100, 5, nan}, Large, Trunk},
    };
    std::vector<Record> records(std::begin(inGrid), std::end(inGrid));
    records.insert(records.end(), std::begin(alone), std::end(alone));
    ASSERT_NO_FATAL_FAILURE(Load(records));

    const std::vector<TreeClump*>& cell = TreeGrid::GetCell(60, 0);
    ASSERT_EQ(cell.size(), 3u) << "a clump per (image, solid) pair";
    EXPECT_EQ(AllClumps().size(), 3u) << "the other trees are not clumped";
    // Newest first: the small trees', the thick trunks', the large trees' on trunks.
    EXPECT_EQ(cell[0]->GetImage(), Model::GetGModel(Small));
    EXPECT_EQ(cell[1]->GetTreeSolid(), Model::GetSModel(ThickTrunk));
    EXPECT_EQ(cell[2]->GetTreeSolid(), Model::GetSModel(Trunk));
    const std::vector<vec3> trees = TreesOf(*cell[2]);
    ASSERT_EQ(trees.size(), 2u);
    ExpectPoint(trees[0], inGrid[0].location);
    ExpectPoint(trees[1], inGrid[2].location);

    for (const Record& tree : inGrid) EXPECT_TRUE(SweepHits(tree.location)) << tree.location.x;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SweepHits(alone[i].location)) << "a static object of its own at " << alone[i].location.x;
}

TEST_F(Trees, TheEleventhTreeStartsABlockAndCollisionVisitsTheTreesInOrder) {
    std::vector<Record> records;
    for (int i = 0; i < 12; ++i) {
        const float k = static_cast<float>(i);
        records.push_back({{100.0f + 3.0f * static_cast<float>(i % 4), 2, 100.0f + k}, Large, Recording});
    }
    ASSERT_NO_FATAL_FAILURE(Load(records));
    ASSERT_EQ(AllClumps().size(), 1u);
    TreeClump& clump = *AllClumps()[0];
    EXPECT_EQ(clump.GetTreeCount(), 12);
    const TreeBlock* first = clump.GetFirstBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, 10);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->count, 2);
    EXPECT_EQ(first->next->next, nullptr);

    auto* solid = dynamic_cast<RecordingSolid*>(Model::GetSModel(Recording));
    ASSERT_NE(solid, nullptr);
    const vec3 start = {-500, 3, 80};
    Contact contact;
    EXPECT_FALSE(clump.CheckCollision(contact, {start, XAxis, 1000}, MDynamic::CollisionSize));
    ASSERT_EQ(solid->starts.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const vec3 tree = start - solid->starts[i];
        EXPECT_EQ(tree.x, records[i].location.x) << i;
        EXPECT_EQ(tree.z, records[i].location.z) << i;
    }
}

TEST_F(Trees, AClumpsBoxAndRadiiCoverItsTrees) {
    // Trees 4 wide and 8 high on trunks of radius 0.5 and height 4 (bounding radius sqrt(4.25)).
    ASSERT_NO_FATAL_FAILURE(Load({{{10, 5, 20}, Large, Trunk}, {{30, 7, 25}, Large, Trunk}, {{12, 6, 40}, Large, Trunk}}));
    ASSERT_EQ(AllClumps().size(), 1u);
    TreeClump& clump = *AllClumps()[0];
    // x from 8 to 32, y from 5 to 15, z from 18 to 42.
    ExpectPoint(clump.GetLocation(), {20, 10, 30}, "the box's centre");
    ExpectPoint(clump.GetHalfExtent(), {12, 5, 12}, "half the box");
    ASSERT_NE(clump.visual, nullptr);
    EXPECT_FLOAT_EQ(clump.visual->radius, sqrtf(144 + 25 + 144));
    ASSERT_NE(clump.solid, nullptr);
    // The farthest tree is the first, (10, 5, 10) from the centre.
    EXPECT_FLOAT_EQ(clump.solid->radius, 15 + sqrtf(TrunkRadius * TrunkRadius + TrunkHeight * TrunkHeight / 4));
    Contact contact;
    EXPECT_FALSE(clump.solid->CheckCollision(contact, {ZeroVector, XAxis, 100}, MDynamic::CollisionSize)) << "the thunk";

    // Filed by those radii, the store's search reaches the trees.
    ASSERT_TRUE(SweepHits({30, 7, 25}, &contact));
    EXPECT_FLOAT_EQ(contact.point.x, 30 - TrunkRadius - MDynamic::CollisionSize[1]);
    ExpectPoint(contact.normal, -XAxis);
}

TEST_F(Trees, ClumpCollisionsKeepTheNearestHitAndALaterTreeWinsATie) {
    // Along +x at z = 110: trees straddling the line at equal entries, and a nearer one between
    // farther ones in insertion order; all in one cell.
    const Record tie[] = {{{110, 0, 110.5f}, Large, Trunk}, {{110, 0, 109.5f}, Large, Trunk}};
    const Record order[] = {{{140, 0, 110}, Large, Trunk}, {{120, 0, 110}, Large, Trunk}, {{130, 0, 110}, Large, Trunk}};
    const Record unsolid[] = {{{110, 0, 125}, Large, None}};
    std::vector<Record> records(std::begin(tie), std::end(tie));
    records.insert(records.end(), std::begin(order), std::end(order));
    records.insert(records.end(), std::begin(unsolid), std::end(unsolid));
    ASSERT_NO_FATAL_FAILURE(Load(records));
    const std::vector<TreeClump*>& cell = TreeGrid::GetCell(TreeGrid::CellIndex(110), TreeGrid::CellIndex(110));
    ASSERT_EQ(cell.size(), 2u);
    TreeClump& solidless = *cell[0];
    TreeClump& clump = *cell[1];
    EXPECT_EQ(solidless.solid, nullptr);

    Contact contact;
    const float size[2] = {2, 0.5f};
    ASSERT_TRUE(clump.CheckCollision(contact, {{90, 0, 110}, XAxis, 100}, size));
    EXPECT_GT(contact.normal.z, 0.1f) << "the tree at z = 109.5, later in the clump, pushes toward +z";
    ASSERT_TRUE(clump.CheckCollision(contact, {{115, 0, 110}, XAxis, 100}, size));
    EXPECT_FLOAT_EQ(contact.point.x, 120 - 1) << "the nearest of three, inserted second";
    EXPECT_FLOAT_EQ(contact.tEnter, 4);
    EXPECT_FALSE(clump.CheckCollision(contact, {{115, 0, 110}, XAxis, 3.5f}, size)) << "beyond the query's limit";

    for (float from : {80.0f, 109.0f}) {
        EXPECT_FALSE(solidless.CheckCollision(contact, {{from, 0, 125}, XAxis, 100}, size));
        EXPECT_FALSE(Model::CheckCollision(contact, {{from, 0, 125}, XAxis, 100}, size)) << from;
    }
}

TEST_F(Trees, AStaticObjectIsTurnedByItsHeading) {
    ScratchFile scratch;
    FILE* out = scratch.get();
    ASSERT_TRUE(Model::WriteGModels(out, {"round.mesh"}));
    ASSERT_TRUE(Model::WriteSModelCount(out, 1));
    ASSERT_TRUE(SBox::Write(out, {2, 4, 6}));
    ASSERT_TRUE(Model::WriteObjectCount(out, 1));
    ASSERT_TRUE(OrientedStatic::Write(out, {-400, 10, 700}, 1, 1, 90));
    FILE* in = scratch.Rewound();
    Model::LoadGModels(in, "scratch.qvt");
    Model::LoadSModels(in, "scratch.qvt");
    Model::Load(in, "scratch.qvt");
    EXPECT_EQ(fgetc(in), EOF);
    // Turned by 90 degrees the box's 6 units along its z lie along the world's x.
    Contact contact;
    const float size[2] = {2, 1};
    ASSERT_TRUE(Model::CheckCollision(contact, {{-410, 10, 700}, XAxis, 20}, size));
    EXPECT_NEAR(contact.tEnter, 10 - 3 - 1, 1e-4f);
    EXPECT_NEAR(contact.normal.x, -1, 1e-5f);
    ASSERT_TRUE(Model::CheckCollision(contact, {{-400, 10, 690}, ZAxis, 20}, size));
    EXPECT_NEAR(contact.tEnter, 10 - 1 - 1, 1e-4f);
}

}  // namespace
