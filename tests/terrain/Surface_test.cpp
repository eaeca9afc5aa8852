// The surface types and the shade table: chains with their stored and halved levels, the refused
// textures, the parameters by index, the shade table from an image or the ramp and its reloads,
// and the composition of a node texture.
#include "terrain/Surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Psd.h"
#include "core/Utility.h"
#include "support/TestEnvironment.h"

namespace {

using TestEnvironment::ScopedChdir;
using TestEnvironment::TempDir;

// The position is the type's index, as used by GetType and by the coverage bytes: 4 is powder, 8
// is water. The names also form the file names, followed by variant 0 or 1.
const char* const TypeNames[] = {"forest", "ice", "granular", "hardpack", "powder", "rock", "sand", "asphalt", "water"};
constexpr int TypeCount = 9;

// Red is the top byte and alpha the lowest, fixed at 255. Red is cast first because shifting an
// int of 128 or more left by 24 would overflow it.
uint32_t Pixel(int r, int g, int b) { return static_cast<uint32_t>(r) << 24 | g << 16 | b << 8 | 255; }
// Each type's texture in a colour of its own: red from the type, green from the variant.
uint32_t TypeColour(int type, int variant) { return Pixel(20 * type + 10, variant == 0 ? 100 : 200, 50); }

void WriteImage(const TempDir& dir, const std::string& name, const bitmap32& image) {
    ASSERT_TRUE(PSD::WriteBitmap(dir.File(name).c_str(), image, false)) << name;
}

void WriteSolid(const TempDir& dir, const std::string& name, int width, int height, uint32_t colour) {
    bitmap32 image(width, height);
    std::fill(image.pixels, image.pixels + width * height, colour);
    WriteImage(dir, name, image);
}

// LoadTypes reads its images from the working directory here, as the data prefix is empty and
// inside points at dir. SetUp writes a full set of 18 solid 8 x 8 textures, and each test replaces
// just the ones it is about.
class SurfaceTypes : public ::testing::Test {
protected:
    SurfaceTypes() : inside(dir.Path()) {}
    void SetUp() override {
        Utility::SetDataPrefix("");
        for (int t = 0; t < TypeCount; ++t)
            for (int v = 0; v < 2; ++v) WriteSolid(dir, Name(t, v), 8, 8, TypeColour(t, v));
    }
    void TearDown() override { Surface::FreeTypes(); }

    static std::string Name(int type, int variant) { return std::string(TypeNames[type]) + std::to_string(variant) + ".psd"; }

