// The generated images: deterministic, readable by the game's PSD reader, of one size that
// tiles, with levels laid out as the surface loader reads them, and a contact sheet to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "support/Png.h"
#include "support/TestEnvironment.h"
#include "tools/lib/TextureSynth.h"

namespace {

using TestEnvironment::NamesIn;
using TestEnvironment::Png;
using TestEnvironment::TempDir;

// Runs the make_images tool once for the suite, loads what it wrote with LoadPSD and measures the
// pixels. A pixel is a 32-bit word with red in the top byte and alpha in the lowest, which Channel
// takes apart. A Level is a square view into a bitmap that it does not own; the tiling and mean
// colour checks work on such views, and StoredLevels derives them from an image's height. The
// loaded images are shared by the tests and stay alive until the suite's teardown. The last test
// draws a sheet for the eye.
const char* const Types[] = {"forest", "ice", "granular", "hardpack", "powder", "rock", "sand", "asphalt", "water"};

// Nine types with two variants each make 18 names, from forest0.psd to water1.psd.
std::vector<std::string> TextureNames() {
    std::vector<std::string> names;
    for (const char* type : Types)
        for (const char* variant : {"0", "1"}) names.push_back(std::string(type) + variant + ".psd");
    return names;
}

// Returns void because ASSERT_EQ leaves the function with a plain return. The quotes keep a
// directory name with spaces in one shell argument.
void Generate(const std::string& directory) {
    const std::string command = TestEnvironment::BuildDir() + "/tools/make_images '" + directory + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Channels 0 to 3 are red, green, blue and alpha: c 2 shifts by 8, and of 0xCEE2E3FF channel 0 is
// 0xCE.
int Channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (24 - 8 * c)) & 0xff); }

// One stored level of a texture: size x size pixels starting at row top.
struct Level {
    // Borrowed: the view is valid only as long as the bitmap lives.
    const bitmap32* image;
    int top, size;
    // The row stride is the width of the whole image and not size, because a smaller level fills
    // only the left part of its rows.
    uint32_t At(int x, int y) const { return image->pixels[static_cast<size_t>(top + y) * image->width + x]; }
};

// The absolute differences of red, green and blue added up, from 0 to 765; alpha does not count.
int Difference(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int c = 0; c < 3; ++c) sum += std::abs(Channel(a, c) - Channel(b, c));
    return sum;
}

// The mean difference between column x and column x + 1 (wrapping), or between rows when down.
double NeighbourDifference(const Level& level, int x, bool down) {
    // With down set, x counts rows and i runs along them. For x = size - 1 the modulo pairs the
    // last line with the first, which is the seam that Tiles asks for.
    double sum = 0;
    for (int i = 0; i < level.size; ++i)
        sum += down ? Difference(level.At(i, x), level.At(i, (x + 1) % level.size))
                    : Difference(level.At(x, i), level.At((x + 1) % level.size, i));
    return sum / level.size;
}

// Whether the wrap-around seams of level differ no more than its own neighbouring columns and rows,
// give or take a tenth: waves and grooves make some neighbours differ more than others.
bool Tiles(const Level& level) {
    for (bool down : {false, true}) {
        double widest = 0;
        // Stops one short of the last line, so the seam itself never raises the limit it is
        // measured against.
        for (int x = 0; x + 1 < level.size; ++x) widest = std::max(widest, NeighbourDifference(level, x, down));
        // If the widest inner difference is 20, the seam may reach 22.5. The added 0.5 gives an
        // almost flat level some room.
        if (NeighbourDifference(level, level.size - 1, down) > 1.1 * widest + 0.5) return false;
    }
    return true;
}

double MeanChannel(const Level& level, int c) {
    double sum = 0;
    for (int y = 0; y < level.size; ++y)
        for (int x = 0; x < level.size; ++x) sum += Channel(level.At(x, y), c);
    return sum / (static_cast<double>(level.size) * level.size);
}

