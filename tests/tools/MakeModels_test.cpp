// The props and the boarder's figure as the build wrote them, read back through the game's
// readers: every file the generator writes is declared to the build and there; the meshes and
// level-of-detail files read, and every texture, image and level they name is there and loads;
// the tree images are cut-outs of the sizes a mountain needs, standing on their bottom row; the
// figure's parts hang from their joints, sized as its bones, on a board of its length and width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/Utility.h"
#include "support/TestEnvironment.h"
#include "tools/lib/FigureMesh.h"
#include "tools/lib/Props.h"
#include "world/MeshFile.h"
#include "world/StaticLOD.h"
#include "world/StickMan.h"

namespace {

// Judges the generated models by loading them as the game does, not by comparing bytes. Each
// fixture test takes a list of names from the generator, from the figure's part table or from its
// own cases, and opens meshes and level files by full path with Open. The images these name go
// through Load, which works only while the data prefix set in SetUp is in place. Shapes are then
// judged by the extents of their vertices, and tree images by their alpha. No test uses another's
// results, but all need the data to be built beforehand.
std::string DataDirectory() { return TestEnvironment::BuildDir() + "/data"; }

// Reads the built data through the game's prefix, so the file log lands in a scratch directory.
class BuiltProps : public ::testing::Test {
protected:
    // The fixture's members are constructed before this runs, so the working directory is already
    // the scratch one. Closing the log first keeps one opened earlier, in another directory, from
    // being written on.
    void SetUp() override {
        Utility::CloseFileLog();
        Utility::SetDataPrefix(DataDirectory().c_str());
    }
    // This runs before the members are destroyed, so the log is closed while its directory still
    // exists.
    void TearDown() override {
        Utility::SetDataPrefix("");
        Utility::CloseFileLog();
    }

    // The float width and height are the world size that LoadPSD reports, while the pixel counts
    // are in the bitmap. A null bitmap means the load failed.
    struct Image {
        std::unique_ptr<bitmap32> bitmap;
        float width = 0, height = 0;
    };
    static Image Load(const std::string& name) {
        Image image;
        image.bitmap.reset(LoadPSD(name.c_str(), &image.width, &image.height));
        return image;
    }
    // Unlike Load, this builds the full path itself and does not use the prefix. A missing file
    // gives a null pointer, which callers must check before reading.
    static Utility::FilePtr Open(const std::string& name) { return Utility::FilePtr(fopen((DataDirectory() + "/" + name).c_str(), "rb")); }

