// The object store and model tables: where objects are filed, which objects a view draws, the
// nearest hit of a search, the loader registries and their errors, the sections read back
// through their writers, model names, and textures that cannot be read.
#include "world/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/GameLoop.h"
#include "core/RenderError.h"
#include "core/View.h"
#include "world/Dynamic.h"
#include "world/WorldTestSupport.h"

namespace {

using WorldTest::ErrorOf;
using WorldTest::Marker;
using WorldTest::RoundVisual;
using WorldTest::ScratchFile;
using WorldTest::Store;
using WorldTest::U32;

// The cell figures below follow from this: level 11 has 2048 cells to a side, each 32 units wide,
// so the world spans 65536 units and W is 32768. Each level up doubles the cell's width, until
// level 0 is one cell holding the whole world.
constexpr float W = Model::WorldHalfSize;

TEST(ModelCells, ObjectsAreFiledInTheDeepestCellThatHoldsTheirExtent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        vec3 location;
        float radius;
        Model::Cell cell;
    };
    // An extent is location ± radius, and it goes up a level whenever it crosses a cell edge. At
    // W-relative x = 96 with radius 1 it spans 95 to 97, across the edge at 96 between two 32-unit
    // cells. At level 10 the cells are 64 wide, so it lies in 64 to 128, cell 1, while z from 39
    // to 41 stays in cell 0. The last three cases fix the clamping: a location on or past the far
    // edge goes to cell 2047, one before the near edge to 0, and not a number to 0.
    const Case cases[] = {
        {"radius 0, 40 in from the corner", {-W + 40, 0, -W + 40}, 0, {11, 1, 1}},
        {"within one 32-unit cell", {-W + 48, 0, -W + 48}, 15, {11, 1, 1}},
        {"across a level-11 cell edge", {-W + 96, 0, -W + 40}, 1, {10, 1, 0}},
        {"across a level-10 cell edge", {-W + 64, 0, -W + 40}, 1, {9, 0, 0}},
        {"across x = 0", {-1, 0, 5000}, 2, {0, 0, 0}},
        {"across z = 0", {5000, 0, 0.5f}, 1, {0, 0, 0}},
        {"within a quadrant", {16000, 0, 16000}, 8000, {1, 1, 1}},
        {"on the far edge", {W, 0, W}, 0, {11, 2047, 2047}},
        {"off the terrain", {50000, 0, -90000}, 0, {11, 2047, 0}},
        {"not a number", {nan, 0, nan}, 0, {11, 0, 0}},
    };
    for (const Case& c : cases) {
        Model::Cell cell = Model::GetStaticCell(c.location, c.radius);
        EXPECT_EQ(cell.level, c.cell.level) << c.name;
        EXPECT_EQ(cell.x, c.cell.x) << c.name;
        EXPECT_EQ(cell.z, c.cell.z) << c.name;
    }
}

// --- Searching ---------------------------------------------------------------------------------

using ModelSearch = Store;

// The quadrants are visited in a fixed order, not by distance along the ray, so the search may not
// stop at its first hit. The westward case would return the west box, 297 away, if it did.
TEST_F(ModelSearch, TheNearestHitWinsWhicheverQuadrantIsVisitedFirst) {
    SBox box({4, 4, 4});
    auto* west = new Marker({-100, 0, -100}, &box);  // quadrant 0, visited first
    auto* east = new Marker({100, 0, -100}, &box);   // quadrant 1
    Model::AddStaticObject(west);
    Model::AddStaticObject(east);
    struct Case {
        const char* name;
        vec3 start, delta;
        float tEnter;
    };
    // Each ray starts 100 from the nearer marker. The box reaches 2 towards it and the moving
    // shape adds 1, so entry comes at 100 - 2 - 1 = 97.
    const Case cases[] = {
        {"eastward, the first visited is nearer", {-200, 0, -100}, XAxis, 97},
        {"westward, the second visited is nearer", {200, 0, -100}, -XAxis, 97},
    };
    for (const Case& c : cases) {
        Contact contact;
        ASSERT_TRUE(Model::CheckCollision(contact, {c.start, c.delta, 1000}, MDynamic::CollisionSize)) << c.name;
        EXPECT_FLOAT_EQ(contact.tEnter, c.tEnter) << c.name;
    }
    Contact contact;
    // The limit of 90 falls short of the nearer entry at 97, so neither box may be reported.
    EXPECT_FALSE(Model::CheckCollision(contact, {{-200, 0, -100}, XAxis, 90}, MDynamic::CollisionSize))
        << "both beyond the limit";
    EXPECT_FALSE(Model::CheckCollision(contact, {{-200, 10, -100}, XAxis, 1000}, MDynamic::CollisionSize))
        << "above every node's y range";
}