// The levels a surface type file stores: one plus the one bits right below the height's highest.
std::vector<Level> StoredLevels(const bitmap32& image) {
    // The position of the height's highest one bit. Width 64 and height 112 (binary 1110000) give
    // high 6 and a count of 3: levels of 64, 32 and 16 starting at rows 0, 64 and 96. The search
    // stops at bit 0, so a height of zero ends it too.
    int high = 31;
    while (high > 0 && !(image.height >> high & 1)) --high;
    int count = 1;
    while (high - count >= 0 && (image.height >> (high - count) & 1)) ++count;
    std::vector<Level> levels;
    // Levels lie one below the other, each half the size of the last. The step adds the stored
    // level's size to top before m goes up; the other order would add the next level's size. A
    // width shifted down to zero ends the list.
    for (int m = 0, top = 0; m < count && (image.width >> m) > 0; top += image.width >> m, ++m)
        levels.push_back({&image, top, image.width >> m});
    return levels;
}

class MakeImages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = new TempDir;
        scratch = new TempDir;
        Generate(directory->Path());
        // The reader logs what it opens into files-used.txt in the working directory, which is
        // kept out of the build tree.
        TestEnvironment::ScopedChdir inside{scratch->Path()};
        // The map takes ownership of the bitmap LoadPSD returns. A null result is stored as it is
        // and shows up in the null checks of the tests.
        for (const std::string& name : NamesIn(directory->Path()))
            images[name].reset(LoadPSD(directory->File(name).c_str()));
    }
    static void TearDownTestSuite() {
        images.clear();
        delete scratch;
        delete directory;
    }

    static TempDir* directory;
    static TempDir* scratch;
    // Keyed by file name. Looking up a name the tool did not write adds a null entry, which is why
    // the tests check the pointer before using it.
    static std::map<std::string, std::unique_ptr<bitmap32>> images;
};

TempDir* MakeImages::directory = nullptr;
TempDir* MakeImages::scratch = nullptr;
std::map<std::string, std::unique_ptr<bitmap32>> MakeImages::images;

TEST_F(MakeImages, WritesEveryImageTheSameOnEveryRun) {
    std::vector<std::string> expected = TextureNames();
    expected.push_back("shadetable.psd");
    expected.push_back("detail.psd");
    for (const char* pointer : {"cursor.psd", "arrow-cursor.psd", "cross-cursor.psd", "mapcursor.psd", "dropmarker.psd",
                                "rewind-icon.psd", "skydome.psd", "sunset_sky.psd", "snowing_sky.psd", "whiteout_sky.psd",
                                "cloud0.psd", "snowflake.psd", "snow-particle.psd"}) {
        expected.push_back(pointer);
    }
    // The two lists are compared element by element, so the 33 expected names have to be in sorted
    // order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(directory->Path()), expected);
    TempDir second;
    Generate(second.Path());
    // Comparing inside EXPECT_TRUE makes a mismatch print the image's name and not the bytes of
    // both files.
    for (const std::string& name : expected) EXPECT_TRUE(directory->Read(name) == second.Read(name)) << name;
}

