// Whole-screen drawing and capture on Mesa: blits and fills land where the 640 x 480 overlay
// coordinates say at any window size; screenshots and PPM frames hold the frame read back.
#include "core/ScreenCapture.h"

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/Psd.h"
#include "core/OGLTexture.h"
#include "core/Render.h"
#include "core/RenderState.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestWindow::PixelFromTop;
using TestWindow::Rgba;

// Packed as 0xRRGGBBAA, the order of the bitmap's pixels. The colours given to FillScreen below
// have alpha first instead.
const uint32_t Red = 0xff0000ffu, Green = 0x00ff00ffu, Blue = 0x0000ffffu, White = 0xffffffffu;

// The overlay pass's coordinate space: 640 x 480 units, y down, over the whole viewport.
void SetOverlaySpace() {
    // GL applies the last call to a vertex first: the translation moves the centre (320, 240) to
    // the origin, then the scale brings the range to -1..1 and flips y. So (640, 0) becomes (320,
    // -240) and then (1, 1), the top-right corner.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1.0f / 320.0f, -1.0f / 240.0f, 1.0f);
    glTranslatef(-320.0f, -240.0f, 0.0f);
}

void ClearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The window pixel at the centre of the overlay unit (x, y).
Rgba OverlayPixel(float x, float y) {
    // Worked at 1024 x 768, where a unit is 1.6 pixels wide: x = 110 gives 110.5 * 1.6 = 176.8, so
    // column 176, and y = 60 gives 96.8, so row 96.
    int px = static_cast<int>((x + 0.5f) * Render::GetScreenWidth() / 640.0f);
    int py = static_cast<int>((y + 0.5f) * Render::GetScreenHeight() / 480.0f);
    return PixelFromTop(px, py);
}

// Compares red, green and blue only and ignores the low alpha byte.
bool IsColour(const Rgba& pixel, uint32_t rgba) {
    return pixel.r == static_cast<int>(rgba >> 24) && pixel.g == static_cast<int>((rgba >> 16) & 0xff) &&
           pixel.b == static_cast<int>((rgba >> 8) & 0xff);
}

// A 128 x 64 texture in quadrants: red top left, green top right, blue bottom left, white.
std::unique_ptr<Render::Texture> QuadrantTexture() {
    bitmap32 bitmap(128, 64);
    // Row 0 is the top of the picture. The halves split at x = 64 and y = 32, so each quadrant is
    // 64 x 32 texels.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) bitmap.pixels[y * 128 + x] = y < 32 ? (x < 64 ? Red : Green) : (x < 64 ? Blue : White);
    }
    // The caller owns the texture, and it must be released while the window's context is still
    // there, which holds for a local in a test body.
    return std::unique_ptr<Render::Texture>(Render::NewTextureFromBitmap(&bitmap, false, false, false, false));
}

// The fixture for tests that run once per window size; the parameter is the width and height.
class Screen : public TestWindow::Window, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        // Takes the place of Window::SetUp, which would open 640 x 480 whatever the parameter. The
        // matrices come last, once a context exists.
        OpenWindow(GetParam().first, GetParam().second);
        Render::DisableZBuffer();
        Render::DisableAlphaTest();
        Render::DisableAdditiveBlend();
        Render::ApplyState();
        SetOverlaySpace();
    }
};

TEST_P(Screen, BlitImageDrawsTheTexelsWhereTheOverlayCoordinatesSay) {
    std::unique_ptr<Render::Texture> texture = QuadrantTexture();
    ClearTo(0, 0, 0);
    // The whole texture, row 0 at the top edge.
    Render::BlitImage(100, 50, 128, 64, texture.get(), 0, 0, 0xffffffffu, 1.0f);
    // Texels from (64, 32) on: the white quadrant only.
    Render::BlitImage(300, 200, 64, 32, texture.get(), 64, 32, 0xffffffffu, 1.0f);
    // The top-left quadrant at scale 2 over 128 x 64 units, tinted green-free.
    Render::BlitImage(400, 300, 128, 64, texture.get(), 0, 0, 0xffff00ffu, 2.0f);

    // The samples lie 10 units inside the rectangle's corners, away from its edges: 218 is 100 +
    // 128 - 10 and 104 is 50 + 64 - 10.
    EXPECT_TRUE(IsColour(OverlayPixel(110, 60), Red));
    EXPECT_TRUE(IsColour(OverlayPixel(218, 60), Green));
    EXPECT_TRUE(IsColour(OverlayPixel(110, 104), Blue));
    EXPECT_TRUE(IsColour(OverlayPixel(218, 104), White));
    EXPECT_TRUE(IsColour(OverlayPixel(95, 60), 0x000000ffu));   // left of the rectangle
    EXPECT_TRUE(IsColour(OverlayPixel(110, 118), 0x000000ffu)); // below it
    // Ten units in from the start and from the end of the 64 x 32 rectangle; any other quadrant
    // leaking in would show at one of them.
    EXPECT_TRUE(IsColour(OverlayPixel(310, 210), White));
    EXPECT_TRUE(IsColour(OverlayPixel(354, 222), White));
    // This point is 120 units right of and 56 below the rectangle's corner. At scale 2 that is
    // texel (60, 28), still in the red quadrant; at scale 1 it would be (120, 56), in the white
    // one.
    EXPECT_TRUE(IsColour(OverlayPixel(520, 356), Red));
}

