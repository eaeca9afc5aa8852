// Trees on screen: a clump's trees show their image's pixels with its cut-outs letting the
// background through, drawn in the order they were added across blocks; Brenvale's load makes the
// clumps and statics its generator wrote, none of them among the store's large objects and no
// tree on a corridor; along its runs the objects stay within their triangle budget; a forest edge
// goes to the test output (trees_forest_edge.ppm).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/RenderState.h"
#include "core/View.h"
#include "support/Feedback.h"
#include "support/MountainView.h"
#include "terrain/TerrainMeshQuery.h"
#include "tools/lib/BrenvaleCoverage.h"
#include "tools/lib/BrenvaleObjects.h"
#include "tools/lib/RunsFile.h"
#include "world/Dynamic.h"
#include "world/ImageModel.h"
#include "world/Model.h"
#include "world/Tree.h"
#include "world/TreeClump.h"

namespace {

using TestWindow::Rgba;

// Red is what the image's opaque half draws. Green is the colour stored under its cut-out, so a
// green pixel on screen would mean that the cut-out was drawn or bled into its neighbours.
const Rgba Red = {255, 0, 0, 255};
const Rgba Green = {0, 255, 0, 255};

// The store is cleared, the clumps with it, before the image they show goes.
class TreesOnScreen : public TestWindow::SkyMountainView {
protected:
    // The background as bytes, to compare with pixels read back: each component is scaled by 255
    // and rounded to the nearest, not truncated.
    static Rgba Sky() {
        auto byte = [](float c) { return static_cast<int>(lroundf(c * 255)); };
        return {byte(SkyRed), byte(SkyGreen), byte(SkyBlue), 255};
    }
};

// A 2 x 4 unit tree image: its left half opaque red, its right half cut out (transparent green).
std::unique_ptr<GModel> LoadHalfCutImage() {
    const char name[] = "test_tree_half_cut.psd";
    // 32 x 64 pixels, saved at a resolution that makes 32 pixels span 2 units, so the 64 rows span
    // 4. A pixel is a 0xRRGGBBAA word: 0xFF0000FF is red at full alpha, 0x00FF0000 is green at
    // alpha 0.
    bitmap32 image(32, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) image.pixels[y * 32 + x] = x < 16 ? 0xFF0000FFu : 0x00FF0000u;
    EXPECT_TRUE(PSD::WriteBitmap(name, image, true, PSD::PixelsPerInchFor(32, 2.0f)));
    std::unique_ptr<GModel> model(Model::LoadGModel(name));
    // The file is needed only for the load and is gone before the test draws. The caller owns the
    // model.
    remove(name);
    return model;
}

// Inside a quadrant, above the fixture mountain's flat ground.
const vec3 Eye = {1000, 50, 1000};
// The distance of the trees along the view axis. Scale is about 283, so at this depth one unit
// covers about 14.1 pixels, and a tree is about 28 pixels wide and 57 high.
const float Depth = 20;
// Pixels per unit across at depth 1: (640 - 0.6) / 2 / tan(97 / 2 degrees).
const float Scale = (640.0f - 0.6f) * 0.5f / tanf(97.0f * 3.14159265f / 360.0f);

// Files a clump of three trees in the store, draws a frame through the normal path and checks
// single pixels, the total red area and the triangle count. A second frame looks the other way.
TEST_F(TreesOnScreen, AClumpsTreesShowTheirPixelsAndTheirCutOutsTheBackground) {
    std::unique_ptr<GModel> model = LoadHalfCutImage();
    auto* image = dynamic_cast<GStamp*>(model.get());
    ASSERT_NE(image, nullptr);
    auto* clump = new TreeClump(Eye, image, nullptr);
    const float across[] = {-6, 0, 6};  // world z: to the camera's right
    // A location is the middle of a tree's foot, so 2 units below the eye centres the 4 unit tree
    // on row 240. It covers rows 212 to 268 or so, which takes in the three rows sampled below.
    for (float z : across) clump->AddTree(Eye + vec3{Depth, -2, z});
    // The trees are added and the clump finished before it goes to the store, because the store
    // files an object by its radii and these have to cover the trees by then.
    clump->Finish();
    Model::AddStaticObject(clump);
    PlaceCamera(Eye, XAxis);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    SaveScene("trees_half_cut.ppm");

    const float perUnit = Scale / Depth;
    for (float z : across) {
        // With about 14.1 pixels per unit the trees stand at columns 235, 320 and 405. They are 85
        // pixels apart and 28 wide, so none covers the cut-out of its neighbour.
        const int centre = static_cast<int>(lroundf(320 + z * perUnit));
        for (int y : {220, 240, 260}) {
            // Half a unit, 7 pixels, to either side of the trunk line is the middle of a half, as
            // far as possible from the edges where filtering mixes the two colours.
            const Rgba opaque = ScenePixel(centre - static_cast<int>(perUnit / 2), y);
            const Rgba cut = ScenePixel(centre + static_cast<int>(perUnit / 2), y);
            EXPECT_GT(opaque.r, 220) << "the tree at z " << z << ", row " << y;
            EXPECT_LT(opaque.g, 40) << "the tree at z " << z << ", row " << y;
            EXPECT_NEAR(cut.g, Sky().g, 3) << "the cut-out beside the tree at z " << z << ", row " << y;
            EXPECT_NEAR(cut.b, Sky().b, 3) << "the cut-out beside the tree at z " << z << ", row " << y;
        }
    }
    float x, y;
    long reds = 0;
    EXPECT_FALSE(FindColoured(Green, 60, &x, &y)) << "no cut-out pixel is drawn";
    ASSERT_TRUE(FindColoured(Red, 40, &x, &y, &reds));
    // Each tree's opaque half: 1 x 4 units.
    EXPECT_NEAR(static_cast<float>(reds), 3 * 4 * perUnit * perUnit, 0.1f * 3 * 4 * perUnit * perUnit);
    // The count starts again with each frame. Were the trees drawn in a second pass as well, it
    // would be 12.
    EXPECT_EQ(Model::GetTriangleCount(), 6) << "two triangles a tree, in the near pass only";

    PlaceCamera(Eye, -XAxis);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    EXPECT_EQ(Model::GetTriangleCount(), 0) << "behind the camera";
}

// Renders a clump directly, without the store, and reads the corners back through GL's feedback.
// Polygons come back in drawing order, so each can be matched to the tree that was added at that
// place.
TEST_F(TreesOnScreen, DrawingVisitsTheTreesInTheOrderTheyWereAddedAcrossBlocks) {
    std::unique_ptr<GModel> model = LoadHalfCutImage();
    auto* image = dynamic_cast<GStamp*>(model.get());
    ASSERT_NE(image, nullptr);
    TreeClump clump(ZeroVector, image, nullptr);
    std::vector<vec3> trees;
    // Thirteen trees fill a block of ten and put three in the next. From tree to tree x grows by 1
    // and y by 0.25, both well over the 0.05 tolerance, so two trees drawn in swapped order are
    // noticed.
    for (int k = 0; k < 13; ++k) {
        const float f = static_cast<float>(k);
        trees.push_back({-6.0f + f, -7.0f + 0.25f * f, -4.0f + 4.0f * static_cast<float>(k % 3)});
    }
    for (const vec3& tree : trees) clump.AddTree(tree);
    clump.Finish();
    ASSERT_NE(clump.GetFirstBlock()->next, nullptr) << "two blocks";

    View view{};
    View::SetCamera(view, XAxis, YAxis, ZeroVector);
    // No frame is begun here to reset the counter, so the test compares the count before and
    // after: 13 trees of two triangles add 26.
    const int triangles = Model::GetTriangleCount();
    const std::vector<std::vector<TestWindow::FeedbackCorner>> polygons =
        TestWindow::CaptureFeedback([&] { clump.Render(view, View::InsideAll); });
    EXPECT_EQ(Model::GetTriangleCount(), triangles + 26);
    ASSERT_EQ(polygons.size(), 2 * trees.size());
    for (size_t p = 0; p < polygons.size(); ++p) {
        // A tree's two triangles follow each other, so polygons 0 and 1 belong to tree 0, and 20
        // and 21 to tree 10, the first in the second block.
        const vec3& tree = trees[p / 2];
        float lowest = 1e9f;
        for (const TestWindow::FeedbackCorner& corner : polygons[p]) {
            EXPECT_NEAR(corner.point.x, tree.x, 0.05f) << "polygon " << p;
            // Each corner lies half the image's width to one side of the tree, and at the tree's
            // own x, so the image stands square to the view along x.
            EXPECT_NEAR(fabsf(corner.point.z - tree.z), 1.0f, 0.05f) << "polygon " << p;
            lowest = std::min(lowest, corner.point.y);
        }
        // Either triangle of the upright rectangle has a corner on its lower edge, so both reach
        // down to the tree's location.
        EXPECT_NEAR(lowest, tree.y, 0.05f) << "polygon " << p;
    }
}

// --- Brenvale ----------------------------------------------------------------------------------

class BrenvaleTrees : public TreesOnScreen {
protected:
    // Selects the mountain that the fixture loads, and with it the terrain and the objects the
    // tests below examine.
    std::string Mountain() const override { return "Brenvale"; }