TEST_F(MakeImages, TexturesShareOnePowerOfTwoSizeTileAndKeepTheirColourDownTheLevels) {
    const bitmap32* first = images["forest0.psd"].get();
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->width, 64);
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 is 64.
    EXPECT_EQ(first->width & (first->width - 1), 0) << first->width;
    for (const std::string& name : TextureNames()) {
        SCOPED_TRACE(name);
        const bitmap32* image = images[name].get();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, first->width);
        EXPECT_EQ(image->height, first->height);
        const std::vector<Level> levels = StoredLevels(*image);
        // The sizes add up to the height only if the height is made of the width and its
        // successive halves, as 64 + 32 + 16 = 112.
        int rows = 0;
        for (const Level& level : levels) rows += level.size;
        EXPECT_EQ(rows, image->height) << "the height holds whole levels";
        for (const Level& level : levels) {
            SCOPED_TRACE("level of " + std::to_string(level.size));
            // Each level is held against the largest one, so a drift in colour cannot build up
            // unseen from level to level.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(MeanChannel(level, c), MeanChannel(levels[0], c), 1.5);
            // Smaller levels have too few texels a column for its mean difference to be steady.
            if (level.size >= 64) {
                EXPECT_TRUE(Tiles(level));
            }
        }
    }
    // The check has teeth: a quarter cut out of a texture does not tile. (In the grainiest, such
    // as sand, a cut hides among the grains, from the eye as well.)
    for (const char* name : {"forest0.psd", "ice0.psd", "powder1.psd", "water0.psd"})
        EXPECT_FALSE(Tiles({images[name].get(), 0, first->width / 2})) << name;
}

TEST_F(MakeImages, VariantsOfATypeShareTheirMeanColour) {
    for (const char* type : Types) {
        const bitmap32* a = images[std::string(type) + "0.psd"].get();
        const bitmap32* b = images[std::string(type) + "1.psd"].get();
        ASSERT_TRUE(a && b) << type;
        // Compares the full-size levels alone, those that start at row 0 and are as wide as the
        // image.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(MeanChannel({a, 0, a->width}, c), MeanChannel({b, 0, b->width}, c), 1.0) << type << " channel " << c;
    }
}

TEST_F(MakeImages, ShadeTableRisesFromBlueShadeToWarmSunlight) {
    const bitmap32* table = images["shadetable.psd"].get();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->width, 256);
    ASSERT_EQ(table->height, 1);
    // The index is the amount of light, so no channel may fall from one entry to the next. Equal
    // neighbours must be allowed: blue starts above 60 and so can rise at most 194 times in 255
    // steps.
    for (int i = 1; i < 256; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_GE(Channel(table->pixels[i], c), Channel(table->pixels[i - 1], c)) << i;
    const uint32_t shade = table->pixels[0], sun = table->pixels[255];
    EXPECT_GT(Channel(shade, 2), Channel(shade, 0) + 20) << "shadows are blue";
    EXPECT_GT(Channel(shade, 2), 60) << "not black";
    EXPECT_GE(Channel(sun, 0), Channel(sun, 2) + 8) << "sunlight is warm";
    EXPECT_GE(Channel(sun, 2), 220) << "and nearly white";
}

TEST_F(MakeImages, DetailGrainIsDarkAndTiles) {
    const bitmap32* detail = images["detail.psd"].get();
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->width, 256);
    ASSERT_EQ(detail->height, 256) << "one level: the game makes the smaller ones";
    const Level level{detail, 0, detail->width};
    EXPECT_TRUE(Tiles(level));
    // Taken over all three channels together, so one bright channel is enough to reach the lower
    // limit and also to break the upper one.
    int brightest = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(MeanChannel(level, c), 12.0) << "added to the ground, it lightens it by little";
        EXPECT_GT(MeanChannel(level, c), 2.0) << "but by something";
        for (int i = 0; i < detail->width * detail->height; ++i) brightest = std::max(brightest, Channel(detail->pixels[i], c));
    }
    EXPECT_GT(brightest, 30) << "its specks show";
    EXPECT_LT(brightest, 80);
}

