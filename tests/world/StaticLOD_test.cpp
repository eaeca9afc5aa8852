// Level-of-detail models: the level drawn at a depth, levels loaded by lower-cased name through
// their extensions' loaders, the radius of the levels, files that name themselves, bad files and
// the writer's round trip.
#include "world/StaticLOD.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/View.h"
#include "world/WorldTestSupport.h"

namespace {

using WorldTest::ErrorOf;
using WorldTest::ScratchFile;
using WorldTest::U32;

// Counts its draws.
class Counted : public GModel {
public:
    // The radius defaults to 0 because the drawing test never compares it; LoadTest passes a
    // different one for each model, so the radius of a loaded file can be traced to a level.
    explicit Counted(float r = 0.0f) { radius = r; }
    void Render(View&, int) override { ++renders; }
    int renders = 0;
};

TEST(StaticLODLevels, TheLastLevelNearerThanTheOriginIsDrawnElseTheLastOne) {
    StaticLOD lod;
    Counted* models[3];
    const float distances[3] = {0, 50, 200};
    for (int i = 0; i < 3; ++i) {
        models[i] = new Counted;
        // The level owns the model; the raw pointer kept in models is only for reading its counter
        // and stays valid as long as lod does.
        lod.levels.push_back({distances[i], std::unique_ptr<GModel>(models[i])});
    }
    struct Case {
        float depth;
        int drawn;
    };
    // The comparison is strict: at depth 50 the level at 50 is not yet nearer, so level 0 is
    // drawn, while 51 gives level 1. At depths 0 and -5 not even the level at 0 is nearer, so the
    // choice falls back to the last level, 2.
    const Case cases[] = {{10, 0}, {50, 0}, {51, 1}, {500, 2}, {-5, 2}, {0, 2}};
    for (const Case& c : cases) {
        for (Counted* model : models) model->renders = 0;
        View view{};
        view.worldToCamera = matrix::Identity();
        // With an identity rotation, the z of the translation is the depth of the model's origin
        // in camera space.
        view.worldToCamera.origin.z = c.depth;
        lod.Render(view, View::InsideAll);
        // Checking the counter of every level also catches a second level drawn along with the
        // right one.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(models[i]->renders, i == c.drawn ? 1 : 0) << "depth " << c.depth << ", level " << i;
    }

    StaticLOD none;
    View view{};
    view.worldToCamera = matrix::Identity();
    none.Render(view, View::InsideAll);  // draws nothing, and does not fail
    EXPECT_EQ(none.ChooseLevel(10), nullptr);
}

std::vector<std::string> loaded;  // names the test loader was given
GModel* LoadTest(const char* name) {
    loaded.push_back(name);
    // The radius grows with the call's number: 3 for the first model since the list was cleared,
    // then 6, then 9.
    return new Counted(static_cast<float>(loaded.size()) * 3);
}

// Level-of-detail files in a temporary working directory, with the loaders of "lod" and "tst".
class LodFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is a global that outlives each test, and its size sets the radii, so every test
        // must start with it empty.
        loaded.clear();
        Model::AddGModelLoader("lod", StaticLOD::Load);
        Model::AddGModelLoader("tst", LoadTest);
    }
    void TearDown() override { Utility::CloseFileLog(); }

    void Write(const char* name, const std::vector<StaticLOD::Entry>& levels) {
        Utility::FilePtr file(fopen(dir.File(name).c_str(), "wb"));
        // A failed ASSERT here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(StaticLOD::Write(file.get(), levels)) << name;
    }

    TestEnvironment::TempDir dir;
    // Declared after dir because it needs its path, and therefore destroyed before it.
    TestEnvironment::ScopedChdir inside{dir.Path()};
};

TEST_F(LodFiles, LevelsLoadByLowerCasedNameAndTheRadiusIsTheLargestOfTheirs) {
    Write("tree.lod", {{0, "Near.TST"}, {60, "far.tst"}, {300, "FARTHEST.tst"}});
    std::unique_ptr<GModel> model(Model::LoadGModel("tree.lod"));
    auto* lod = dynamic_cast<StaticLOD*>(model.get());
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"near.tst", "far.tst", "farthest.tst"}));
    ASSERT_EQ(lod->levels.size(), 3u);
    EXPECT_EQ(lod->levels[1].distance, 60);
    EXPECT_FLOAT_EQ(lod->radius, 9) << "the third level's radius, the largest";
}

