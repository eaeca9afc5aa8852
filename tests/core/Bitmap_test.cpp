/*
 * Tests the image halving filters and the disc and triangle fillers of Bitmap on memory with guard
 * words around it. The filter tests go through RunFilter, which copies the source into one guarded
 * array, hands the filter a second one and returns what was written there. The raster tests wrap a
 * bitmap32 in GuardedBitmap, draw in Ink on Background and compare a text picture or, for
 * clipping, the same shape drawn into a larger bitmap. The cases sit in tables whose names are
 * streamed into the failure text.
 */
#include "core/Bitmap.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Guard, Background and Ink must all differ, since GuardsIntact and Picture tell them apart by
// exact value.
const uint32_t Guard = 0xA5C3E10Fu;
const uint32_t Background = 0x11223344u;
const uint32_t Ink = 0xFF8000C0u;
// Counted in words on each side; a stray write is noticed only if it lands within this distance of
// the array.
const int Margin = 64;

// A pixel array with guard words on both sides, so any read or write outside it shows.
class GuardedPixels {
public:
    // The count used for the size is the parameter, not the member, which is declared after words
    // and so set later. Everything starts as Guard, then the middle is filled.
    explicit GuardedPixels(size_t count, uint32_t fill) : words(count + 2 * Margin, Guard), count(count) {
        std::fill(Data(), Data() + count, fill);
    }
    explicit GuardedPixels(const std::vector<uint32_t>& pixels) : GuardedPixels(pixels.size(), 0) {
        std::copy(pixels.begin(), pixels.end(), Data());
    }
    // The vector is not resized after construction, so the pointer holds for the object's life;
    // GuardedBitmap relies on that.
    uint32_t* Data() { return words.data() + Margin; }
    std::vector<uint32_t> Pixels() const { return {words.begin() + Margin, words.begin() + Margin + count}; }
    // Finds writes only. A stray read shows up as a wrong result instead, because the guard value
    // gets into the sum.
    bool GuardsIntact() const {
        for (int i = 0; i < Margin; ++i)
            if (words[i] != Guard || words[Margin + count + i] != Guard) return false;
        return true;
    }

private:
    std::vector<uint32_t> words;
    size_t count;
};

// A bitmap32 whose pixels live in guarded memory while the test paints it.
class GuardedBitmap {
public:
    // The members are set in the order they are declared: owned saves the pointer that image was
    // built with, and only then does the body switch it. Declaring owned above image would save a
    // pointer that is not set yet.
    GuardedBitmap(int width, int height)
        : image(width, height), memory(static_cast<size_t>(width) * height, Background), owned(image.pixels) {
        image.pixels = memory.Data();
    }
    // Gives image its first pointer back before it is destroyed, so that it never ends while
    // holding memory that belongs to the vector.
    ~GuardedBitmap() { image.pixels = owned; }
    GuardedBitmap(const GuardedBitmap&) = delete;
    GuardedBitmap& operator=(const GuardedBitmap&) = delete;

    bitmap32* Image() { return &image; }
    bool GuardsIntact() const { return memory.GuardsIntact(); }
    // Rows follow each other without padding. Nothing checks the range, so x and y must lie inside
    // the image.
    uint32_t At(int x, int y) const { return image.pixels[static_cast<size_t>(y) * image.width + x]; }
    // One line per row: '#' for Ink, '.' for Background, '?' for anything else.
    std::string Picture() const {
        std::string text;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) text += At(x, y) == Ink ? '#' : At(x, y) == Background ? '.' : '?';
            text += '\n';
        }
        return text;
    }

private:
    bitmap32 image;
    GuardedPixels memory;
    uint32_t* owned;
};

using Filter = std::function<void(int, int, const uint32_t*, uint32_t*)>;