TEST_F(MakeImages, SkiesHoldFifteenColoursFromTheHorizonUpAndTheDefaultSkyStartsAsTheGamesOwn) {
    for (const char* name : {"skydome.psd", "sunset_sky.psd", "snowing_sky.psd", "whiteout_sky.psd"}) {
        SCOPED_TRACE(name);
        const bitmap32* sky = images[name].get();
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->width, 15);
        // Every row must repeat the first, so a sky's colour depends on the column alone, with
        // column 0 at the horizon.
        for (int y = 1; y < sky->height; ++y)
            for (int x = 0; x < sky->width; ++x) EXPECT_EQ(sky->pixels[y * sky->width + x], sky->pixels[x]);
    }
    const uint32_t builtIn[] = {0xCEE2E3FF, 0xA1BBC8FF, 0x768EB9FF, 0x4874A1FF, 0x42659BFF};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(images["skydome.psd"]->pixels[k], builtIn[k]) << k;
    const uint32_t sunsetHorizon = images["sunset_sky.psd"]->pixels[0];
    EXPECT_GT(Channel(sunsetHorizon, 0), Channel(sunsetHorizon, 2) + 80) << "an orange horizon";
    const uint32_t whiteout = images["whiteout_sky.psd"]->pixels[0];
    for (int c = 0; c < 3; ++c) EXPECT_GE(Channel(whiteout, c), 230) << "a white one";
}

TEST_F(MakeImages, CloudsTileWithTheirCoverageInAlphaAndTheFlakeIsFourCentimetresAcross) {
    const bitmap32* clouds = images["cloud0.psd"].get();
    ASSERT_NE(clouds, nullptr);
    ASSERT_EQ(clouds->width, clouds->height);
    EXPECT_TRUE(Tiles({clouds, 0, clouds->width}));
    EXPECT_FALSE(Tiles({clouds, 0, clouds->width / 2})) << "the check has teeth";
    // Alpha below 10 counts as clear and above 150 as cloud. What lies between counts as neither,
    // so the two need not add up to the whole image.
    long clear = 0, cloudy = 0;
    for (int i = 0; i < clouds->width * clouds->height; ++i) {
        clear += (clouds->pixels[i] & 0xFF) < 10;
        cloudy += (clouds->pixels[i] & 0xFF) > 150;
    }
    const long texels = static_cast<long>(clouds->width) * clouds->height;
    EXPECT_GT(clear, texels / 4) << "blue sky between the clouds";
    EXPECT_GT(cloudy, texels / 6) << "and clouds";

    TestEnvironment::ScopedChdir inside{scratch->Path()};
    float width = 0, height = 0;
    // Loaded a second time because the shared map keeps only the bitmap; the size comes back
    // through the two extra pointers.
    std::unique_ptr<bitmap32> flake(LoadPSD(directory->File("snowflake.psd").c_str(), &width, &height));
    ASSERT_NE(flake, nullptr);
    EXPECT_NEAR(width, 4.0f, 0.01f);
    EXPECT_NEAR(height, 4.0f, 0.01f);
    const int side = flake->width;
    EXPECT_EQ(flake->pixels[(side / 2) * side + side / 2] & 0xFF, 255u) << "opaque in the middle";
    EXPECT_EQ(flake->pixels[0] & 0xFF, 0u) << "clear in the corners";
}

TEST_F(MakeImages, TheSnowParticleIsASoftWhiteClumpOnATransparentGroundWithoutAResolution) {
    const bitmap32* speck = images["snow-particle.psd"].get();
    ASSERT_NE(speck, nullptr);
    EXPECT_EQ(speck->width, 32);
    EXPECT_EQ(speck->height, 32);
    // The value -1 cannot be a real size, so finding it unchanged after the load shows that the
    // file states no resolution.
    float width = -1.0f, height = -1.0f;
    TestEnvironment::ScopedChdir inside{scratch->Path()};
    std::unique_ptr<bitmap32> again(LoadPSD(directory->File("snow-particle.psd").c_str(), &width, &height));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(width, -1.0f) << "no resolution: the game draws it at its default size";
    auto alpha = [speck](int x, int y) { return static_cast<int>(speck->pixels[y * 32 + x] & 0xff); };
    for (int corner : {0, 31}) {
        EXPECT_EQ(alpha(corner, 0), 0);
        EXPECT_EQ(alpha(corner, 31), 0);
    }
    EXPECT_GE(alpha(16, 16), 200) << "dense in the middle";
    int partial = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = speck->pixels[y * 32 + x];
            // Counts the texels of the soft edge, neither nearly clear nor nearly opaque; a
            // hard-edged disc would have few.
            partial += alpha(x, y) > 20 && alpha(x, y) < 230;
            // Colour is checked only where the clump is more than half opaque. With red and green
            // free to be lower, a high blue admits both white and pale blue.
            if (alpha(x, y) > 128) {
                EXPECT_GE(Channel(p, 2), 230) << "white or a pale blue, at " << x << "," << y;
            }
        }
    }
    EXPECT_GE(partial, 60) << "with soft edges";
}

