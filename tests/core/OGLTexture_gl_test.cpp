// Textures on Mesa: the levels a build uploads (read back with glGetTexLevelParameteriv and
// glGetTexImage), shrinking, stacked hand-made levels, generated levels and Update.
#include "core/OGLTexture.h"

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Psd.h"
#include "core/Render.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestWindow::GetInteger;
using TestWindow::LastConsoleLine;

// Equality lets whole level lists be compared in one expectation, and the stream operator below
// makes a mismatch print as sizes.
struct LevelSize {
    int width, height;
    bool operator==(const LevelSize& other) const { return width == other.width && height == other.height; }
};

std::ostream& operator<<(std::ostream& out, const LevelSize& size) {
    return out << size.width << "x" << size.height;
}

// Packs red in the top byte and an opaque alpha in the lowest: Rgb(1, 2, 3) is 0x010203ff.
// Channels must lie in 0 to 255, as a larger one would spill into its neighbour.
uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(b) << 8 | 0xffu;
}

using PixelFunction = std::function<uint32_t(int x, int y)>;

// Fills the pixels row by row with no padding, so (x, y) is at y * width + x. The caller owns the
// bitmap.
std::unique_ptr<bitmap32> MakeBitmap(int width, int height, const PixelFunction& pixel) {
    auto bitmap = std::make_unique<bitmap32>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) bitmap->pixels[y * width + x] = pixel(x, y);
    }
    return bitmap;
}

// Asks OpenGL for the size of one level after another and stops at the first with width 0, which
// is how an undefined level reports itself. The texture stays bound afterwards.
std::vector<LevelSize> UploadedLevels(const Render::Texture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.GetName());
    std::vector<LevelSize> levels;
    for (int level = 0; level < 16; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width == 0) break;
        levels.push_back({width, height});
    }
    return levels;
}

// The level's texels as RGBA bytes packed like bitmap pixels (R in the top byte).
std::vector<uint32_t> LevelPixels(const Render::Texture& texture, int level) {
    glBindTexture(GL_TEXTURE_2D, texture.GetName());
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    // Four bytes a texel keep every row a multiple of four, so OpenGL's default pack alignment
    // adds no padding.
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // The cast matters for the top byte: an unsigned char promotes to int, and a value of 128
        // or more shifted by 24 would not fit one.
        pixels.push_back(static_cast<uint32_t>(bytes[i]) << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3]);
    }
    return pixels;
}

GLint TextureParameter(const Render::Texture& texture, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, texture.GetName());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Image files are named relative to the temporary directory, so the name WriteImage returns can be
// loaded as it is and matched in console messages.
class Textures : public TestWindow::WindowInDirectory {
protected:
    // Writes an opaque width x height PSD image into the temporary directory.
    std::string WriteImage(const std::string& name, int width, int height, const PixelFunction& pixel) {
        std::unique_ptr<bitmap32> bitmap = MakeBitmap(width, height, pixel);
        // EXPECT rather than ASSERT, because ASSERT returns void and cannot be used in a function
        // that returns a string.
        EXPECT_TRUE(PSD::WriteBitmap(name.c_str(), *bitmap, false));
        return name;
    }
};

// The first entry of levels is the size the texture must report, after any shrinking. shrinkSizes
// holds the size before each halving, so 1024 x 256 lists itself and 512 x 128 and ends as 256 x
// 64.
struct PlanCase {
    int width, height;
    bool mip;
    std::vector<LevelSize> levels;
    std::vector<std::string> shrinkSizes;  // the sizes named by the console lines, in order
};

class TexturePlans : public Textures, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(TexturePlans, UploadTheLevelsOfTheImage) {
    const PlanCase& c = GetParam();
    std::string file = WriteImage("image.psd", c.width, c.height, [](int x, int y) { return Rgb(x, y, 7); });
    // Marks the console before the build; finding it right behind the expected lines shows that no
    // extra ones were printed.
    Console::Print("before");
    std::unique_ptr<Render::Texture> texture(Render::NewTexture(file.c_str(), false, c.mip, false, false));