    void SetUp() override {
        // The mountain is loaded first, then its runs are read. A fatal failure here keeps the
        // test body from running with no runs.
        TreesOnScreen::SetUp();
        std::string reason;
        ASSERT_TRUE(RunsFile::Read(ProgramPath() + "/data/Brenvale/Brenvale.runs", &runs, &reason)) << reason;
    }

    // Every clump of the grid with its cell.
    struct InCell {
        // The row comes from a location's z and the column from its x, as in
        // TreeGrid::GetCell(row, column).
        int row, column;
        TreeClump* clump;
    };
    static std::vector<InCell> Clumps() {
        std::vector<InCell> clumps;
        for (int row = 0; row < TreeGrid::Cells; ++row)
            for (int column = 0; column < TreeGrid::Cells; ++column)
                for (TreeClump* clump : TreeGrid::GetCell(row, column)) clumps.push_back({row, column, clump});
        return clumps;
    }

    // The camera on the run's centre line, eye high over the ground, looking down the line.
    void PlaceOnRun(const RunsFile::Run& run, size_t point, float eye) {
        const RunsFile::Point& p = run.centre[point];
        // Looks three points on, or at the last point near the run's end. The caller stops before
        // the last point, so the target is never the point the camera stands on.
        const RunsFile::Point& ahead = run.centre[std::min(point + 3, run.centre.size() - 1)];
        const vec3 from = {static_cast<float>(p.x), 0, static_cast<float>(p.z)};
        vec3 camera = {from.x, TerrainMesh::GetHeight(from.x, from.z) + eye, from.z};
        vec3 target = {static_cast<float>(ahead.x), 0, static_cast<float>(ahead.z)};
        // The target is half as high over its ground as the camera is over its own, which tips the
        // view a little below the slope's line.
        target.y = TerrainMesh::GetHeight(target.x, target.z) + eye * 0.5f;
        vec3 forward = target - camera;
        if (vec3::Magnitude(forward) < 1) forward = {1, 0, 0};
        vec3::Normalize(forward);
        // Takes out of the world's up the part along forward, which leaves a vector square to it.
        // Forward (0.8, -0.6, 0) gives (0.48, 0.64, 0), normalized to (0.6, 0.8, 0).
        vec3 up = YAxis - forward * forward.y;
        vec3::Normalize(up);
        PlaceCamera(camera, forward, up);
    }