// Runs the filter on guarded copies and checks that it stayed inside both arrays.
std::vector<uint32_t> RunFilter(const Filter& filter, int width, int height, const std::vector<uint32_t>& source) {
    GuardedPixels in(source);
    // Each side is halved, rounding down but never below one: 5 x 7 gives 2 x 3 = 6 pixels, 1 x 5
    // gives 1 x 2 = 2.
    size_t outCount = static_cast<size_t>(std::max(1, width / 2)) * std::max(1, height / 2);
    // The destination starts as Guard too, so an output pixel the filter skips comes back with
    // that value and fails the comparison.
    GuardedPixels out(outCount, Guard);
    filter(width, height, in.Data(), out.Data());
    EXPECT_TRUE(in.GuardsIntact());
    EXPECT_TRUE(out.GuardsIntact()) << "wrote outside the destination";
    EXPECT_EQ(in.Pixels(), source) << "changed the source";
    return out.Pixels();
}

// Puts one value in all four bytes: Bytes(4) is 0x04040404. Above 255 it would carry into the next
// byte.
uint32_t Bytes(uint32_t value) { return value * 0x01010101u; }

// --- Halve -------------------------------------------------------------------------

TEST(BitmapHalve, AveragesEachByteOfTwoByTwoBlocks) {
    // Each byte becomes (sum of four + 2) >> 2. For "top byte" that is (1019 + 2) >> 2 = 255 in
    // the highest byte and (255 + 2) >> 2 = 64 = 0x40 in the lowest. The carry row has sums such
    // as 0x10 + 0x50 + 0x90 + 0xD0 = 0x1C0, which need more than eight bits before the shift gives
    // 0x70.
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint32_t> source, expected;
    } cases[] = {
        {"rounds (3 + 2) >> 2", 2, 2, {Bytes(0), Bytes(1), Bytes(1), Bytes(1)}, {Bytes(1)}},
        {"full bytes stay full", 2, 2, {Bytes(255), Bytes(255), Bytes(255), Bytes(255)}, {Bytes(255)}},
        {"bytes do not carry into each other", 2, 2,
         {0x10203040u, 0x50607080u, 0x90A0B0C0u, 0xD0E0F000u}, {0x70809060u}},
        {"top byte", 2, 2, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFE0000FFu}, {0xFF000040u}},
        {"1 x 4 pairs rows", 1, 4, {Bytes(4), Bytes(8), Bytes(0), Bytes(1)}, {Bytes(6), Bytes(1)}},
        {"4 x 1 pairs columns", 4, 1, {Bytes(4), Bytes(8), Bytes(0), Bytes(1)}, {Bytes(6), Bytes(1)}},
        {"3 x 2 uses the left block", 3, 2, {Bytes(4), Bytes(8), Bytes(255), Bytes(12), Bytes(16), Bytes(255)},
         {Bytes(10)}},
        {"1 x 1 is copied", 1, 1, {0x12345678u}, {0x12345678u}},
        {"odd last row and column dropped", 3, 3,
         {Bytes(0), Bytes(4), Bytes(99), Bytes(8), Bytes(12), Bytes(99), Bytes(99), Bytes(99), Bytes(99)},
         {Bytes(6)}},
        {"4 x 2 two blocks", 4, 2, {Bytes(0), Bytes(0), Bytes(8), Bytes(8), Bytes(0), Bytes(0), Bytes(8), Bytes(9)},
         {Bytes(0), Bytes(8)}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunFilter(Bitmap::Halve, c.width, c.height, c.source), c.expected) << c.name;
}

// --- The 4x4 kernel ------------------------------------------------------------------

const Filter HalveFiltered = Bitmap::HalveFiltered;
const Filter HalveSharpenedBy1 = [](int w, int h, const uint32_t* s, uint32_t* d) {
    Bitmap::HalveSharpened(w, h, s, d, 1.0f);
};

struct FilterCase {
    const char* name;
    Filter filter;
};
// Must stay below the two Filter objects it copies: within one source file such objects are
// initialised in the order of their definitions.
const FilterCase AllFilters[] = {{"Halve", Bitmap::Halve}, {"HalveFiltered", HalveFiltered},
                                 {"HalveSharpened", HalveSharpenedBy1}};