TEST_P(Screen, FillScreenBlendsByAlphaOverTheWholeScreen) {
    struct Case {
        uint32_t colour;
        int expectedRed;  // over a white frame
        int expectedGreen;
    };
    // The colours are 0xAARRGGBB. For the first, alpha 0x80 is 128 of 255, so white keeps 255 * (1
    // - 128/255) = 127.
    const Case cases[] = {
        {0x80000000u, 127, 127},  // black at alpha 128 halves the frame
        {0x00ff0000u, 255, 255},  // alpha 0 leaves it
        {0xff00ff00u, 0, 255},    // opaque green covers it
    };
    for (const Case& c : cases) {
        ClearTo(1, 1, 1);
        Render::FillScreen(c.colour);
        int width = Render::GetScreenWidth(), height = Render::GetScreenHeight();
        // Two opposite corner pixels and one inner point; the corners catch a fill that stops a
        // pixel short of the edge.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{width - 1, height - 1}, std::pair{width / 2, height / 3}}) {
            Rgba pixel = PixelFromTop(x, y);
            // The tolerance of 1 leaves room for rounding in the blend.
            EXPECT_NEAR(pixel.r, c.expectedRed, 1) << std::hex << c.colour << " at " << std::dec << x << "," << y;
            EXPECT_NEAR(pixel.g, c.expectedGreen, 1) << std::hex << c.colour;
        }
    }
    // FillScreen needs blending to do its work, so this checks that it is off again afterwards.
    EXPECT_FALSE(TestWindow::IsEnabled(GL_BLEND));
    EXPECT_FALSE(TestWindow::IsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(TestWindow::IsEnabled(GL_DEPTH_TEST));
}

// The second size is 1.6 times the first, so overlay units there do not fall on whole pixels.
INSTANTIATE_TEST_SUITE_P(WindowSizes, Screen, ::testing::Values(std::pair{640, 480}, std::pair{1024, 768}));

struct TexCoordRange {
    float s0, s1, t0, t1;
};

// The texture coordinates BlitImage sends, caught in feedback mode.
TexCoordRange BlitTexCoords(int width, int height, Render::Texture* texture, int u, int v, float scale) {
    // In feedback mode GL returns the transformed vertices instead of drawing them. The buffer
    // must be named before the mode is entered, and 256 values are ample for one quad, which takes
    // 2 + 12 * 4 = 50.
    GLfloat buffer[256];
    glFeedbackBuffer(256, GL_4D_COLOR_TEXTURE, buffer);
    glRenderMode(GL_FEEDBACK);
    Render::BlitImage(10, 10, width, height, texture, u, v, 0xffffffffu, scale);
    // Leaving feedback mode returns the number of values written, or a negative number if they did
    // not fit; the loop then does not run and the range keeps its impossible start values.
    GLint values = glRenderMode(GL_RENDER);
    // Starts inside out, so that the first vertex sets both ends of each range.
    TexCoordRange range = {1e9f, -1e9f, 1e9f, -1e9f};
    // Polygon token, vertex count, then per vertex x y z w, r g b a, s t r q.
    for (GLint i = 0; i < values;) {
        int count = static_cast<int>(buffer[i + 1]);
        for (int k = 0; k < count; ++k) {
            // Skips the token and the count, then 12 values for each earlier vertex. Position
            // fills 0 to 3 and colour 4 to 7, so s is at 8 and t at 9.
            const GLfloat* vertex = buffer + i + 2 + 12 * k;
            range.s0 = std::min(range.s0, vertex[8]);
            range.s1 = std::max(range.s1, vertex[8]);
            range.t0 = std::min(range.t0, vertex[9]);
            range.t1 = std::max(range.t1, vertex[9]);
        }
        i += 2 + 12 * count;
    }
    return range;
}

// Keeps the plain 640 x 480 SetUp, for blit tests that need no second window size.
class Blits : public TestWindow::Window {};