    EXPECT_EQ(UploadedLevels(*texture), c.levels);
    EXPECT_EQ(texture->GetWidth(), c.levels[0].width);
    EXPECT_EQ(texture->GetHeight(), c.levels[0].height);
    // The texel count covers the whole chain, not just level 0.
    int texels = 0;
    for (const LevelSize& level : c.levels) texels += level.width * level.height;
    EXPECT_EQ(texture->GetTexelCount(), texels);
    EXPECT_EQ(TextureParameter(*texture, GL_TEXTURE_MIN_FILTER), c.mip ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);

    int lines = static_cast<int>(c.shrinkSizes.size());
    EXPECT_STREQ(Console::GetLine(lines + 1), "before");
    for (int i = 0; i < lines; ++i) {
        std::string expected = "OGLTexture::Init(): shrinking bitmap '" + file + "' from (" + c.shrinkSizes[i] + ")\n";
        EXPECT_EQ(Console::GetLine(lines - i), expected);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Halves each side on its own, rounding down but never below 1, until both are 1: 64 x 32 goes
// through 32 x 16, 16 x 8, 8 x 4, 4 x 2 and 2 x 1 to 1 x 1.
std::vector<LevelSize> Chain(LevelSize first) {
    std::vector<LevelSize> levels = {first};
    while (first.width > 1 || first.height > 1) {
        first = {std::max(1, first.width / 2), std::max(1, first.height / 2)};
        levels.push_back(first);
    }
    return levels;
}

// A side of 512 sets off halving of both sides, while 511 does not. The height then drops to a
// power of two, 511 to 256, 96 to 64 and 48 to 32, but a width of 48 is kept. From 3 x 2 the chain
// goes straight to 1 x 1, as 3 / 2 rounds down.
INSTANTIATE_TEST_SUITE_P(Sizes, TexturePlans, ::testing::Values(
    PlanCase{512, 512, false, {{256, 256}}, {"512 x 512"}},
    PlanCase{512, 512, true, Chain({256, 256}), {"512 x 512"}},
    PlanCase{1024, 256, false, {{256, 64}}, {"1024 x 256", "512 x 128"}},
    PlanCase{256, 511, false, {{256, 256}}, {}},
    PlanCase{256, 512, false, {{128, 256}}, {"256 x 512"}},
    PlanCase{64, 96, true, Chain({64, 64}), {}},
    PlanCase{64, 48, true, Chain({64, 32}), {}},
    PlanCase{64, 48, false, {{64, 32}}, {}},
    PlanCase{16, 4, true, {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}, {}},
    PlanCase{48, 32, true, {{48, 32}, {24, 16}, {12, 8}, {6, 4}, {3, 2}, {1, 1}}, {}},
    // Thin images: every level of the chain still fits the scratch buffers.
    PlanCase{1, 64, true, Chain({1, 64}), {}},
    PlanCase{2, 64, true, Chain({2, 64}), {}},
    PlanCase{2, 96, true, Chain({2, 64}), {}},
    // Halving a one-pixel-wide image keeps one column.
    PlanCase{1, 1024, false, {{1, 256}}, {"1 x 1024", "1 x 512"}}));

TEST_F(Textures, MIPMappingOffIgnoresTheMipFlag) {
    // With the setting off, the mip flag passed as true below must have no effect: one level and
    // no mipmap filter. The height is still cut from 96 to 64.
    Config::SetBool("MIPMapping", false);
    std::string file = WriteImage("image.psd", 64, 96, [](int, int) { return Rgb(1, 2, 3); });
    std::unique_ptr<Render::Texture> texture(Render::NewTexture(file.c_str(), false, true, false, false));
    EXPECT_EQ(UploadedLevels(*texture), (std::vector<LevelSize>{{64, 64}}));
    EXPECT_EQ(TextureParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_FALSE(static_cast<Render::OGLTexture&>(*texture).IsMipmapped());
}

// Update gives the texture fresh storage under a new name, with the same format, wrap and filters.
TEST_F(Textures, FlagsChooseFormatWrapAndFiltersThatUpdateKeeps) {
    struct Case {
        bool alpha, mip, tile;
        GLint internalFormat, wrap, minFilter;
    };
    const Case cases[] = {
        {false, false, false, GL_RGB, GL_CLAMP_TO_EDGE, GL_NEAREST},
        {true, true, true, GL_RGBA4, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const Case& c : cases) {
        std::unique_ptr<bitmap32> bitmap = MakeBitmap(8, 8, [](int, int) { return Rgb(9, 9, 9); });
        std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(bitmap.get(), c.alpha, c.mip, c.tile, false));
        // The first pass checks the texture as built and ends by updating it, so the second pass
        // checks what Update left behind.
        for (const char* when : {"built", "updated"}) {
            SCOPED_TRACE(when);
            GLint format = 0;
            // The name is asked for again in each pass, since the one bound earlier is out of date
            // after Update.
            glBindTexture(GL_TEXTURE_2D, texture->GetName());
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            EXPECT_EQ(format, c.internalFormat);
            EXPECT_EQ(TextureParameter(*texture, GL_TEXTURE_WRAP_S), c.wrap);
            EXPECT_EQ(TextureParameter(*texture, GL_TEXTURE_WRAP_T), c.wrap);
            EXPECT_EQ(TextureParameter(*texture, GL_TEXTURE_MIN_FILTER), c.minFilter);
            EXPECT_EQ(TextureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
            GLint environment = 0;
            // The environment mode belongs to the texture unit, not to the texture object, so it
            // does not depend on which texture is bound.
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
            EXPECT_EQ(environment, GL_MODULATE);
            // A full 8 x 8 chain is 64 + 16 + 4 + 1 = 85 texels.
            EXPECT_EQ(texture->GetTexelCount(), c.mip ? 85 : 64);
            texture->Update(*bitmap);
        }
    }
}

TEST_F(Textures, PixelsReachOpenGLAsRedGreenBlueAlpha) {
    // The first two values differ in every byte, so any swap of channels shows. The last two use
    // just 00 and ff, which survive storage at 4 bits a channel.
    const uint32_t values[] = {0x11223344u, 0xaabbccddu, 0xff00ff00u, 0x00ff00ffu};
    std::unique_ptr<bitmap32> bitmap = MakeBitmap(4, 1, [&](int x, int) { return values[x]; });
    std::unique_ptr<Render::Texture> opaque(Render::NewTextureFromBitmap(bitmap.get(), false, false, false, false));
    std::vector<uint32_t> expectedOpaque;
    // Without alpha the lowest byte reads back as ff whatever the bitmap held: 0x11223344 becomes
    // 0x112233ff.
    for (uint32_t value : values) expectedOpaque.push_back(value | 0xffu);
    EXPECT_EQ(LevelPixels(*opaque, 0), expectedOpaque);
    // With alpha (4 bits a channel), full and empty channels come back exactly.
    std::unique_ptr<Render::Texture> alpha(Render::NewTextureFromBitmap(bitmap.get(), true, false, false, false));
    std::vector<uint32_t> pixels = LevelPixels(*alpha, 0);
    EXPECT_EQ(pixels[2], 0xff00ff00u);
    EXPECT_EQ(pixels[3], 0x00ff00ffu);
}

// An 8-wide image with two levels stacked below its top 8 rows: level 1 (4 x 4) in rows 8 to
// 11, level 2 (2 x 2) in rows 12 and 13; the rest of those rows is never read.
uint32_t StackedImagePixel(int x, int y) {
    if (y < 8) return Rgb(200, 0, 0);
    // Each hand-made texel has its own colour, from Rgb(10, 20, 30) at (0, 8) to Rgb(13, 23, 30)
    // at (3, 11). White fills the unused columns, so reading too far right would show.
    if (y < 12) return x < 4 ? Rgb(10 + x, 20 + y - 8, 30) : Rgb(255, 255, 255);
    return x < 2 ? Rgb(0, 0, 100 + x + 2 * (y - 12)) : Rgb(255, 255, 255);
}

TEST_F(Textures, StackedLevelsAreCopiedFromBelowLevelZeroAndTheRestFiltered) {
    // 14 rows are 8 + 4 + 2: room for levels 0 to 2 but not for the 1 x 1 level 3, which has to be
    // filtered.
    std::unique_ptr<bitmap32> bitmap = MakeBitmap(8, 14, StackedImagePixel);
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(bitmap.get(), false, true, false, false));
    EXPECT_EQ(UploadedLevels(*texture), Chain({8, 8}));
    EXPECT_EQ(LevelPixels(*texture, 0), std::vector<uint32_t>(64, Rgb(200, 0, 0)));
    std::vector<uint32_t> level1;
    // Level rows count from 0 although the source rows start at 8, so the y - 8 of the image
    // function becomes plain y.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) level1.push_back(Rgb(10 + x, 20 + y, 30));
    }
    EXPECT_EQ(LevelPixels(*texture, 1), level1);
    EXPECT_EQ(LevelPixels(*texture, 2), (std::vector<uint32_t>{Rgb(0, 0, 100), Rgb(0, 0, 101), Rgb(0, 0, 102), Rgb(0, 0, 103)}));
    // Level 3 is the box filter of the hand-made level 2: (100 + 101 + 102 + 103 + 2) >> 2.
    EXPECT_EQ(LevelPixels(*texture, 3), std::vector<uint32_t>{Rgb(0, 0, 102)});
}

TEST_F(Textures, UpdateReplacesLevelZeroAndBoxFiltersEveryLevelBelow) {
    std::unique_ptr<bitmap32> stacked = MakeBitmap(8, 14, StackedImagePixel);
    // Built from stacked levels and with sharpening on, the two things Update must not carry over
    // into the new levels.
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(stacked.get(), false, true, false, true));
    // The largest channel value is 16 * 13 = 208, so the gradient stays within a byte. Rows 8 to
    // 13 hold gradient too, and would give wrong levels if they were taken as stacked ones.
    std::unique_ptr<bitmap32> update = MakeBitmap(8, 14, [](int x, int y) { return Rgb(16 * x, 16 * y, 5); });
    texture->Update(*update);

    // Level 0 is the top 8 rows of 8 pixels, so the first 64 values.
    std::vector<uint32_t> level0(update->pixels, update->pixels + 64);
    EXPECT_EQ(LevelPixels(*texture, 0), level0);
    // Every level below is the 2x2 box of the one above: never the stacked rows, never sharpened.
    std::vector<uint32_t> previous = level0;
    int size = 8;
    for (int level = 1; size > 1; ++level) {
        std::vector<uint32_t> expected(static_cast<size_t>(size / 2) * (size / 2));
        // The expected level comes from the bitmap module's own halving, so this checks which
        // filter Update applies and to what, not the filter's arithmetic.
        Bitmap::Halve(size, size, previous.data(), expected.data());
        EXPECT_EQ(LevelPixels(*texture, level), expected) << "level " << level;
        // Each level is filtered from the one above it, not from level 0, so the result feeds the
        // next round. Sizes 8, 4 and 2 yield levels 1, 2 and 3.
        previous = expected;
        size /= 2;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Textures, UpdateRefusesABitmapOfAnotherSize) {
    std::unique_ptr<bitmap32> original = MakeBitmap(8, 8, [](int, int) { return Rgb(1, 2, 3); });
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(original.get(), false, true, false, false));
    // Too narrow, too wide and too short, each wrong in one dimension.
    for (LevelSize size : {LevelSize{4, 8}, LevelSize{16, 8}, LevelSize{8, 4}}) {
        std::unique_ptr<bitmap32> other = MakeBitmap(size.width, size.height, [](int, int) { return Rgb(9, 9, 9); });
        texture->Update(*other);
        EXPECT_EQ(LastConsoleLine(), "Texture::Update(): a " + std::to_string(size.width) + " x " +
                                         std::to_string(size.height) + " bitmap does not fit a 8 x 8 texture");
        // A refused update must leave the old texels in place, and the next size is tried on the
        // same texture.
        EXPECT_EQ(LevelPixels(*texture, 0), std::vector<uint32_t>(64, Rgb(1, 2, 3)));
    }
}

TEST_F(Textures, SharpenedLevelsFadeByLevel) {
    std::unique_ptr<bitmap32> bitmap = MakeBitmap(16, 16, [](int, int) { return Rgb(100, 100, 100); });
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(bitmap.get(), false, true, false, true));
    // A uniform level keeps its value times the level's weight, 1, 2/3, 1/3, then 0, truncated;
    // in single precision 1 - 2/3 is just under a third, so 66 gives 21.
    const int expected[] = {100, 100, 66, 21, 0};
    // Each level starts from the faded one above, so the weights multiply up: 100 * 2/3 gives 66,
    // then about a third of 66 gives 21, not a third of 100.
    for (int level = 0; level < 5; ++level) {
        std::vector<uint32_t> pixels = LevelPixels(*texture, level);
        // Stops the test before pixels[0] is read from a level that was never uploaded.
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(static_cast<int>(pixels[0] >> 24), expected[level]) << "level " << level;
        // A uniform image must stay uniform, edges included, so every texel has to equal the
        // first.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), pixels[0]), static_cast<long>(pixels.size()));
    }
}