    // Must stay before inside: members are built in this order, so dir.Path() is ready for inside,
    // and they are destroyed in reverse.
    TempDir dir;
    ScopedChdir inside;
};

TEST_F(SurfaceTypes, NineTypesLoadWithTheirParametersAndOutOfRangeIndicesGiveForests) {
    Surface::LoadTypes();
    ASSERT_EQ(Surface::GetTypeCount(), 9);
    EXPECT_FLOAT_EQ(Surface::GetType(4)->p[0], 0.4f) << "powder";
    EXPECT_FLOAT_EQ(Surface::GetType(4)->p[3], 600.0f);
    EXPECT_FLOAT_EQ(Surface::GetType(8)->p[4], 8.0f) << "water";
    for (int index : {0, 9, 12, -1}) {
        EXPECT_EQ(Surface::GetType(index), Surface::GetType(0)) << index;
        EXPECT_FLOAT_EQ(Surface::GetType(index)->p[1], 0.7f) << index << ": forest's";
    }
    // Halving 8 reaches 1 at level 3, and the sizes stay at 1 from there instead of falling to 0.
    // A solid colour averages to itself, so every level still shows the type's colour.
    const int sizes[Surface::ChainLevels] = {8, 4, 2, 1, 1, 1, 1, 1};
    for (int level = 0; level < Surface::ChainLevels; ++level) {
        const bitmap32& texture = Surface::GetTexture(5, 1, level);
        EXPECT_EQ(texture.width, sizes[level]) << level;
        EXPECT_EQ(texture.height, sizes[level]) << level;
        EXPECT_EQ(texture.pixels[0], TypeColour(5, 1)) << level;
    }
    // TearDown frees the types a second time after this, so FreeTypes must accept having nothing
    // left. With no types loaded the fallback to forest has nothing to give either, and GetType
    // returns null.
    Surface::FreeTypes();
    EXPECT_EQ(Surface::GetTypeCount(), 0);
    EXPECT_EQ(Surface::GetType(0), nullptr);
}

// The height 384 is 256 rows for level 0 plus 128 for level 1.
TEST_F(SurfaceTypes, AnImageOneAndAHalfTimesAsHighAsWideStoresTwoLevels) {
    // Level 0 red over 256 rows; level 1 blue in the left half of the next 128; beside it green,
    // which no level takes.
    bitmap32 chain(256, 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 256; ++x) chain.pixels[y * 256 + x] = y < 256 ? Pixel(255, 0, 0) : x < 128 ? Pixel(0, 0, 255) : Pixel(0, 255, 0);
    WriteImage(dir, "forest0.psd", chain);
    // Every texture must be as wide as the first one, so the others have to be 256 wide as well.
    for (int t = 0; t < TypeCount; ++t)
        for (int v = 0; v < 2; ++v)
            if (t != 0 || v != 0) WriteSolid(dir, Name(t, v), 256, 256, TypeColour(t, v));
    Surface::LoadTypes();
    for (int level = 0; level < Surface::ChainLevels; ++level) {
        const bitmap32& texture = Surface::GetTexture(0, 0, level);
        ASSERT_EQ(texture.width, 256 >> level) << level;
        ASSERT_EQ(texture.height, 256 >> level) << level;
        // Blue from level 2 on shows that the halving starts from the stored level 1; starting
        // from level 0 would give red. Any green would mean that columns past 127 were read.
        const uint32_t expected = level == 0 ? Pixel(255, 0, 0) : Pixel(0, 0, 255);
        for (int i = 0; i < texture.width * texture.height; ++i) ASSERT_EQ(texture.pixels[i], expected) << level << ", " << i;
    }
    EXPECT_EQ(Surface::GetTexture(1, 0, 1).pixels[0], TypeColour(1, 0)) << "a square image: levels 1 to 7 halved";
}

TEST_F(SurfaceTypes, TexturesTheChainsCannotHoldAreRefusedNamingTheFile) {
    struct Case {
        const char* file;
        int width, height;
        const char* message;
    };
    // Each row passes the checks before the one it is meant to fail. The 4 x 8 image, for
    // instance, has a power of two as its width and is high enough, so only the comparison with
    // the first texture's width of 8 refuses it.
    const Case cases[] = {
        {"forest0.psd", 12, 12, "Surface texture 'forest0.psd' is 12 pixels wide, not a power of two."},
        {"forest0.psd", 8, 6, "Surface texture 'forest0.psd' is 6 pixels high, less than its width 8."},
        {"ice1.psd", 16, 16, "Surface texture 'ice1.psd' is 16 pixels wide, the first one 8."},
        {"water1.psd", 4, 8, "Surface texture 'water1.psd' is 4 pixels wide, the first one 8."},
    };
    for (const Case& c : cases) {
        WriteSolid(dir, c.file, c.width, c.height, Pixel(1, 2, 3));
        try {
            Surface::LoadTypes();
            ADD_FAILURE() << c.file << ": no Error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.Message(), c.message);
        }
        // Back to a size that loads, so that the next case fails on its own file. LoadTypes runs
        // again after each Error with no FreeTypes between, so a failed load must not stop a later
        // one.
        WriteSolid(dir, c.file, 8, 8, Pixel(1, 2, 3));
    }
    ASSERT_EQ(remove(dir.File("sand1.psd").c_str()), 0);
    try {
        Surface::LoadTypes();
        ADD_FAILURE() << "no Error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Can't load image 'sand1.psd'.");
    }
}

TEST_F(SurfaceTypes, ANodeTextureTilesItsTypesAtWorldFixedPlacesUnderTheShade) {
    // Forest's first texture: a different colour at each texel.
    bitmap32 patterned(8, 8);
    // Red gives the column and green the row, so a pixel of the result tells which texel it came
    // from.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) patterned.pixels[y * 8 + x] = Pixel(x * 30, y * 30, 255);
    WriteImage(dir, "forest0.psd", patterned);
    Surface::LoadTypes();
    Surface::LoadShadeTable("none.psd");  // the ramp: byte 255 is (255, 255, 240)
    std::vector<uint8_t> light(Surface::TileTexels, 255), coverage(Surface::TileTexels, 0);
    std::vector<uint16_t> noise(Surface::TileTexels, 0);
    // Texel 0 keeps the plain inputs. Texels 1 to 3 each change what they test: an index out of
    // range, the noise bit, and a type together with a darker light.
    coverage[1] = 12;     // beyond the nine types: the last one, water
    noise[2] = 0x8000;    // the second texture
    coverage[3] = 4;
    light[3] = 100;       // (100, 100, 125)
    bitmap32 target(64, 64);
    Surface::ComposeNodeTexture(target, 3, 5, 6, light.data(), coverage.data(), noise.data());
    // Each channel is multiplied by the shade and divided by 256, rounding down. Even the
    // brightest shade takes a little away: 90 * 255 >> 8 is 89, and 255 * 240 >> 8 is 239.
    auto shaded = [](uint32_t texel, int r, int g, int b) {
        return Pixel(((texel >> 24) * r) >> 8, (((texel >> 16) & 255) * g) >> 8, (((texel >> 8) & 255) * b) >> 8);
    };
    EXPECT_EQ(target.pixels[0], shaded(Pixel(90, 150, 255), 255, 255, 240)) << "forest at column 3, row 5";
    // This is row 4, column 6 of the target, so the texture position is (3 + 6, 5 + 4) = (9, 9),
    // which wraps at 8 to (1, 1).
    EXPECT_EQ(target.pixels[64 * 4 + 6], shaded(Pixel(30, 30, 255), 255, 255, 240)) << "column 9 wraps to 1, row 9 to 1";
    EXPECT_EQ(target.pixels[1], shaded(TypeColour(8, 0), 255, 255, 240));
    EXPECT_EQ(target.pixels[2], shaded(TypeColour(0, 1), 255, 255, 240)) << "noise bit 15: forest's second texture";
    EXPECT_EQ(target.pixels[3], shaded(TypeColour(4, 0), 100, 100, 125));
    // Level 8 nodes (scale 10) take chain level 4, a 1 x 1 texture here.
    Surface::ComposeNodeTexture(target, 0, 0, 10, light.data(), coverage.data(), noise.data());
    // The chain level is the scale less 6: scale 6 read level 0 above, and 10 reads level 4. At 1
    // x 1 every position wraps to its single texel.
    EXPECT_EQ(target.pixels[0], shaded(Surface::GetTexture(0, 0, 4).pixels[0], 255, 255, 240));
}