TEST(BitmapFilters, UniformImagesStayUniformAndStayInBounds) {
    // Every size has its own mix of corner, edge and interior weights; a tap outside the image
    // would pick up a guard word and break the uniform value.
    const int sizes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 7}, {6, 6}, {7, 2}, {2, 7}, {16, 16}};
    // Four different bytes, so swapped or mixed channels show as well.
    const uint32_t value = 0x64C80A37u;
    for (const FilterCase& f : AllFilters) {
        for (const auto& size : sizes) {
            std::vector<uint32_t> source(static_cast<size_t>(size[0]) * size[1], value);
            std::vector<uint32_t> out = RunFilter(f.filter, size[0], size[1], source);
            for (uint32_t pixel : out)
                ASSERT_EQ(pixel, value) << f.name << " of " << size[0] << " x " << size[1];
        }
    }
}

// With a side of one pixel the kernel filters must match Halve exactly. Here that means (4 + 8 +
// 1) >> 1 = 6 and (200 + 1 + 1) >> 1 = 101, with the fifth pixel dropped.
TEST(BitmapFilters, SmallImagesTakeTheBoxRule) {
    const std::vector<uint32_t> column = {Bytes(4), Bytes(8), Bytes(200), Bytes(1), Bytes(7)};
    std::vector<uint32_t> box = RunFilter(Bitmap::Halve, 1, 5, column);
    EXPECT_EQ(RunFilter(HalveFiltered, 1, 5, column), box);
    EXPECT_EQ(RunFilter(HalveSharpenedBy1, 1, 5, column), box);
    EXPECT_EQ(RunFilter(HalveFiltered, 5, 1, column), box);
}

// A 4 x 4 image, 0 but for the given pixels.
std::vector<uint32_t> Sparse(std::initializer_list<std::pair<int, uint32_t>> pixels) {
    // Indices run row by row, so 5 is row 1, column 1. They must stay below 16, as nothing checks
    // them.
    std::vector<uint32_t> image(16, 0);
    for (const auto& p : pixels) image[p.first] = p.second;
    return image;
}