// For people to look at: the shade table as a strip, then per type texture 0 and texture 1 each
// tiled 2 x 2 in full light, and the two mixed by noise as the game mixes them, under bands of
// falling light.
TEST_F(MakeImages, WritesAContactSheet) {
    const bitmap32* table = images["shadetable.psd"].get();
    const bitmap32* first = images["forest0.psd"].get();
    ASSERT_TRUE(table && first);
    const int size = first->width, panel = 2 * size, gap = 8, strip = 24;
    // Three panels across with gaps around them, and nine rows below the strip: for textures of 64
    // the panel is 128 and the sheet 416 x 1264.
    const int width = 3 * panel + 4 * gap, height = 2 * gap + strip + 9 * (panel + gap);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 40);
    // Multiplies the texel by the shade table's entry for light, channel by channel. The shift by
    // 8 divides by 256, so full white under a full white shade gives 254.
    auto put = [&](int x, int y, uint32_t texel, int light) {
        const uint32_t shade = table->pixels[light];
        for (int c = 0; c < 3; ++c)
            rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(Channel(texel, c) * Channel(shade, c) >> 8);
    };
    // A white texel under rising light shows the table itself. The scaling spreads all 256 entries
    // over the strip, its last column reaching index 255.
    for (int y = 0; y < strip; ++y)
        for (int x = 0; x < width - 2 * gap; ++x) put(gap + x, gap + y, 0xffffffffu, x * 256 / (width - 2 * gap));
    const TextureSynth::Field mix = TextureSynth::GradientNoise(panel, 3, 3, 1);
    const int bands[] = {255, 200, 140, 80};
    // Nine is the number of entries in Types. The height above uses the same figure, so a new type
    // has to change both.
    for (int row = 0; row < 9; ++row) {
        const bitmap32* textures[2] = {images[std::string(Types[row]) + "0.psd"].get(),
                                       images[std::string(Types[row]) + "1.psd"].get()};
        ASSERT_TRUE(textures[0] && textures[1]) << Types[row];
        const int top = 2 * gap + strip + row * (panel + gap);
        for (int y = 0; y < panel; ++y)
            for (int x = 0; x < panel; ++x) {
                // The remainders repeat the texture twice in each direction, which puts its seams
                // in the middle of the panel where they can be seen.
                const size_t texel = static_cast<size_t>(y % size) * size + x % size;
                put(gap + x, top + y, textures[0]->pixels[texel], 255);
                put(2 * gap + panel + x, top + y, textures[1]->pixels[texel], 255);
                // Noise above 0 picks variant 1, otherwise variant 0. The light falls by quarters
                // of the panel: with a panel of 128, row 32 is the first under light 200.
                put(3 * gap + 2 * panel + x, top + y, textures[mix.At(x, y) > 0.0f]->pixels[texel], bands[y * 4 / panel]);
            }
    }
    const std::string path = TestEnvironment::OutputDir() + "/surface_textures.png";
    const std::string png = Png(width, height, rgb);
    TestEnvironment::ReplaceFile(path, png);
    // The size on disk must match the bytes in memory, which catches a sheet written only in part.
    EXPECT_EQ(std::filesystem::file_size(path), png.size()) << path;
}

}  // namespace
