// Image models and textured mesh models in the game loop's GL context: a stamp's size from its
// PSD's resolution, its corners worked out once per view and caught in GL's feedback mode, and a
// mesh part drawn with the first texture its faces name.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/ConsoleOutput.h"
#include "core/Psd.h"
#include "core/RenderError.h"
#include "core/Texture.h"
#include "core/View.h"
#include "support/Feedback.h"
#include "support/MountainView.h"
#include "support/PsdBytes.h"
#include "world/ImageModel.h"
#include "world/MeshFile.h"
#include "world/MeshModel.h"
#include "world/Model.h"
#include "world/WorldTestSupport.h"

namespace {

using TestWindow::MountainView;
using WorldTest::ErrorOf;

// Writes a columns x rows image of one colour, sized in the world by pixelsPerInch (0: no resources).
void WriteImage(const char* name, int columns, int rows, uint32_t colour, float pixelsPerInch) {
    bitmap32 image(columns, rows);
    std::fill(image.pixels, image.pixels + columns * rows, colour);
    // A fatal assertion returns from this helper only, so the calling test goes on after a failed
    // write.
    ASSERT_TRUE(PSD::WriteBitmap(name, image, true, pixelsPerInch)) << name;
}

using Corner = TestWindow::FeedbackCorner;

// What model draws, as polygons of corners in the model's coordinates.
std::vector<std::vector<Corner>> Feedback(GModel& model, View& view) {
    return TestWindow::CaptureFeedback([&] { model.Render(view, View::InsideAll); });
}

// The tolerance is small beside the distance between any two expected corners of a stamp, which is
// at least 1 unit, so a swapped corner can't pass.
void ExpectPoint(const vec3& got, const vec3& expected, const std::string& what) {
    EXPECT_NEAR(got.x, expected.x, 0.05f) << what;
    EXPECT_NEAR(got.y, expected.y, 0.05f) << what;
    EXPECT_NEAR(got.z, expected.z, 0.05f) << what;
}

// The stamp's two triangles hold exactly these four corners with the image's top row at the top.
void ExpectQuad(GModel& stamp, View& view, const vec3 (&corners)[4], const std::string& what) {
    // The expected corners run bottom left, bottom right, top right, top left as the camera sees
    // them. Each captured corner is compared with the nearest of them, so the check doesn't depend
    // on how the stamp splits its rectangle or at which corner a triangle starts.
    std::vector<std::vector<Corner>> polygons = Feedback(stamp, view);
    ASSERT_EQ(polygons.size(), 2u) << what;
    // Texture coordinates in the same corner order: t is 1 along the bottom edge and 0 along the
    // top, where the image's top row belongs.
    const float s[4] = {0, 1, 1, 0}, t[4] = {1, 1, 0, 0};
    for (const std::vector<Corner>& polygon : polygons) {
        ASSERT_EQ(polygon.size(), 3u) << what;
        for (const Corner& corner : polygon) {
            int nearest = 0;
            for (int k = 1; k < 4; ++k) {
                if (vec3::MagnitudeSquared(corner.point - corners[k]) < vec3::MagnitudeSquared(corner.point - corners[nearest]))
                    nearest = k;
            }
            ExpectPoint(corner.point, corners[nearest], what);
            EXPECT_FLOAT_EQ(corner.s, s[nearest]) << what;
            EXPECT_FLOAT_EQ(corner.t, t[nearest]) << what;
        }
    }
}

// The camera stands at the origin. The counter is set by hand because a stamp goes by it, not by
// the direction, when it decides whether its stored corners still hold.
View Looking(const vec3& forward, const vec3& up, int counter) {
    View view{};
    View::SetCamera(view, forward, up, ZeroVector);
    view.viewCounter = counter;
    return view;
}

using ImageModels = MountainView;

TEST_F(ImageModels, TheSizeComesFromTheResolutionWhenTheImageHasAUsableOne) {
    // 32 pixels are to span 2 units; the 64 rows at the same resolution then give a height of 4.
    WriteImage("test_stamp_sized.psd", 32, 64, 0x208040FFu, PSD::PixelsPerInchFor(32, 2.0f));
    WriteImage("test_stamp_plain.psd", 32, 64, 0x208040FFu, 0);
    TestPsd::HeaderFields header;
    TestPsd::Bytes otherBlock;
    // A well-formed resource section that holds some other block but not 1005, the PSD resolution
    // block.
    otherBlock.Text("8BIM").U16(1036).U16(0).U32(4).U32(0);
    TestPsd::Bytes zeroResolution;
    // A resolution block of the right length, 16 bytes, whose horizontal and vertical resolutions
    // are both 0, so dividing by them can't give a size.
    zeroResolution.Text("8BIM").U16(1005).U16(0).U32(16).U32(0).U16(1).U16(1).U32(0).U16(1).U16(1);
    for (auto [name, resources] : {std::pair{"test_stamp_other.psd", otherBlock}, std::pair{"test_stamp_zero.psd", zeroResolution}}) {
        FILE* file = fopen(name, "wb");
        const std::string bytes = TestPsd::File(header, resources, 0, TestPsd::Bytes().Repeat(0x80, 12)).Str();
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        // Closing flushes the bytes to disk; the loader opens the file by name further down.
        fclose(file);
    }
    struct Case {
        const char* name;
        float width, height;
        // An image without any resources falls back to 1 x 1 quietly; one that has resources but
        // no usable resolution also gets a console line.
        bool consoleLine;
        int columns;
    };
    const Case cases[] = {
        {"test_stamp_sized.psd", 2, 4, false, 32},
        {"test_stamp_plain.psd", 1, 1, false, 32},
        {"test_stamp_other.psd", 1, 1, true, 2},
        {"test_stamp_zero.psd", 1, 1, true, 2},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the line checked below can't be left over from the image
        // before.
        Console::ClearOutput();
        std::unique_ptr<GModel> model(Model::LoadGModel(c.name));
        auto* stamp = dynamic_cast<GStamp*>(model.get());
        ASSERT_NE(stamp, nullptr) << c.name;
        EXPECT_NEAR(stamp->GetWidth(), c.width, 1e-4f) << c.name;
        EXPECT_NEAR(stamp->GetHeight(), c.height, 1e-4f) << c.name;
        // The radius is measured from the middle of the bottom edge, where the stamp stands, to a
        // top corner: for 2 x 4 that is sqrt(1 + 16), about 4.12.
        EXPECT_NEAR(stamp->radius, sqrtf(c.width * c.width / 4 + c.height * c.height), 1e-4f) << c.name;
        ASSERT_NE(stamp->GetTexture(), nullptr) << c.name;
        EXPECT_EQ(stamp->GetTexture()->GetWidth(), c.columns) << c.name;
        EXPECT_EQ(std::string(Console::GetLine(1)).find("no usable resolution") != std::string::npos, c.consoleLine)
            << c.name << ": " << Console::GetLine(1);
        remove(c.name);
    }
    // A missing image must throw and not return null; the delete only frees the model should the
    // load succeed after all.
    EXPECT_EQ(ErrorOf([] { delete Model::LoadGModel("test_stamp_missing.psd"); }),
              "Can't load image 'test_stamp_missing.psd'.");
}

TEST_F(ImageModels, CornersAreWorkedOutOncePerViewAndTwoStampsKeepTheirOwn) {
    // The two stamps differ in size, 2 x 4 and 1 x 1, so corners taken from the wrong one show up.
    WriteImage("test_stamp_tall.psd", 32, 64, 0xFFFFFFFFu, PSD::PixelsPerInchFor(32, 2.0f));
    WriteImage("test_stamp_small.psd", 16, 16, 0xFFFFFFFFu, PSD::PixelsPerInchFor(16, 1.0f));
    std::unique_ptr<GModel> tall(Model::LoadGModel("test_stamp_tall.psd"));
    std::unique_ptr<GModel> small(Model::LoadGModel("test_stamp_small.psd"));
    remove("test_stamp_tall.psd");
    remove("test_stamp_small.psd");
    const int counter = 1 << 30;  // far from the frames' view counters

    // Looking along +x the rectangle spans z; along +z it spans -x to x.
    View alongX = Looking(XAxis, YAxis, counter);
    View alongZ = Looking(ZAxis, YAxis, counter);
    // The first corner is at the viewer's left. Looking along +x with y up, right is +z, so the
    // left edge is at z = -1; looking along +z, right is -x, so the left edge is at x = +1.
    const vec3 tallAcrossZ[4] = {{0, 0, -1}, {0, 0, 1}, {0, 4, 1}, {0, 4, -1}};
    const vec3 smallAcrossZ[4] = {{0, 0, -0.5f}, {0, 0, 0.5f}, {0, 1, 0.5f}, {0, 1, -0.5f}};
    const vec3 tallAcrossX[4] = {{1, 0, 0}, {-1, 0, 0}, {-1, 4, 0}, {1, 4, 0}};
    // The count is a running total, so only the difference is checked: two triangles for one
    // stamp.
    int triangles = Model::GetTriangleCount();
    ExpectQuad(*tall, alongX, tallAcrossZ, "the first view");
    EXPECT_EQ(Model::GetTriangleCount(), triangles + 2);
    // Both stamps see the same counter here. If they shared one set of stored corners, the small
    // stamp would come out 2 wide and 4 high.
    ExpectQuad(*small, alongX, smallAcrossZ, "the other stamp in the same view");
    ExpectQuad(*tall, alongZ, tallAcrossZ, "the same view counter, turned: the corners stay");
    // A new counter is what makes the stamp work its corners out again, now for the direction
    // along z.
    alongZ.viewCounter = counter + 1;
    ExpectQuad(*tall, alongZ, tallAcrossX, "the next view");
}

TEST(ImageModelCorners, ACameraStraightDownStillGivesAHorizontalDirection) {
    struct Case {
        const char* name;
        vec3 depthAxis;
        // With a width of 2 this is a unit vector, the horizontal direction to the viewer's right.
        vec3 half;  // the first corner is -half
    };
    // Straight down has no horizontal part, so a fixed direction is expected, the same as for -z.
    // In the last two cases the horizontal part is tiny but must still be brought to full length:
    // 0.001 along x gives the same corners as looking along x.
    const Case cases[] = {
        {"along x", XAxis, {0, 0, 1}},
        {"along -z", -ZAxis, {1, 0, 0}},
        {"straight down", -YAxis, {1, 0, 0}},
        {"down and a little along x", vec3{0.001f, -1, 0}, {0, 0, 1}},
        {"down and a little along z", vec3{0, -1, 0.002f}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Four corners of three coordinates each: the two at the bottom, then the two at the top,
        // 4 units higher.
        float corners[12];
        GStampImp::Corners(c.depthAxis, 2, 4, corners);
        ExpectPoint({corners[0], corners[1], corners[2]}, -c.half, c.name);
        ExpectPoint({corners[3], corners[4], corners[5]}, c.half, c.name);
        ExpectPoint({corners[6], corners[7], corners[8]}, c.half + vec3{0, 4, 0}, c.name);
        ExpectPoint({corners[9], corners[10], corners[11]}, vec3{0, 4, 0} - c.half, c.name);
    }
}

using TexturedMeshes = MountainView;

// With v at 0 or 3 the triangle takes one half or the other of the parts' square, whose vertices 1
// and 2 both halves share.
MeshFile::Face Face(uint16_t v, const std::string& texture) { return {{v, 1, 2}, true, {0, 1, 2}, texture}; }

TEST_F(TexturedMeshes, APartDrawsWithTheFirstTextureItsFacesName) {
    WriteImage("test_mesh_first.psd", 8, 8, 0xFF0000FFu, 0);
    WriteImage("test_mesh_second.psd", 8, 8, 0x00FF00FFu, 0);
    MeshFile::Mesh mesh;
    mesh.parts.resize(3);
    for (MeshFile::Part& part : mesh.parts) {
        // A unit square in the plane x = 0, so the camera looking along +x sees it face on and not
        // as a line.
        part.vertices = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}};
        part.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    }
    // The cache takes the names in any case; a later face's texture is never loaded, present or not.
    mesh.parts[0].faces = {Face(0, "Test_Mesh_First.PSD"), Face(3, "test_mesh_second.psd"), Face(0, "test_mesh_none.psd")};
    // The first face names no texture, so the search has to go on to the second and not stop at
    // face 0.
    mesh.parts[1].faces = {{{0, 1, 2}, false, {0, 0, 0}, ""}, Face(3, "test_mesh_second.psd")};
    mesh.parts[2].faces = {{{0, 1, 2}, false, {0, 0, 0}, ""}};
    FILE* file = fopen("test_mesh.qvm", "wb");
    ASSERT_TRUE(MeshFile::Write(file, mesh));
    fclose(file);
    int texels = Model::GetTexelCount();
    std::unique_ptr<GModel> model(Model::LoadGModel("test_mesh.qvm"));
    auto* meshModel = dynamic_cast<MeshModel*>(model.get());
    ASSERT_NE(meshModel, nullptr);
    ASSERT_EQ(meshModel->parts.size(), 3u);
    // The mesh spells this name in mixed case; getting the same pointer for the lower-case name
    // shows that both spellings reach one texture.
    EXPECT_EQ(meshModel->parts[0].texture, Model::GetTexture("test_mesh_first.psd", false, true, true));
    EXPECT_EQ(meshModel->parts[1].texture, Model::GetTexture("test_mesh_second.psd", false, true, true));
    EXPECT_EQ(meshModel->parts[2].texture, nullptr);
    // Both images are the same size, so the total grows by twice one of them. The second is named
    // in two parts, yet it counts once, and the two lookups above add nothing.
    EXPECT_EQ(Model::GetTexelCount(), texels + 2 * meshModel->parts[0].texture->GetTexelCount());

    View view = Looking(XAxis, YAxis, 1);
    int triangles = Model::GetTriangleCount();
    std::vector<std::vector<Corner>> polygons = Feedback(*model, view);
    // 3 + 2 + 1 faces, so those without a texture are drawn too.
    EXPECT_EQ(polygons.size(), 6u) << "every face of every part";
    EXPECT_EQ(Model::GetTriangleCount(), triangles + 6);

    // The name that did no harm as a later face of the first part is now the first one its part
    // names, so the load has to fail and say which image it was.
    mesh.parts[2].faces = {Face(0, "test_mesh_none.psd")};
    file = fopen("test_mesh.qvm", "wb");
    ASSERT_TRUE(MeshFile::Write(file, mesh));
    fclose(file);
    std::string error = ErrorOf([] { delete Model::LoadGModel("test_mesh.qvm"); });
    EXPECT_NE(error.find("test_mesh_none.psd"), std::string::npos) << error;
    for (const char* name : {"test_mesh_first.psd", "test_mesh_second.psd", "test_mesh.qvm"}) remove(name);
}

}  // namespace