TEST_F(ModelSearch, ALaterHitAtAnEqualEntryReplacesTheEarlierOne) {
    SBox narrow({2, 2, 2});  // x -1..1 about its object
    SBox wide({3, 2, 2});    // x -1.5..1.5
    // Both faces at x = -1; the store lists the one added last first, so the narrow one is
    // tested last.
    Model::AddStaticObject(new Marker({0, 0, 5000}, &narrow));
    // The face is at 0.5 - 1.5 = -1, level with the narrow box's, so both are entered at 9. The
    // wide one ends at x = 2, so an exit of 12 would show that the first hit had been kept. Both
    // objects straddle x = 0 and so share the level 0 cell, where the list order decides which is
    // tested last.
    Model::AddStaticObject(new Marker({0.5f, 0, 5000}, &wide));
    Contact contact;
    // A shape without size keeps entry and exit exactly on the box faces, which the equal entries
    // depend on.
    const float point[2] = {0, 0};
    ASSERT_TRUE(Model::CheckCollision(contact, {{-10, 0, 5000}, XAxis, 100}, point));
    EXPECT_FLOAT_EQ(contact.tEnter, 9);
    EXPECT_FLOAT_EQ(contact.tExit, 11) << "the narrow box's exit";
}

TEST_F(ModelSearch, ASolidIsFoundBeyondTheCellItsLocationLiesIn) {
    // Its location lies in one 32-unit cell, its solid reaches 50 beyond it.
    ScratchFile scratch;
    ASSERT_TRUE(Model::WriteSModelCount(scratch.get(), 1));
    ASSERT_TRUE(SBox::Write(scratch.get(), {100, 10, 100}));
    Model::LoadSModels(scratch.Rewound(), "scratch.qvt");
    // The location is in the cell from 0 to 32, but the solid covers -34 to 66 in x and z. The ray
    // at z = 60 therefore hits the solid without passing through that cell. Solid indices start at
    // 1, so 1 is the box just loaded.
    Model::AddStaticObject(new Marker({16, 0, 16}, Model::GetSModel(1)));
    Contact contact;
    ASSERT_TRUE(Model::CheckCollision(contact, {{-100, 4, 60}, XAxis, 200}, MDynamic::CollisionSize));
    EXPECT_FLOAT_EQ(contact.tEnter, 100 - 34 - 1);
    EXPECT_EQ(contact.normal.x, -1);
}

TEST_F(ModelSearch, LargeObjectsAreFoundAndObjectsWithoutSolidPassedOver) {
    SBox box({10, 10, 10});
    Model::AddStaticObject(new Marker({0, 0, 3000}, &box));  // across x = 0
    // This one lies on the ray at x = -20, ahead of the box's face at -5. It has a visual but no
    // solid, so the search must go past it and still report the box.
    Model::AddStaticObject(new Marker({-20, 0, 3000}, nullptr, new RoundVisual(0)));
    Contact contact;
    ASSERT_TRUE(Model::CheckCollision(contact, {{-50, 0, 3000}, XAxis, 100}, MDynamic::CollisionSize));
    EXPECT_FLOAT_EQ(contact.tEnter, 50 - 5 - 1);
}

// --- Drawing -----------------------------------------------------------------------------------

class ModelDrawing : public Store {
protected:
    // A camera at eye looking along +x, 97 degrees wide, on a 640 x 480 screen.
    View ViewFrom(const vec3& eye) {
        View view;
        // Each view built here gets a number of its own. The triangle count test depends on two
        // views differing even when their cameras are the same.
        view.viewCounter = ++viewCounter;
        View::SetCamera(view, XAxis, YAxis, eye);
        View::SetFrustum(view, 97, 640, 480, 640, 480);
        return view;
    }
    // The store owns the marker and deletes it on Clear, so the returned pointer serves to read
    // its render count only until then.
    Marker* Static(const vec3& location) {
        auto* marker = new Marker(location, nullptr, &visual);
        Model::AddStaticObject(marker);
        return marker;
    }
    RoundVisual visual{1};
    int viewCounter = 100;
};