TEST_F(Textures, ABitmapOverTheLimitsIsShrunkInPlace) {
    std::unique_ptr<bitmap32> bitmap =
        MakeBitmap(512, 256, [](int x, int) { return x < 256 ? Rgb(255, 0, 0) : Rgb(0, 0, 255); });
    std::unique_ptr<Render::Texture> texture(Render::NewTextureFromBitmap(bitmap.get(), false, false, false, false));
    // The caller's own bitmap changes size, so code that keeps it must read width and height again
    // after the build.
    EXPECT_EQ(bitmap->width, 256);
    EXPECT_EQ(bitmap->height, 128);
    EXPECT_EQ(bitmap->pixels[0], Rgb(255, 0, 0));
    // The colours meet at x = 256, between two pairs of columns, so halving never mixes them. With
    // the new width of 256, index 255 ends the first row and 256 * 127 + 255 is the last pixel.
    EXPECT_EQ(bitmap->pixels[255], Rgb(0, 0, 255));
    EXPECT_EQ(bitmap->pixels[256 * 127 + 255], Rgb(0, 0, 255));
    // A texture made from a bitmap has no file name, so the quotes are empty.
    EXPECT_EQ(LastConsoleLine(), "OGLTexture::Init(): shrinking bitmap '' from (512 x 256)");
    EXPECT_EQ(LevelPixels(*texture, 0), std::vector<uint32_t>(bitmap->pixels, bitmap->pixels + 256 * 128));
}

TEST_F(Textures, AFileThatCannotBeReadThrowsNewTextureError) {
    std::string message;
    // If nothing is thrown, message stays empty and the comparison after the handler fails.
    try {
        std::unique_ptr<Render::Texture> texture(Render::NewTexture("missing.psd", false, false, false, false));
    } catch (const Render::NewTextureError& error) {
        message = error.Message();
        // Wrapping an error keeps its text and appends the outer file name after two spaces.
        Render::NewTextureError chained(error, "tree.psd");
        EXPECT_STREQ(chained.Message(), "Can't load bitmap named 'missing.psd'.  filename: tree.psd");
    }
    EXPECT_EQ(message, "Can't load bitmap named 'missing.psd'.");
    // The file opens with the PSD signature, so the load has to fail on what follows it, unlike
    // the missing file above.
    directory.Write("broken.psd", "8BPS not really");
    EXPECT_THROW(Render::NewTexture("broken.psd", false, false, false, false),
                 Render::NewTextureError);
}

}  // namespace