    std::vector<RunsFile::Run> runs;
};

// A location as the file holds it (x and z offset by the world's half size) and gives it back.
vec3 FileRoundTrip(const vec3& p) {
    // Adding the half size and taking it off again can lose the lowest bits of a float. A tree at
    // a cell's border might then be read into the neighbouring cell, so expected cells are worked
    // out from this rounded location.
    const float x = p.x + Model::WorldHalfSize, z = p.z + Model::WorldHalfSize;
    return {x - Model::WorldHalfSize, p.y, z - Model::WorldHalfSize};
}

// The radius an object is filed by: the larger of its visual's and its solid's, where a missing
// one counts as 0.
float Radius(const MObject& object) {
    return std::max(object.visual != nullptr ? object.visual->radius : 0.0f, object.solid != nullptr ? object.solid->radius : 0.0f);
}

// Runs the generator's placement again on the loaded terrain, sorts its records into clumped trees
// and objects that stand alone, and compares both with what the load put into the grid and the
// store.
TEST_F(BrenvaleTrees, TheLoadMakesTheClumpsAndStaticsTheGeneratorWroteOffTheCorridorsAndAxes) {
    // What the generator wrote, placed again over the same ground.
    const BrenvaleObjects::Objects written = BrenvaleObjects::Place(runs, BrenvaleCoverage::Make(runs));
    // Without these minimums two empty sets would compare equal and the test would pass on a
    // mountain without objects.
    ASSERT_GT(written.trees.size(), 5000u);
    ASSERT_GE(written.statics.size(), 5u);
    using Pair = std::tuple<int, int, const GModel*, const SModel*>;  // cell, image, solid
    // Trees counted per cell, image and solid. The keys hold the pointers of the loaded tables, so
    // equal keys mean the very same models.
    std::map<Pair, int> expected;
    std::vector<BrenvaleObjects::Record> alone = written.statics;
    for (const BrenvaleObjects::Record& tree : written.trees) {
        const GModel* visual = Model::GetGModel(static_cast<int>(tree.visual));
        const vec3 read = FileRoundTrip(tree.location);
        const int row = TreeGrid::CellIndex(read.z), column = TreeGrid::CellIndex(read.x);
        ASSERT_TRUE(row >= 0 && column >= 0) << "every tree inside the grid";
        // Only trees whose visual is an image are clumped. The others join the statics and are
        // checked one by one further down.
        if (dynamic_cast<const GStamp*>(visual) == nullptr) {
            alone.push_back(tree);
            continue;
        }
        ++expected[Pair{row, column, visual, Model::GetSModel(static_cast<int>(tree.solid))}];
    }
    EXPECT_GE(alone.size(), written.statics.size() + 1) << "mesh trees stand by themselves";

    std::map<Pair, int> loaded;
    long trees = 0;
    for (const auto& [row, column, clump] : Clumps()) {
        const vec3& c = clump->GetLocation();
        // Adds up rather than assigns, so what is compared is the number of trees for a cell and
        // pair.
        loaded[Pair{row, column, clump->GetImage(), clump->GetTreeSolid()}] += clump->GetTreeCount();
        trees += clump->GetTreeCount();
        // Level 0 holds the store's large objects. A clump's radius grows with the spread of its
        // trees, so this also checks that a cell's worth of trees stays small enough for the finer
        // levels.
        EXPECT_NE(Model::GetStaticCell(c, Radius(*clump)).level, 0) << "a large clump at " << c.x << ", " << c.z;
        for (const TreeBlock* block = clump->GetFirstBlock(); block != nullptr; block = block->next)
            for (int i = 0; i < block->count; ++i) {
                const vec3& tree = block->locations[i];
                // The 0.01 allows for the rounding of locations in the file. The written locations
                // checked further down are exact and get no such slack.
                ASSERT_GE(BrenvaleObjects::BeyondCorridors(runs, tree.x, tree.z), BrenvaleObjects::CorridorClearance - 0.01f)
                    << "a tree on a corridor at " << tree.x << ", " << tree.z;
            }
    }
    // Comparing the whole maps finds a tree that is missing, added, or in another cell or pair.
    EXPECT_EQ(loaded, expected);
    printf("Brenvale: %zu trees written, %ld in %zu clumps, %zu static objects\n", written.trees.size(), trees,
           Clumps().size(), alone.size());

    for (const BrenvaleObjects::Record& object : alone) {
        const vec3& p = object.location;
        EXPECT_GE(BrenvaleObjects::BeyondCorridors(runs, p.x, p.z), BrenvaleObjects::CorridorClearance) << p.x << ", " << p.z;
        const GModel* visual = Model::GetGModel(static_cast<int>(object.visual));
        const SModel* solid = Model::GetSModel(static_cast<int>(object.solid));
        ASSERT_NE(visual, nullptr);
        ASSERT_NE(solid, nullptr);
        EXPECT_NE(Model::GetStaticCell(p, std::max(visual->radius, solid->radius)).level, 0) << p.x << ", " << p.z;
        Contact contact;
        // The sweep starts 20 units before the object, half a unit over its foot, and ends level
        // with its location, so a solid around that location is met before the sweep's end.
        const vec3 start = p + vec3{-20, 0.5f, 0};
        EXPECT_TRUE(Model::CheckCollision(contact, {start, XAxis, 20}, MDynamic::CollisionSize)) << "stored at " << p.x << ", " << p.z;
    }
}

// Draws the view from every fourth centre point of each run and keeps the highest triangle count
// with its place, so that a failure names where to look.
TEST_F(BrenvaleTrees, AlongEveryRunTheObjectsStayWithinTheirTriangleBudget) {
    int most = 0;
    std::string where;
    for (const RunsFile::Run& run : runs) {
        for (size_t point = 0; point + 1 < run.centre.size(); point += 4) {
            PlaceOnRun(run, point, 2.5f);
            ASSERT_NO_FATAL_FAILURE(DrawFrame());
            if (Model::GetTriangleCount() > most) {
                most = Model::GetTriangleCount();
                where = run.name + " at point " + std::to_string(point);
            }
        }
    }
    printf("most object triangles along the runs: %d (%s)\n", most, where.c_str());
    EXPECT_LT(most, 15000) << where;
    // The lower limit shows that the budget was not kept merely by drawing nothing.
    EXPECT_GT(most, 1000) << "the runs pass trees";
}

TEST_F(BrenvaleTrees, AForestEdgeGoesToTheTestOutput) {
    // From the easy run's edge in the forest, looking across its corridor's edge into the trees.
    const RunsFile::Run& valley = *RunsFile::Find(runs, "Valley Trail");
    // Six sevenths of the way down the list, in whole numbers: of 70 points, number 60. The next
    // point is read as well, which needs a run of at least eight points.
    const size_t point = valley.centre.size() * 6 / 7;
    const RunsFile::Point& p = valley.centre[point];
    const RunsFile::Point& q = valley.centre[point + 1];
    vec3 along = {static_cast<float>(q.x - p.x), 0, static_cast<float>(q.z - p.z)};
    vec3::Normalize(along);
    // A quarter turn in the ground plane: along +x gives -z, which is to the left of a camera
    // looking down +x.
    const vec3 left = {along.z, 0, -along.x};
    // 8 units inside the run's left edge: on a run 40 wide, 12 units from the centre line.
    vec3 camera = vec3{static_cast<float>(p.x), 0, static_cast<float>(p.z)} + left * (static_cast<float>(valley.width) * 0.5f - 8);
    camera.y = TerrainMesh::GetHeight(camera.x, camera.z) + 2.5f;
    // Looks about 41 degrees to the left of the run's direction and slightly upward.
    vec3 forward = left * 0.65f + along * 0.75f + vec3{0, 0.05f, 0};
    vec3::Normalize(forward);
    vec3 up = YAxis - forward * forward.y;
    vec3::Normalize(up);
    PlaceCamera(camera, forward, up);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    SaveScene("trees_forest_edge.ppm");
    long sky = 0;
    float x, y;
    // Counts the pixels within 3 of the sky's colour. The rest must exceed 20480 of the 307200
    // pixels.
    FindColoured(Sky(), 3, &x, &y, &sky);
    EXPECT_GT(640 * 480 - sky, 640 * 480 / 15) << "trees fill a good part of the view";
    EXPECT_GT(Model::GetTriangleCount(), 200);
}

}  // namespace