TEST_F(ModelDrawing, StaticObjectsWithinTheDrawDistanceAndTheViewAreDrawn) {
    const vec3 eye = {1000, 0, 1000};
    struct Case {
        const char* name;
        vec3 location;
        bool drawn;
    };
    // The objects behind and aside are both within the draw distance, so only the view can reject
    // them. The one aside is 100 ahead and 400 across, about 76 degrees off the axis, where the
    // view ends at 48.5. The pair at 549 and 551 brackets the distance limit.
    const Case cases[] = {
        {"ahead, 300 away", {1300, 0, 1000}, true},
        {"ahead, 549 away", {1549, 0, 1000}, true},
        {"ahead, 551 away", {1551, 0, 1000}, false},
        {"behind", {700, 0, 1000}, false},
        {"far aside", {1100, 0, 1400}, false},
        {"large, 300 away", {0, 0, 1000}, false},  // across x = 0, 1000 away from this eye
    };
    std::vector<Marker*> markers;
    for (const Case& c : cases) markers.push_back(Static(c.location));
    View view = ViewFrom(eye);
    Model::RenderObjects(view);
    // Markers were added in the order of the cases, so the index joins the two. A count of exactly
    // 1 also rules out an object being drawn twice in one view.
    for (size_t i = 0; i < markers.size(); ++i) EXPECT_EQ(markers[i]->renders, cases[i].drawn ? 1 : 0) << cases[i].name;
}

TEST_F(ModelDrawing, LargeObjectsAreDrawnOnlyWithinTheDrawDistance) {
    Marker* near = Static({0, 0, 100});  // across x = 0
    Marker* far = Static({800, 0, 0});   // across z = 0
    // Both must be filed at level 0 for this test to cover large objects. With radius 1 they reach
    // across an axis of the world, which no deeper cell does.
    ASSERT_EQ(Model::GetStaticCell(near->GetLocation(), 1).level, 0);
    ASSERT_EQ(Model::GetStaticCell(far->GetLocation(), 1).level, 0);
    View view = ViewFrom({-300, 0, 100});
    Model::RenderObjects(view);
    EXPECT_EQ(near->renders, 1);
    EXPECT_EQ(far->renders, 0) << "1100 away, though in the view";
}

TEST_F(ModelDrawing, MovingObjectsOfEveryPlayerAreDrawnAtAnyDistanceInTheView) {
    SetPlayerCount(2);
    // A moving object is filed under the player current when it is added, so these two belong to
    // player 1 and the one behind to player 0. A single RenderObjects call has to go through both
    // lists.
    SetCurrentPlayer(1);
    auto* distant = new Marker({9000, 0, 1000}, nullptr, &visual);
    // It stands exactly where the drawn one does, so the missing visual is the only reason for it
    // to be skipped.
    auto* unseen = new Marker({9000, 0, 1000});  // no visual
    Model::AddDynamicObject(distant);
    Model::AddDynamicObject(unseen);
    SetCurrentPlayer(0);
    auto* behind = new Marker({0, 0, 1000}, nullptr, &visual);
    Model::AddDynamicObject(behind);
    View view = ViewFrom({1000, 0, 1000});
    Model::RenderObjects(view);
    // The player count is global and would carry over into later tests, so it is put back before
    // the checks.
    SetPlayerCount(1);
    EXPECT_EQ(distant->renders, 1);
    EXPECT_EQ(distant->lastClipFlags, View::InsideAll);
    EXPECT_EQ(unseen->renders, 0);
    EXPECT_EQ(behind->renders, 0);
}

TEST_F(ModelDrawing, TheTriangleCountRestartsWithEachView) {
    View view = ViewFrom({0, 0, 0});
    Model::RenderObjects(view);
    Model::AddTriangles(5);
    // The same view drawn again must go on counting, so 5 and 2 add up to 7. Only a different view
    // sets the total back to 0.
    Model::RenderObjects(view);  // the second pass of the same view
    Model::AddTriangles(2);
    EXPECT_EQ(Model::GetTriangleCount(), 7);
    View next = ViewFrom({0, 0, 0});
    Model::RenderObjects(next);
    EXPECT_EQ(Model::GetTriangleCount(), 0);
}