// Surface::Open runs in an empty directory, so each test begins with the ramp. It follows
// Lua::Open, and the scripts can then call shadetable_reset.
class ShadeTable : public ::testing::Test {
protected:
    ShadeTable() : inside(dir.Path()) {}
    void SetUp() override {
        Utility::SetDataPrefix("");
        Lua::Open();
        Surface::Open();
    }

    // A copy, so a value taken earlier does not change when another table is loaded.
    static std::vector<int> Shade(int value) {
        const uint8_t* s = Surface::GetShade(value);
        return {s[0], s[1], s[2]};
    }
    void WriteTable(const std::string& name, int width, int red) {
        bitmap32 image(width, 1);
        // Red tells which file was loaded, green and blue which pixel was read: entry 100 of a
        // table with red 7 is (7, 100, 155).
        for (int i = 0; i < width; ++i) image.pixels[i] = Pixel(red, i, 255 - i);
        WriteImage(dir, name, image);
    }

    TempDir dir;
    ScopedChdir inside;
};

TEST_F(ShadeTable, AnImageOf256PixelsGivesItsColoursAndAnythingLessTheRamp) {
    EXPECT_EQ(Shade(100), (std::vector<int>{100, 100, 125})) << "no shadetable.psd: the ramp";
    EXPECT_EQ(Shade(255), (std::vector<int>{255, 255, 240}));
    EXPECT_EQ(Shade(0), (std::vector<int>{0, 0, 50}));
    WriteTable("shadetable.psd", 256, 7);
    Surface::LoadShadeTable("shadetable.psd");
    EXPECT_EQ(Shade(100), (std::vector<int>{7, 100, 155}));
    Console::ClearOutput();
    WriteTable("short.psd", 16, 7);
    Surface::LoadShadeTable("short.psd");
    // Pixel 10 does exist in the 16-pixel image and would give (7, 10, 245). The ramp's (10, 10,
    // 57) shows that a short image is not used in part.
    EXPECT_EQ(Shade(10), (std::vector<int>{10, 10, 57})) << "the ramp stands in";
    EXPECT_STREQ(Console::GetLine(1), "Shade table 'short.psd' has under 256 pixels: a grey ramp stands in.");
    Console::ClearOutput();
    Surface::LoadShadeTable("missing.psd");
    EXPECT_STREQ(Console::GetLine(1), "") << "a missing image says nothing";
}

TEST_F(ShadeTable, TheLuaFunctionAndTheDebugKeyReloadIt) {
    WriteTable("shadetable.psd", 256, 1);
    WriteTable("dusk.psd", 256, 2);
    ASSERT_TRUE(Lua::DoString("shadetable_reset('dusk.psd')"));
    EXPECT_EQ(Shade(0)[0], 2);
    ASSERT_TRUE(Lua::DoString("shadetable_reset()"));
    EXPECT_EQ(Shade(0)[0], 1) << "shadetable.psd without an argument";
    ASSERT_TRUE(Lua::DoString("shadetable_reset('../dusk.psd')"));
    // A refused name leaves the loaded table alone: red stays 1, where the ramp would give 0.
    EXPECT_EQ(Shade(0)[0], 1) << "a name leading out of the data directory is not opened";
    EXPECT_STREQ(Console::GetLine(1), "Shade table '../dusk.psd' is not a file name of the data directory.");

    // Rewriting the file changes nothing by itself. The first Update, with the key up, must still
    // show the old red 1; only the second, with the key down, reads the new 3.
    WriteTable("shadetable.psd", 256, 3);
    const InputSample sample = {};
    Config::SetInt("F4Pressed", 0);
    Surface::Update(sample);
    EXPECT_EQ(Shade(0)[0], 1);
    Config::SetInt("F4Pressed", 1);
    Surface::Update(sample);
    EXPECT_EQ(Shade(0)[0], 3) << "Ctrl+F4 reloads shadetable.psd";
    // The fixture does not restore Config, so the key is released here for whatever runs next in
    // the process.
    Config::SetInt("F4Pressed", 0);
}

}  // namespace