TEST_F(LodFiles, AFileThatNamesItselfStopsNamingIt) {
    // The second level's name differs from the file's only in case, so lower-casing leads back to
    // the same file.
    Write("self.lod", {{0, "near.tst"}, {50, "SELF.lod"}});
    Write("ping.lod", {{0, "pong.lod"}});
    Write("pong.lod", {{0, "ping.lod"}});
    Write("deep.lod", {{0, "ping.lod"}});
    const std::string limit = " nests level-of-detail models more than 8 deep.";
    EXPECT_EQ(ErrorOf([] { delete Model::LoadGModel("self.lod"); }), "StaticLOD: 'self.lod'" + limit);
    // The error names the file that goes one too deep: deep.lod is the first, ping.lod takes the
    // even places and pong.lod the odd ones from the third, so the ninth is pong.lod.
    EXPECT_EQ(ErrorOf([] { delete Model::LoadGModel("deep.lod"); }), "StaticLOD: 'pong.lod'" + limit);
    // After the refusals, a sound file at the limit's depth loads.
    const char* names[8] = {"l0.lod", "l1.lod", "l2.lod", "l3.lod", "l4.lod", "l5.lod", "l6.lod", "l7.lod"};
    // Eight files in a chain, l0 to l7, reach the limit exactly. This would fail if the refusals
    // above had left their nesting depth counted.
    for (int i = 0; i < 7; ++i) Write(names[i], {{0, names[i + 1]}});
    Write(names[7], {{0, "leaf.tst"}});
    loaded.clear();
    EXPECT_EQ(ErrorOf([&] { delete Model::LoadGModel(names[0]); }), "");
    EXPECT_EQ(loaded, std::vector<std::string>{"leaf.tst"});
}

TEST_F(LodFiles, BadFilesAreRefused) {
    // The explicit length 4 keeps the zero byte, at which a plain string literal would end.
    const std::string header = std::string("LOD\0", 4) + U32(1);
    // One whole level takes 13 bytes: four for the distance 0, eight for the name and the newline
    // that ends it.
    const std::string level = std::string("\0\0\0\0", 4) + "near.tst\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // The 65 levels come with no bytes after the count, yet the error is about the limit of 64, so
    // that check comes before the one against the file's size. The name cut short keeps 9 of its
    // 13 bytes, "near." without a newline. Zero levels are accepted.
    const Case cases[] = {
        {"another signature", std::string("LOD!", 4) + U32(1) + U32(0), "StaticLOD: Unknown file type; looking for LOD"},
        {"empty", "", "StaticLOD: Unknown file type; looking for LOD"},
        {"version 2", std::string("LOD\0", 4) + U32(2) + U32(0), "StaticLOD: incompatible file version"},
        {"no level count", header, "StaticLOD: 'bad.lod' is cut short."},
        {"more levels than bytes", header + U32(3) + level, "StaticLOD: 'bad.lod' holds 3 levels, more than the rest of the file can."},
        {"too many levels", header + U32(65), "StaticLOD: 'bad.lod' holds 65 levels, more than the 64 the game takes."},
        {"a name cut short", header + U32(1) + level.substr(0, 9), "StaticLOD: 'bad.lod' is cut short."},
        {"a name outside the directory", header + U32(1) + std::string(4, '\0') + "../near.tst\n",
         "Level model name '../near.tst' in 'bad.lod' is not a plain file name."},
        {"a name too long", header + U32(1) + std::string(4, '\0') + std::string(256, 'n') + "\n",
         "Level model name '" + std::string(100, 'n') + "...' in 'bad.lod' is longer than 255 characters."},
        {"an extension without loader", header + U32(1) + std::string(4, '\0') + "near.xyz\n",
         "No loader for GModel of type 'xyz'."},
        {"a level model missing", header + U32(1) + std::string(4, '\0') + "gone.lod\n",
         "Can't open file 'gone.lod' for input."},
        {"zero levels", header + U32(0), ""},
    };
    for (const Case& c : cases) {
        dir.Write("bad.lod", c.bytes);
        // The delete matters for the case that loads, where the model would otherwise leak.
        EXPECT_EQ(ErrorOf([] { delete Model::LoadGModel("bad.lod"); }), c.error) << c.name;
    }
    EXPECT_EQ(ErrorOf([] { delete Model::LoadGModel("missing.lod"); }), "Can't open file 'missing.lod' for input.");
}

TEST(LodFileWriter, WritesWhatTheReaderReadsBackAndRefusesWhatItWouldRefuse) {
    ScratchFile scratch;
    ASSERT_TRUE(StaticLOD::Write(scratch.get(), {{0, "fir.qvm"}, {75.5f, "Fir_Far.psd"}}));
    std::vector<StaticLOD::Entry> back = StaticLOD::Read(scratch.Rewound(), "scratch.lod");
    // The reader must stop right after the last name's newline, with nothing the writer wrote left
    // over.
    EXPECT_EQ(fgetc(scratch.get()), EOF);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].distance, 0);
    EXPECT_EQ(back[0].name, "fir.qvm");
    // 75.5 has an exact binary form, so the round trip can be compared without a tolerance.
    EXPECT_EQ(back[1].distance, 75.5f);
    EXPECT_EQ(back[1].name, "fir_far.psd");

    // A newline inside a name would end it early when read back, and 256 characters is one more
    // than the reader takes.
    const std::string refused[] = {"", "../fir.qvm", "trees/fir.qvm", "fir\n.qvm", std::string(256, 'f')};
    for (const std::string& name : refused) {
        ScratchFile out;
        EXPECT_FALSE(StaticLOD::Write(out.get(), {{0, name}})) << name;
    }
    ScratchFile out;
    // One level more than the 64 that the reader accepts, each with a valid name, so only the
    // count can cause the refusal.
    EXPECT_FALSE(StaticLOD::Write(out.get(), std::vector<StaticLOD::Entry>(65, {0, "fir.qvm"})));
}

}  // namespace