// --- Updating ----------------------------------------------------------------------------------

class Counter : public Marker {
public:
    Counter() : Marker(ZeroVector) {}
    void Update(const InputSample& sample) override {
        player = GetCurrentPlayer();
        step = sample.step;
    }
    // Players count from 0, so -1 still standing after an update means that Update was never
    // called.
    int player = -1;
    int step = 0;
};

// Four players get an object each while the count is 3, so the fourth shows that the update stops
// at the player count. Each counter notes the current player during its own Update, which shows
// that the store switches players before it calls their objects.
TEST_F(ModelDrawing, EachPlayersMovingObjectsUpdateWithThatPlayerCurrent) {
    SetPlayerCount(3);
    Counter* counters[4];
    for (int p = 0; p < 4; ++p) {
        SetCurrentPlayer(p);
        counters[p] = new Counter;
        Model::AddDynamicObject(counters[p]);
    }
    auto* still = new Counter;
    Model::AddStaticObject(still);
    InputSample sample{};
    sample.step = 17;
    Model::UpdateObjects(sample);
    SetPlayerCount(1);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(counters[p]->player, p);
        EXPECT_EQ(counters[p]->step, 17);
    }
    EXPECT_EQ(counters[3]->player, -1) << "beyond the player count";
    EXPECT_EQ(still->player, -1) << "static objects are not updated";
}

// Clear deletes the store's objects, so a camera object left set would be a dangling pointer.
TEST_F(ModelDrawing, ClearForgetsACameraObjectOfTheStore) {
    auto* camera = new Marker(ZeroVector);
    Model::AddDynamicObject(camera);
    GameLoop::SetCameraObject(camera);
    Model::Clear();
    EXPECT_EQ(GameLoop::GetCameraObject(), nullptr);
}

// --- Registries and sections -------------------------------------------------------------------

using ModelSections = Store;

GModel* NamedVisual(const char* name);
// The loader is handed nothing but a name, so it reports through this file-level list. Tests clear
// it before they rely on its contents.
std::vector<std::string> loadedNames;
GModel* NamedVisual(const char* name) {
    loadedNames.push_back(name);
    return new RoundVisual(2);
}

std::vector<vec3> placedLocations;
// The reads must follow the order of the writers, placement and then heading, and the type id has
// already been consumed by Model::Load. The object goes into the store last because it is filed by
// the location and radius that the placement gives it.
void LoadOrientedStatic(FILE* file, const char*) {
    auto* object = new Marker(ZeroVector);
    object->LoadPlacement(file);
    object->LoadHeading(file);
    placedLocations.push_back(object->GetLocation());
    Model::AddStaticObject(object);
}