// For the dot, 68 x 20 / 73 = 18.6 is cut to 18 and 68 x -2 / 73 = -1.9 clamps to 0. The two
// filters differ only at (1, 1), where 68 / 73 = 0.93: the filtered one adds a quarter before
// cutting and gets 1, the sharpened one gets 0.
TEST(BitmapFilters, KernelWeighsTheRingAndNormalisesByTheTapsUsed) {
    // One pixel of 68 at row 1, column 1. Every output here is a corner or edge pixel whose
    // taps weigh 73 in all: the pixel weighs 20 for output (0, 0), -2 for (0, 1) and (1, 0),
    // and 1 for (1, 1).
    std::vector<uint32_t> dot = Sparse({{5, Bytes(68)}});
    // A bright top-left block: 80 x 255 / 73 clamps to 255; 255 / 73 = 3.49 at (1, 1).
    std::vector<uint32_t> block = Sparse({{0, Bytes(255)}, {1, Bytes(255)}, {4, Bytes(255)}, {5, Bytes(255)}});
    // In the last row the negative sums of the one used byte must clamp to 0 on their own, without
    // borrowing from the byte above.
    struct Case {
        const char* name;
        Filter filter;
        std::vector<uint32_t> source, expected;
    } cases[] = {
        {"filtered dot", HalveFiltered, dot, {Bytes(18), Bytes(0), Bytes(0), Bytes(1)}},  // 0.93 + 0.25 -> 1
        {"sharpened dot", HalveSharpenedBy1, dot, {Bytes(18), Bytes(0), Bytes(0), Bytes(0)}},  // 0.93 -> 0
        {"filtered block", HalveFiltered, block, {Bytes(255), Bytes(0), Bytes(0), Bytes(3)}},
        {"sharpened block", HalveSharpenedBy1, block, {Bytes(255), Bytes(0), Bytes(0), Bytes(3)}},
        {"one byte only", HalveFiltered, Sparse({{5, 68u << 16}}), {18u << 16, 0, 0, 1u << 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunFilter(c.filter, 4, 4, c.source), c.expected) << c.name;
}

// The weight multiplies the normalised value, which is then cut to a whole number and held within
// 0 to 255: 255 x 0.5 = 127.5 gives 0x7F, 200 x 2 = 400 gives 255, and 100 x -1 gives 0.
TEST(BitmapFilters, SharpenedWeightScalesEveryByteIncludingAlpha) {
    struct Case {
        float weight;
        uint32_t value, expected;
    } cases[] = {
        {1.0f, Bytes(100), Bytes(100)}, {0.5f, Bytes(100), Bytes(50)}, {0.0f, Bytes(100), 0},
        {2.0f, Bytes(200), Bytes(255)}, {0.5f, 0xFF0080FFu, 0x7F00407Fu}, {-1.0f, Bytes(100), 0},
    };
    for (const Case& c : cases) {
        Filter sharpen = [&](int w, int h, const uint32_t* s, uint32_t* d) { Bitmap::HalveSharpened(w, h, s, d, c.weight); };
        // 6 x 4 halves to 3 x 2, hence 24 source pixels and 6 expected ones.
        std::vector<uint32_t> out = RunFilter(sharpen, 6, 4, std::vector<uint32_t>(24, c.value));
        EXPECT_EQ(out, std::vector<uint32_t>(6, c.expected)) << "weight " << c.weight;
    }
}

// --- Rasterisers --------------------------------------------------------------------

TEST(BitmapFillDisc, FillsRoundedRowsAndSpans) {
    // Rows and span ends are rounded to the nearest integer, and both ends are drawn. With radius
    // 2 at (4, 4), row 3 has a half width of sqrt(4 - 1) = 1.73, so its span from 2.27 to 5.73
    // covers columns 2 to 6.
    struct Case {
        const char* name;
        float cx, cy, radius;
        const char* picture;
    } cases[] = {
        {"radius 0 fills one pixel", 5.2f, 5.2f, 0.0f,
         "........\n........\n........\n........\n........\n.....#..\n........\n........\n"},
        {"ties round to even", 2.5f, 2.5f, 0.0f,
         "........\n........\n..#.....\n........\n........\n........\n........\n........\n"},
        {"radius 2", 4.0f, 4.0f, 2.0f,
         "........\n........\n....#...\n..#####.\n..#####.\n..#####.\n....#...\n........\n"},
        {"negative radius fills nothing", 4.0f, 4.0f, -1.0f,
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
    };
    for (const Case& c : cases) {
        GuardedBitmap bitmap(8, 8);
        Bitmap::FillDisc(bitmap.Image(), Ink, c.cx, c.cy, c.radius);
        EXPECT_EQ(bitmap.Picture(), c.picture) << c.name;
    }
}

// A span runs from the rounded left edge up to, but not including, the rounded right edge, and the
// row of the lowest vertex is left out. In the general case row 4 has its edges at 1.6 and 4,
// which fills columns 2 and 3.
TEST(BitmapFillTriangle, FillsRowsBetweenTheEdges) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1, x2, y2;
        const char* picture;
    } cases[] = {
        {"three vertices on one row", 1, 3, 6, 3, 4, 3,
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
        {"flat top", 0, 0, 4, 0, 0, 4,
         "####....\n###.....\n##......\n#.......\n........\n........\n........\n........\n"},
        {"general, any vertex order", 2, 6, 1, 1, 6, 2,
         "........\n........\n.#####..\n.####...\n..##....\n..#.....\n........\n........\n"},
        {"flat bottom", 4, 1, 1, 6, 7, 6,
         "........\n........\n...##...\n...##...\n..####..\n..####..\n........\n........\n"},
    };
    for (const Case& c : cases) {
        GuardedBitmap bitmap(8, 8);
        Bitmap::FillTriangle(bitmap.Image(), Ink, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(bitmap.Picture(), c.picture) << c.name;
    }
}

// A shape in the small bitmap's coordinates, drawn by offset.
using Shape = std::function<void(bitmap32*, float offset)>;

Shape Disc(float cx, float cy, float r) {
    return [=](bitmap32* image, float o) { Bitmap::FillDisc(image, Ink, cx + o, cy + o, r); };
}

Shape Triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    return [=](bitmap32* image, float o) {
        Bitmap::FillTriangle(image, Ink, x0 + o, y0 + o, x1 + o, y1 + o, x2 + o, y2 + o);
    };
}

TEST(BitmapRasterisers, ShapesReachingOutsideAreClipped) {
    struct Case {
        const char* name;
        Shape shape;
    } cases[] = {
        {"disc across the left edge", Disc(-1, 3, 3)},
        {"disc across the top edge", Disc(4, -2, 4)},
        {"disc across the right edge", Disc(9, 4, 3)},
        {"disc across the bottom edge", Disc(4, 10, 3.5f)},
        {"disc over a corner", Disc(0, 0, 5)},
        {"disc around the whole bitmap", Disc(4, 4, 20)},
        {"disc wholly above and left", Disc(-10, -10, 3)},
        {"disc wholly right", Disc(30, 4, 2)},
        {"triangle across top and left", Triangle(-3, -2, 6, 1, 1, 9.5f)},
        {"triangle across every edge", Triangle(2, -6, 12.25f, 3, -4, 12)},
        {"triangle across the bottom right corner", Triangle(5, 5, 14, 7, 6.5f, 15)},
        {"triangle around the whole bitmap", Triangle(-20, -20, 30, -20, 4, 30)},
        {"triangle wholly above", Triangle(-9, -9, 12, -9, 5, -1)},
        {"triangle wholly below", Triangle(0, 9, 8, 10, 3, 20)},
    };
    // The offset puts the 8 x 8 window at rows and columns 24 to 31, so the disc of radius 20
    // spans 8 to 48 and is not cut. It has to be even because ties round to even: 2.5 gives 2 and
    // 26.5 gives 26, but with an offset of 25, 27.5 would give 28, one pixel off.
    const int small = 8, big = 56, offset = 24;
    for (const Case& c : cases) {
        GuardedBitmap clipped(small, small);
        c.shape(clipped.Image(), 0);
        EXPECT_TRUE(clipped.GuardsIntact()) << c.name;

        // The same shape drawn whole into a larger bitmap gives the pixels to expect.
        GuardedBitmap whole(big, big);
        c.shape(whole.Image(), static_cast<float>(offset));
        ASSERT_TRUE(whole.GuardsIntact()) << c.name;
        // The guards miss a span that runs past the right edge, as it lands in the next row, still
        // inside the array. This comparison catches it.
        for (int y = 0; y < small; ++y)
            for (int x = 0; x < small; ++x)
                ASSERT_EQ(clipped.At(x, y), whole.At(x + offset, y + offset)) << c.name << " at " << x << ", " << y;
    }
}

// Rows and columns must be clipped before they are looped over, or the huge shapes would take some
// 2e9 rows, and before they become int, since C++ leaves that conversion undefined when the value
// is out of range. A shape with a NaN draws nothing.
TEST(BitmapRasterisers, ExtremeCoordinatesStayInBoundsAndFinish) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string empty = "........\n";
    const std::string full = "########\n";
    auto rows = [](const std::string& row, int count) {
        std::string text;
        for (int y = 0; y < count; ++y) text += row;
        return text;
    };
    // For the triangle far beyond the int range, the edge from (1e30, 2) to (-1e30, 4) crosses x =
    // 0 at row 3. That row is therefore filled from column 0 on, the rows below lie wholly inside,
    // and row 2 has no width.
    struct Case {
        const char* name;
        Shape shape;
        std::string picture;
    } cases[] = {
        {"huge triangle", Triangle(-1e9f, -1e9f, 1e9f, -1e9f, 0, 1e9f), rows(full, 8)},
        {"triangle far beyond the int range", Triangle(-1e30f, 4, 1e30f, 2, 3, 1e30f), rows(empty, 3) + rows(full, 5)},
        {"triangle with a NaN vertex", Triangle(1, 1, nan, 4, 6, 6), rows(empty, 8)},
        {"huge disc", Disc(4, 4, 1e9f), rows(full, 8)},
        {"infinite disc", Disc(4, 4, inf), rows(full, 8)},
        {"disc with a NaN radius", Disc(4, 4, nan), rows(empty, 8)},
        {"disc with a NaN centre", Disc(nan, 4, 3), rows(empty, 8)},
        {"disc far outside", Disc(-1e30f, 1e30f, 5), rows(empty, 8)},
    };
    for (const Case& c : cases) {
        GuardedBitmap bitmap(8, 8);
        c.shape(bitmap.Image(), 0);
        EXPECT_TRUE(bitmap.GuardsIntact()) << c.name;
        EXPECT_EQ(bitmap.Picture(), c.picture) << c.name;
    }
}

}  // namespace