TEST_F(Blits, MapTexelsByOffsetAndScale) {
    std::unique_ptr<Render::Texture> texture = QuadrantTexture();
    SetOverlaySpace();
    struct Case {
        int width, height, u, v;
        float scale, offset;
        TexCoordRange expected;
    };
    // Texels are divided by the texture's 128 x 64. At scale 2 a width of 64 units covers 32
    // texels, so s ends at 32/128 = 0.25. In the last row the offset moves both ends by half a
    // texel: s runs from 64.5/128 to 128.5/128, slightly past 1.
    const Case cases[] = {
        {64, 32, 0, 0, 1.0f, 0.0f, {0.0f, 0.5f, 0.0f, 0.5f}},
        {64, 32, 0, 0, 2.0f, 0.0f, {0.0f, 0.25f, 0.0f, 0.25f}},
        {64, 32, 64, 32, 1.0f, 0.5f, {64.5f / 128, 128.5f / 128, 32.5f / 64, 64.5f / 64}},
    };
    for (const Case& c : cases) {
        Config::SetFloat("BlitUVOffset", c.offset);
        // ShowFrame is what brings the new offset from Config into the driver, so it has to come
        // before the blit.
        Render::ShowFrame();
        TexCoordRange range = BlitTexCoords(c.width, c.height, texture.get(), c.u, c.v, c.scale);
        EXPECT_FLOAT_EQ(range.s0, c.expected.s0);
        EXPECT_FLOAT_EQ(range.s1, c.expected.s1);
        EXPECT_FLOAT_EQ(range.t0, c.expected.t0);
        EXPECT_FLOAT_EQ(range.t1, c.expected.t1);
    }
    Config::SetFloat("BlitUVOffset", 0.0f);
}

TEST_F(Blits, WithoutATextureDrawNothing) {
    SetOverlaySpace();
    ClearTo(0, 0, 1);
    // The rectangle covers the whole screen, so anything drawn without a texture would hide the
    // blue.
    Render::BlitImage(0, 0, 640, 480, nullptr, 0, 0, 0xffffffffu, 1.0f);
    EXPECT_TRUE(IsColour(OverlayPixel(320, 240), Blue));
}

TEST_F(Blits, OverlaySpaceMapsItsCornersOntoTheViewportAndPopRestoresBothMatrices) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Neither matrix is left as the identity, so a pop that merely loads the identity cannot pass
    // for one that restores.
    glOrtho(-2, 2, -2, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.5f, 0.0f);
    GLfloat projectionBefore[16], modelviewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);

    Render::PushOverlaySpace();
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << "projection element " << i;
    const struct {
        float x, y, clipX, clipY;
    } corners[] = {{0, 0, -1, 1}, {640, 0, 1, 1}, {0, 480, -1, -1}, {640, 480, 1, -1}, {320, 240, 0, 0}};
    // With z = 0 and w = 1 only columns 0, 1 and 3 count, hence elements 0, 4 and 12 for x and 1,
    // 5 and 13 for y. The projection is the identity, so the modelview alone gives clip
    // coordinates.
    for (const auto& corner : corners) {
        // Column-major: clip = M * (x, y, 0, 1).
        EXPECT_FLOAT_EQ(modelview[0] * corner.x + modelview[4] * corner.y + modelview[12], corner.clipX);
        EXPECT_FLOAT_EQ(modelview[1] * corner.x + modelview[5] * corner.y + modelview[13], corner.clipY);
    }

    Render::PopOverlaySpace();
    EXPECT_EQ(TestWindow::GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        // Compared exactly, without tolerance, because a restored matrix must hold the very same
        // values.
        EXPECT_EQ(projection[i], projectionBefore[i]) << "projection element " << i;
        EXPECT_EQ(modelview[i], modelviewBefore[i]) << "modelview element " << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A frame with a distinct pixel at each corner, over a horizontal gradient.
void DrawTestFrame() {
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel with y up, as in the frame buffer, so the quad covers the window exactly.
    glOrtho(0, Render::GetScreenWidth(), 0, Render::GetScreenHeight(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    // Red grows from left to right and green from bottom to top, while blue stays at 80. A
    // mirrored image therefore shows in red and one upside down in green.
    glBegin(GL_QUADS);
    glColor3ub(0, 40, 80);
    glVertex2i(0, 0);
    glColor3ub(255, 40, 80);
    glVertex2i(Render::GetScreenWidth(), 0);
    glColor3ub(255, 200, 80);
    glVertex2i(Render::GetScreenWidth(), Render::GetScreenHeight());
    glColor3ub(0, 200, 80);
    glVertex2i(0, Render::GetScreenHeight());
    glEnd();
    glFinish();
}

// The reference for the capture tests: RGBA bytes with the bottom row first. Four bytes a pixel
// keep each row a multiple of 4, so GL's pack alignment adds no padding.
std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> frame(static_cast<size_t>(Render::GetScreenWidth()) * Render::GetScreenHeight() * 4);
    glReadPixels(0, 0, Render::GetScreenWidth(), Render::GetScreenHeight(), GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

class Capture : public TestWindow::WindowInDirectory {
protected:
    bool Exists(const std::string& name) const { return std::filesystem::exists(directory.File(name)); }
};

TEST_F(Capture, GrabFrameReadsTheWholeFrameBottomUp) {
    DrawTestFrame();
    const uint8_t* grabbed = Render::GrabFrame();
    std::vector<uint8_t> frame = ReadFrame();
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), grabbed));
    // After a resize the buffer holds the larger frame.
    Render::SetVideoMode(800, 600);
    DrawTestFrame();
    // The pointer is fetched anew after the resize; the one from the smaller frame is not used
    // again.
    grabbed = Render::GrabFrame();
    frame = ReadFrame();
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), grabbed));
}