TEST_F(ModelSections, ModelsAndObjectsReadBackThroughTheirWriters) {
    loadedNames.clear();
    placedLocations.clear();
    Model::AddGModelLoader("tst", NamedVisual);
    Model::AddObjectLoader(ObjectType::OrientedStatic, LoadOrientedStatic);
    ScratchFile scratch;
    FILE* out = scratch.get();
    // The sections must be written in the order they are loaded: visual models, solid models,
    // objects. Objects refer to models by index, so both tables have to be there before the
    // objects are read.
    ASSERT_TRUE(Model::WriteGModels(out, {"pine.tst", "Rock.TST"}));
    ASSERT_TRUE(Model::WriteSModelCount(out, 2));
    ASSERT_TRUE(SCylinder::Write(out, 0.5f, 4));
    ASSERT_TRUE(SBox::Write(out, {2, 4, 6}));
    ASSERT_TRUE(Model::WriteObjectCount(out, 2));
    for (const vec3& location : {vec3{-1000, 20, 500}, vec3{3000, 40, -7000}}) {
        ASSERT_TRUE(Model::WriteObjectType(out, ObjectType::OrientedStatic));
        ASSERT_TRUE(MObject::WritePlacement(out, location, 2, 1));
        ASSERT_TRUE(MOriented::WriteHeading(out, 45));
    }
    FILE* file = scratch.Rewound();
    Model::LoadGModels(file, "scratch.qvt");
    Model::LoadSModels(file, "scratch.qvt");
    Model::Load(file, "scratch.qvt");
    // Nothing may be left over: each reader has to take exactly the bytes its writer put out, or
    // the next section would start in the wrong place.
    EXPECT_EQ(fgetc(file), EOF);

    EXPECT_EQ(loadedNames, (std::vector<std::string>{"pine.tst", "rock.tst"}));
    // Index 0 stands for no model and the table starts at 1. Two names were written, so 3 is
    // already outside.
    EXPECT_EQ(Model::GetGModel(0), nullptr);
    EXPECT_NE(Model::GetGModel(2), nullptr);
    EXPECT_EQ(Model::GetGModel(3), nullptr);
    EXPECT_EQ(Model::GetGModel(-1), nullptr);
    auto* cylinder = dynamic_cast<SCylinder*>(Model::GetSModel(1));
    auto* box = dynamic_cast<SBox*>(Model::GetSModel(2));
    ASSERT_NE(cylinder, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(cylinder->cylinderRadius, 0.5f);
    EXPECT_EQ(cylinder->height, 4);
    EXPECT_EQ(box->max.z, 3);
    ASSERT_EQ(placedLocations.size(), 2u);
    EXPECT_EQ(placedLocations[1].z, -7000);
    // Both were filed by their solid's radius: the search finds the first one's cylinder.
    Contact contact;
    // The cylinder's axis is 10 from the start, its radius is 0.5 and the moving shape adds 1,
    // which leaves 8.5. Being round, it gives the same entry whatever the heading of 45.
    ASSERT_TRUE(Model::CheckCollision(contact, {{-1010, 20, 500}, XAxis, 20}, MDynamic::CollisionSize));
    EXPECT_FLOAT_EQ(contact.tEnter, 10 - 1.5f);
}

TEST_F(ModelSections, ModelNamesAreReadWholeOrRefused) {
    loadedNames.clear();
    Model::AddGModelLoader("tst", NamedVisual);
    const std::string longest = std::string(75, 'n') + ".tst";  // 79 characters
    struct Case {
        const char* name;
        std::string line;  // the name's line as the file holds it
        std::string loaded;
        std::string error;
    };
    // The limit is 79 characters. With one more in front the name has 80, and the error quotes its
    // first 79 followed by dots. A slash of either kind makes a name more than a plain file name.
    const Case cases[] = {
        {"the longest that fits", longest, longest, ""},
        {"ended by CR LF", "pine.tst\r", "pine.tst", ""},
        {"one character more", "n" + longest, "", "Model name '" + ("n" + longest).substr(0, 79) + "...' in 'm.qvt' is longer than 79 characters."},
        {"leading outside", "../pine.tst", "", "Model name '../pine.tst' in 'm.qvt' is not a plain file name."},
        {"from the root", "/pine.tst", "", "Model name '/pine.tst' in 'm.qvt' is not a plain file name."},
        {"in a folder", "trees\\pine.tst", "", "Model name 'trees\\pine.tst' in 'm.qvt' is not a plain file name."},
    };
    for (const Case& c : cases) {
        loadedNames.clear();
        // The table of one model, then a solid table of one box, which must still read right.
        std::string bytes = U32(1) + "comment\r\n" + c.line + "\n\n" + U32(1) + "\n\n" + std::string(1, '\0');
        // The length of 4 is needed because the literal begins with zero bytes, where a string
        // built without it would end. Three sizes of 2 make a box reaching 1 from its centre in x,
        // the value checked below.
        for (int i = 0; i < 3; ++i) bytes += std::string("\0\0\0\x40", 4);  // 2.0f
        ScratchFile scratch;
        FILE* file = scratch.WithBytes(bytes);
        std::string error = ErrorOf([&] {
            Model::LoadGModels(file, "m.qvt");
            Model::LoadSModels(file, "m.qvt");
        });
        EXPECT_EQ(error, c.error) << c.name;
        if (!c.error.empty()) continue;
        EXPECT_EQ(loadedNames, std::vector<std::string>{c.loaded}) << c.name;
        auto* box = dynamic_cast<SBox*>(Model::GetSModel(1));
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->max.x, 1.0f) << c.name;
        // The loader added before the loop outlives this call: the second case still loads its
        // name through it.
        Model::Clear();
    }
}

// It reads nothing, so a record of its type consists of the id alone and a section of such records
// ends cleanly.
void LoadNothing(FILE*, const char*) {}