    // The order of these two matters: the second needs the first's path when it is built, and as
    // destruction runs in reverse, the working directory is restored before the scratch directory
    // goes.
    TestEnvironment::TempDir scratch;
    TestEnvironment::ScopedChdir inside{scratch.Path()};
};

// The size check comes first because the subtraction would wrap for a name shorter than the
// ending. For "fir_far.psd" and ".psd" the comparison starts at 11 - 4 = 7.
bool EndsWith(const std::string& name, const std::string& end) {
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// The names listed in the props' rule file between "set(<variable>" and ")".
std::vector<std::string> DeclaredFiles(const std::string& variable = "KESTRUNE_PROP_FILES") {
    // The rule file is read from the source tree, so this sees the list as written there and not
    // what the build made of it.
    std::ifstream rules(std::string(KESTRUNE_SOURCE_DIR) + "/tools/make_models.cmake");
    std::stringstream text;
    text << rules.rdbuf();
    const std::string all = text.str();
    const std::string start = "set(" + variable;
    // The first closing bracket after the start ends the list, so no name or remark inside it may
    // contain one.
    const size_t from = all.find(start), to = all.find(')', from);
    std::stringstream list(all.substr(from + start.size(), to - from - start.size()));
    std::vector<std::string> names;
    // Extraction splits on any white space, so names may share a line or have one each, but none
    // may contain a space.
    for (std::string name; list >> name;) names.push_back(name);
    return names;
}

TEST_F(BuiltProps, EveryFileTheGeneratorWritesIsDeclaredAndThere) {
    std::vector<std::string> written = Props::Files(), declared = DeclaredFiles();
    // Sorting makes the order in the rule file irrelevant. A name listed twice on one side only
    // still fails, as the vectors then differ.
    std::sort(written.begin(), written.end());
    std::sort(declared.begin(), declared.end());
    EXPECT_EQ(declared, written) << "tools/make_models.cmake must declare exactly what make_models writes";
    for (const std::string& name : written) EXPECT_TRUE(Open(name) != nullptr) << name;
    for (const std::string& model : Props::TableModels())
        EXPECT_TRUE(std::find(written.begin(), written.end(), model) != written.end()) << model;
}

TEST_F(BuiltProps, MeshesReadAndTheirTexturesLoad) {
    // Counted so that the test cannot pass by finding no meshes to check.
    int meshes = 0;
    for (const std::string& name : Props::Files()) {
        if (!EndsWith(name, ".qvm")) continue;
        ++meshes;
        Utility::FilePtr file = Open(name);
        ASSERT_TRUE(file != nullptr) << name;
        MeshFile::Mesh mesh;
        ASSERT_NO_THROW(mesh = MeshFile::Read(file.get(), name.c_str())) << name;
        // Reading stops after the last part the file declares, so anything but the end of the file
        // here means the writer and the reader disagree about the format.
        EXPECT_EQ(fgetc(file.get()), EOF) << name << " has bytes after its last part";
        ASSERT_FALSE(mesh.parts.empty()) << name;
        // The top starts at ground level, so a mesh wholly below ground leaves it at 0 and fails
        // the check. The radius is measured from the mesh's origin, not from its middle.
        float top = 0, radius = 0;
        for (const MeshFile::Part& part : mesh.parts) {
            for (const MeshFile::Face& face : part.faces) EXPECT_TRUE(face.textured) << name;
            for (const vec3& v : part.vertices) top = std::max(top, v.y), radius = std::max(radius, vec3::Magnitude(v));
            const std::string* texture = MeshFile::FirstTexture(part);
            ASSERT_NE(texture, nullptr) << name;
            Image image = Load(*texture);
            ASSERT_TRUE(image.bitmap) << name << " names " << *texture;
            EXPECT_LE(image.bitmap->width, 256) << *texture;
            EXPECT_LE(image.bitmap->height, 256) << *texture;
            // Clearing the lowest set bit leaves zero only for a single bit: 256 & 255 is 0, but
            // 192 & 191 is 128.
            EXPECT_EQ(image.bitmap->height & (image.bitmap->height - 1), 0) << *texture << ": a power of two high";
        }
        EXPECT_GT(top, 1.0f) << name << " stands above the ground";
        EXPECT_LT(radius, 20.0f) << name;
    }
    EXPECT_GE(meshes, 5) << "a mesh tree, three rocks and a hut";
}

TEST_F(BuiltProps, LevelOfDetailTreesShowAMeshNearAndItsImageFar) {
    int lods = 0;
    for (const std::string& name : Props::Files()) {
        if (!EndsWith(name, ".lod")) continue;
        ++lods;
        Utility::FilePtr file = Open(name);
        ASSERT_TRUE(file != nullptr) << name;
        std::vector<StaticLOD::Entry> levels;
        ASSERT_NO_THROW(levels = StaticLOD::Read(file.get(), name.c_str())) << name;
        ASSERT_EQ(levels.size(), 2u) << name;
        // The nearest level must begin at distance zero, or a tree close to the viewer would have
        // no level to show.
        EXPECT_EQ(levels[0].distance, 0.0f);
        EXPECT_GT(levels[1].distance, 30.0f);
        ASSERT_TRUE(EndsWith(levels[0].name, ".qvm")) << levels[0].name;
        ASSERT_TRUE(EndsWith(levels[1].name, ".psd")) << levels[1].name;
        Utility::FilePtr near = Open(levels[0].name);
        ASSERT_TRUE(near != nullptr) << levels[0].name;
        float top = 0;
        // The loop binds to a data member of the returned mesh, which keeps the whole temporary
        // alive until the loop ends.
        for (const MeshFile::Part& part : MeshFile::Read(near.get(), levels[0].name.c_str()).parts)
            for (const vec3& v : part.vertices) top = std::max(top, v.y);
        Image far = Load(levels[1].name);
        ASSERT_TRUE(far.bitmap) << levels[1].name;
        // A larger difference would make the tree change size where the levels switch. For a mesh
        // 14 high, the image may be 13.3 to 14.7.
        EXPECT_NEAR(far.height, top, top * 0.05f) << "the image stands as tall as the mesh";
    }
    EXPECT_GE(lods, 1);
}

// The share of the image's pixels in rows from..to (fractions from the top) that alpha testing keeps.
float Opaque(const bitmap32& image, float from, float to, int columnFrom = 0, int columnTo = -1) {
    if (columnTo < 0) columnTo = image.width;
    int kept = 0, all = 0;
    // Row 0 is the top, and both bounds are cut to whole rows: 0.97 to 1 of an image 256 high
    // covers rows 248 to 255.
    for (int y = static_cast<int>(from * image.height); y < static_cast<int>(to * image.height); ++y) {
        // Alpha is the low byte of a pixel, and one counts as kept from 128, half of full alpha,
        // upwards.
        for (int x = columnFrom; x < columnTo; ++x, ++all) kept += (image.pixels[y * image.width + x] & 0xFF) >= 128;
    }
    // An empty range gives 0 instead of a division by zero.
    return all > 0 ? static_cast<float>(kept) / static_cast<float>(all) : 0.0f;
}

TEST_F(BuiltProps, TreeImagesAreCutOutsOfTheirWorldSize) {
    struct Case {
        const char* name;
        float lowest, highest;  // world height
    };
    const Case cases[] = {
        {"fir_large.psd", 12, 18}, {"fir_medium.psd", 8, 12}, {"fir_small.psd", 4, 7},
        {"pine_large.psd", 12, 18}, {"pine_small.psd", 5, 9}, {"fir_far.psd", 12, 16},
    };
    for (const Case& c : cases) {
        Image image = Load(c.name);
        ASSERT_TRUE(image.bitmap) << c.name;
        EXPECT_GE(image.height, c.lowest) << c.name;
        EXPECT_LE(image.height, c.highest) << c.name;
        // World and pixel proportions must agree, or the tree would be drawn stretched: 128 by 256
        // pixels at 14 high must be about 7 wide.
        EXPECT_NEAR(image.width / image.height, static_cast<float>(image.bitmap->width) / image.bitmap->height, 0.01f) << c.name;
        const bitmap32& b = *image.bitmap;
        const float coverage = Opaque(b, 0, 1);
        EXPECT_GT(coverage, 0.15f) << c.name;
        EXPECT_LT(coverage, 0.7f) << c.name << ": a cut-out, not a card";
        // Only the four middle columns of the lowest rows are looked at, where the trunk must
        // reach the image's edge or the tree would seem to float.
        EXPECT_GT(Opaque(b, 0.97f, 1.0f, b.width / 2 - 2, b.width / 2 + 2), 0.9f) << c.name << " stands on its bottom row's middle";
        EXPECT_LT(Opaque(b, 0.0f, 0.02f, 0, b.width / 3), 0.1f) << c.name << ": its top corners are empty";
    }
}

// The extents of a mesh's vertices, over the parts that name texture (all when empty).
struct Extent {
    // The box starts inside out, so the first vertex replaces both corners. If no part matches it
    // stays that way, with a hugely negative size.
    vec3 lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
    vec3 Size() const { return hi - lo; }
};
Extent ExtentOf(const MeshFile::Mesh& mesh, const std::string& texture = "") {
    Extent e;
    for (const MeshFile::Part& part : mesh.parts) {
        // With a name given, each part must have a texture, since the pointer is used unchecked.
        // The figure's test asserts that before it asks for the board and the gear.
        if (!texture.empty() && *MeshFile::FirstTexture(part) != texture) continue;
        for (const vec3& v : part.vertices) {
            e.lo = {std::min(e.lo.x, v.x), std::min(e.lo.y, v.y), std::min(e.lo.z, v.z)};
            e.hi = {std::max(e.hi.x, v.x), std::max(e.hi.y, v.y), std::max(e.hi.z, v.z)};
        }
    }
    return e;
}

TEST_F(BuiltProps, TheFiguresPartsHangFromTheirJointsOnABoardOfItsSize) {
    std::vector<std::string> written = FigureMesh::Files(), declared = DeclaredFiles("KESTRUNE_FIGURE_FILES");
    std::sort(written.begin(), written.end());
    std::sort(declared.begin(), declared.end());
    EXPECT_EQ(declared, written) << "tools/make_models.cmake must declare exactly the figure's files";
    // Indexed by StickMan::Part, as the file names are, so the checks further down can pick a mesh
    // by its part. A part that fails to read ends the test before they run.
    MeshFile::Mesh meshes[StickMan::PartCount];
    for (int part = 0; part < StickMan::PartCount; ++part) {
        const char* name = StickMan::PartFiles[part];
        Utility::FilePtr file = Open(name);
        ASSERT_TRUE(file != nullptr) << name;
        ASSERT_NO_THROW(meshes[part] = MeshFile::Read(file.get(), name)) << name;
        for (const MeshFile::Part& meshPart : meshes[part].parts) {
            for (const MeshFile::Face& face : meshPart.faces) ASSERT_TRUE(face.textured) << name;
            const std::string* texture = MeshFile::FirstTexture(meshPart);
            ASSERT_NE(texture, nullptr) << name;
            EXPECT_TRUE(Utility::IsPlainName(texture->c_str())) << *texture;
            EXPECT_TRUE(Load(*texture).bitmap) << name << " names " << *texture;
        }
    }
    // Limbs from their upper joint (the origin) down −y to the next, about as thick as their
    // boxes in the figure's mass table (a little more for the clothes).
    struct Limb {
        StickMan::Part part;
        float length, width, depth;
    };
    const Limb limbs[] = {
        {StickMan::LowerLegL, 0.5f, 0.12f, 0.12f}, {StickMan::LowerLegR, 0.5f, 0.12f, 0.12f},
        {StickMan::UpperLegL, 0.5f, 0.15f, 0.15f}, {StickMan::UpperLegR, 0.5f, 0.15f, 0.15f},
        {StickMan::ForearmL, 0.325f, 0.07f, 0.07f}, {StickMan::ForearmR, 0.325f, 0.07f, 0.07f},
        {StickMan::UpperArmL, 0.325f, 0.08f, 0.1f}, {StickMan::UpperArmR, 0.325f, 0.08f, 0.1f},
    };
    for (const Limb& limb : limbs) {
        const Extent e = ExtentOf(meshes[limb.part]);
        const char* name = StickMan::PartFiles[limb.part];
        // The limits let each limb run past both joints by less than 0.1. A lower leg of 0.5 must
        // end between -0.5 and -0.6, start between 0 and 0.1, and be 0.12 to 0.18 wide.
        EXPECT_GT(e.hi.y, 0.0f) << name << " covers its upper joint";
        EXPECT_LT(e.hi.y, 0.1f) << name;
        EXPECT_LT(e.lo.y, -limb.length) << name << " reaches its lower joint";
        EXPECT_GT(e.lo.y, -limb.length - 0.1f) << name;
        // The sum of the two ends is twice the middle's offset, so the limb may sit at most 0.005
        // off its bone.
        EXPECT_NEAR(e.hi.x + e.lo.x, 0.0f, 0.01f) << name << " is centred on its bone";
        EXPECT_NEAR(e.hi.z + e.lo.z, 0.0f, 0.01f) << name;
        EXPECT_GE(e.Size().x, limb.width) << name;
        EXPECT_LE(e.Size().x, limb.width * 1.5f) << name;
        EXPECT_GE(e.Size().z, limb.depth) << name;
        EXPECT_LE(e.Size().z, limb.depth * 1.5f) << name;
    }
    // The torso: the seat round the pelvis, the chest up from under the lower torso's top to the
    // head above the shoulders.
    const Extent lower = ExtentOf(meshes[StickMan::LowerTorso]), upper = ExtentOf(meshes[StickMan::UpperTorso]);
    EXPECT_LT(lower.lo.y, -0.1f);
    EXPECT_GT(upper.hi.y, 0.25f) << "the head";
    // Each part has its own origin, so 0.6 is taken off to express the lower torso's top in the
    // chest's coordinates. With that top at 0.2, the chest must reach below -0.4.
    EXPECT_LT(upper.lo.y, lower.hi.y - 0.6f) << "the chest overlaps the lower torso, 0.6 below it";
    // The board: 1.65 along x, 0.3 across z and thin, the boots and bindings standing on it.
    const Extent board = ExtentOf(meshes[StickMan::Board], "figure_board.psd");
    EXPECT_NEAR(board.Size().x, 1.65f, 0.005f);
    EXPECT_NEAR(board.Size().z, 0.3f, 0.005f);
    EXPECT_LT(board.Size().y, 0.1f);
    const Extent feet = ExtentOf(meshes[StickMan::Board], "figure_gear.psd");
    EXPECT_GE(feet.lo.y, 0.0f) << "on top of the board";
    EXPECT_GT(feet.hi.y, 0.15f) << "up round the heels";
    EXPECT_NEAR(feet.hi.x, 0.25f + 0.12f, 0.05f) << "the feet a quarter from the centre";
}

}  // namespace