TEST_F(Capture, ScreenshotsTakeTheFirstFreeNumber) {
    DrawTestFrame();
    ASSERT_TRUE(Render::SaveScreenshot());
    ASSERT_TRUE(Render::SaveScreenshot());
    EXPECT_TRUE(Exists("screen00.psd"));
    EXPECT_TRUE(Exists("screen01.psd"));
    EXPECT_FALSE(Exists("screen02.psd"));

    std::filesystem::remove(directory.File("screen00.psd"));
    // With 00 deleted and 01 still there, the gap is filled first; numbering does not go on from
    // the highest file.
    EXPECT_STREQ(Render::NextScreenshotName(), "screen00.psd");
    for (int i = 0; i < 5; ++i) directory.Write("screen0" + std::to_string(i) + ".psd", "x");
    EXPECT_STREQ(Render::NextScreenshotName(), "screen05.psd");
    // Fills the remaining numbers with two digits each, such as screen07.psd and screen42.psd.
    for (int i = 5; i < 100; ++i) directory.Write((i < 10 ? "screen0" : "screen") + std::to_string(i) + ".psd", "x");
    // With all hundred names taken the last one is returned, so the name alone does not promise a
    // free file.
    EXPECT_STREQ(Render::NextScreenshotName(), "screen99.psd");
}

TEST_F(Capture, AScreenshotHoldsTheFrameTopRowFirst) {
    DrawTestFrame();
    std::vector<uint8_t> frame = ReadFrame();
    ASSERT_TRUE(Render::SaveScreenshot());
    std::unique_ptr<bitmap32> shot(LoadPSD("screen00.psd"));
    ASSERT_NE(shot, nullptr);
    int width = Render::GetScreenWidth(), height = Render::GetScreenHeight();
    ASSERT_EQ(shot->width, width);
    ASSERT_EQ(shot->height, height);
    // Mismatches are counted and checked once, as an expectation for each of the 307200 pixels
    // could flood the output.
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Flips the rows: at height 480 the picture's row 0 is compared with row 479 of the
            // frame, which was read bottom up.
            const uint8_t* read = &frame[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            // Alpha is expected to be 0xff whatever the frame buffer holds. Red is cast before the
            // shift because 255 << 24 does not fit in a signed int.
            uint32_t expected = static_cast<uint32_t>(read[0]) << 24 | read[1] << 16 | read[2] << 8 | 0xffu;
            if (shot->pixels[y * width + x] != expected) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Capture, APPMFrameHasTheHeaderAndTheRowsTopFirst) {
    DrawTestFrame();
    std::vector<uint8_t> frame = ReadFrame();
    ASSERT_TRUE(Render::WritePPMFrame("frame.ppm"));
    std::string ppm = directory.Read("frame.ppm");
    const std::string header = "P6\n640 480\n255\n";
    ASSERT_EQ(header.size(), 15u);
    ASSERT_EQ(ppm.size(), header.size() + 640u * 480u * 3u);
    EXPECT_EQ(ppm.substr(0, header.size()), header);
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* read = &frame[(static_cast<size_t>(479 - y) * 640 + x) * 4];
            // The file holds three bytes a pixel with no alpha and no row padding, while the frame
            // has four, hence the different strides.
            const char* written = &ppm[header.size() + (static_cast<size_t>(y) * 640 + x) * 3];
            for (int c = 0; c < 3; ++c) {
                if (static_cast<uint8_t>(written[c]) != read[c]) ++mismatches;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Where the file cannot be made, nothing is written.
    EXPECT_FALSE(Render::WritePPMFrame("no-such-directory/frame.ppm"));
    EXPECT_FALSE(Exists("no-such-directory/frame.ppm"));
}

}  // namespace