TEST_F(ModelSections, RegistriesAndSectionsReportWhatIsWrong) {
    Model::AddObjectLoader(ObjectType::Tree, LoadNothing);
    Model::AddObjectLoader(ObjectType::OrientedStatic, LoadOrientedStatic);
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string error;
    };
    ScratchFile scratch;
    auto objects = [&](const std::string& bytes) {
        // The bytes are captured by value because the closure outlives the parameter, and the
        // scratch file by reference because it outlives the cases. The file is filled only when
        // the case runs, so the cases can share it.
        return [&scratch, bytes] { Model::Load(scratch.WithBytes(bytes), "m.qvt"); };
    };
    auto solids = [&](const std::string& bytes) {
        return [&scratch, bytes] { Model::LoadSModels(scratch.WithBytes(bytes), "m.qvt"); };
    };
    auto visuals = [&](const std::string& bytes) {
        return [&scratch, bytes] { Model::LoadGModels(scratch.WithBytes(bytes), "m.qvt"); };
    };
    // The second loader case relies on the Tree loader added above, whose id is 1. Three records
    // need at least 12 bytes for their ids, but only 8 follow the count, so that section is
    // refused by its count before any record is read.
    const Case cases[] = {
        {"an object loader for id 20", [] { Model::AddObjectLoader(20, LoadNothing); },
         "Model::AddObjectLoader(): type id 20 is illegal."},
        {"a second loader for an id", [] { Model::AddObjectLoader(ObjectType::Tree, LoadNothing); },
         "Model::AddObjectLoader(): type id 1 already has a loader defined."},
        {"a record of type 5", objects(U32(1) + U32(5)), "Model::Load(): type id 5 lacks a loader function."},
        {"a record of type 20", objects(U32(1) + U32(20)), "Model::Load(): Can't load illegal type id 20."},
        {"a record of type 1", objects(U32(1) + U32(1)), ""},
        {"a record cut short", objects(U32(1) + U32(ObjectType::OrientedStatic) + "xyzw"),
         "'m.qvt' ends inside its object records."},
        {"more records than bytes", objects(U32(3) + U32(1) + U32(1)),
         "'m.qvt' holds 3 object records, more than the rest of the file can."},
        {"no objects section", objects(""), "'m.qvt' ends before its object records."},
        {"a solid of type 7", solids(U32(1) + "\n\n\x07"), "No loader for SModel of type 7."},
        {"a solid cut short", solids(U32(1) + "\n\n" + std::string(1, '\0') + "ab"),
         "'m.qvt' ends inside its solid models."},
        {"too many solids", solids(U32(Model::MaxModels + 1)),
         "'m.qvt' holds 65537 solid models, more than the 65536 the game takes."},
        {"a visual model without loader", visuals(U32(1) + "\nrock.xyz\n\n"), "No loader for GModel of type 'xyz'."},
        {"a visual model table cut short", visuals(U32(1) + "\npine.tst"), "'m.qvt' ends inside its visual models."},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.run), c.error) << c.name;
    // Called directly, a name with a slash gets as far as the loader lookup instead of being
    // refused as not plain. Without a dot its type is empty.
    EXPECT_EQ(ErrorOf([] { Model::LoadGModel("figure/head"); }), "No loader for GModel of type ''.");
}

TEST_F(ModelSections, OpenEmptiesTheObjectLoaderTable) {
    Model::AddObjectLoader(ObjectType::Tree, LoadNothing);
    Model::Open();
    // Without the Open before it, this second loader for the same id would fail as already
    // defined.
    EXPECT_EQ(ErrorOf([] { Model::AddObjectLoader(ObjectType::Tree, LoadNothing); }), "");
}

TEST_F(ModelSections, AMissingTextureFailsWithItsName) {
    TestEnvironment::TempDir dir;
    TestEnvironment::ScopedChdir inside(dir.Path());
    try {
        Model::GetTexture("Bark.PSD", false, true, true);
        ADD_FAILURE() << "no error for a missing texture";
    } catch (const Render::NewTextureError& error) {
        // The request was for "Bark.PSD", so finding "bark.psd" shows that the error carries the
        // lower-cased name.
        EXPECT_NE(std::string(error.Message()).find("bark.psd"), std::string::npos) << error.Message();
    }
    // A texture that failed to load must not have been counted.
    EXPECT_EQ(Model::GetTexelCount(), 0);
    Utility::CloseFileLog();
}

}  // namespace
