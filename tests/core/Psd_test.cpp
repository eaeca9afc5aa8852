/*
 * Checks the PSD reader and writers by what ends up in files and pixels. Most tests build a file
 * byte by byte with the TestPsd helpers, save it as image.psd in a temporary directory and compare
 * the loaded pixels, sizes, console line or Error text with hand-computed values; others go
 * through a writer first. The fixture makes that directory the working directory, which is why the
 * tests can use bare file names. Loading has three outcomes that the tests keep apart: an image, a
 * null pointer for a file refused as a whole, and an Error for a malformed resource block.
 */
#include "core/Psd.h"

#include "core/Bitmap.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Utility.h"
#include "support/PsdBytes.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using TestEnvironment::ScopedChdir;
using TestEnvironment::TempDir;

namespace {

using TestPsd::Bytes;
using TestPsd::File;
using TestPsd::Header;
using TestPsd::HeaderFields;

// Fields not set here keep the HeaderFields defaults, so a test's header departs from the default
// one just in its channels and dimensions.
HeaderFields Sized(unsigned channels, uint32_t rows, uint32_t columns) {
    HeaderFields h;
    h.channels = channels;
    h.rows = rows;
    h.columns = columns;
    return h;
}

// The two bytes after the id are an empty name: a zero length and its padding. The declared length
// of 16 must match what follows, a 4-byte resolution and two 2-byte unit fields for each axis: 2 *
// (4 + 2 + 2).
Bytes ResolutionBlock(uint32_t horizontal, uint32_t vertical) {
    Bytes b;
    b.Text("8BIM").U16(1005).U16(0).U32(16);
    return b.U32(horizontal).U16(1).U16(1).U32(vertical).U16(1).U16(1);
}

// Resolutions are stored as 16.16 fixed point, so the whole number 72 goes in the upper 16 bits
// and the fraction is zero.
const uint32_t Ppi72 = 72u << 16;

class PsdFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Utility::CloseFileLog();
        Utility::SetDataPrefix("");
    }
    // TearDown runs before the fixture's members are destroyed, so the log is closed while the
    // temporary directory object still exists.
    void TearDown() override { Utility::CloseFileLog(); }

    // Each call overwrites the same image.psd, which is also the name the expected error and
    // console texts contain. Leaving out the size pointers means that no size is asked for. A
    // refused file gives an empty pointer; an Error passes through to the test.
    std::unique_ptr<bitmap32> Load(const Bytes& bytes, float* widthSize = nullptr, float* heightSize = nullptr) {
        dir.Write("image.psd", bytes.Str());
        return std::unique_ptr<bitmap32>(LoadPSD("image.psd", widthSize, heightSize));
    }

    // Keep this order: inside is initialised from dir, and destruction in reverse order ends the
    // directory change before the directory object itself goes.
    TempDir dir;
    ScopedChdir inside{dir.Path()};
};

// --- Writers and reader round trips ------------------------------------------

class PsdRoundTrip : public PsdFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(PsdRoundTrip, WritePSDFlipsTheBottomUpBufferAndLoadsBackTheSamePixels) {
    const bool alpha = GetParam();
    const int width = 5, height = 3;
    std::vector<uint8_t> buffer(width * height * 4);
    // 7 is odd, so the 60 values are all different modulo 256, and a swapped row, column or
    // channel cannot pass by coincidence.
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_TRUE(WritePSD("shot.psd", buffer.data(), width, height, alpha));

    std::unique_ptr<bitmap32> image(LoadPSD("shot.psd"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row 0 of the image is the last row in memory. For x = 0, y = 0 the offset is (2 * 5
            // + 0) * 4 = 40, where the buffer holds 283 - 256 = 27.
            const uint8_t* p = &buffer[((height - 1 - y) * width + x) * 4];
            // A loaded pixel has red in its top byte and alpha in its lowest. A file written
            // without alpha comes back opaque, whatever the fourth source byte was.
            uint32_t expected = p[0] << 24 | p[1] << 16 | p[2] << 8 | (alpha ? p[3] : 0xffu);
            EXPECT_EQ(image->pixels[y * width + x], expected) << "at " << x << ", " << y;
        }
    }
}

TEST_P(PsdRoundTrip, WriteBitmapLoadsBackTheSamePixels) {
    const bool alpha = GetParam();
    bitmap32 source(4, 6);
    // Each step adds the same amount, so the 24 pixels differ: the first is 0x01020304, the second
    // 0x02048648. Their low bytes are mostly not 0xff, which lets the RGB run show that alpha was
    // dropped.
    for (int i = 0; i < 24; ++i) source.pixels[i] = 0x01020304u * static_cast<uint32_t>(i + 1) + 0x8040u * i;
    ASSERT_TRUE(PSD::WriteBitmap("tex.psd", source, alpha));

    // A negative size cannot come from a resolution, so -1 still being there afterwards proves
    // that the loader did not write to the outputs.
    float width = -1.0f, height = -1.0f;
    std::unique_ptr<bitmap32> image(LoadPSD("tex.psd", &width, &height));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 4);
    ASSERT_EQ(image->height, 6);
    for (int i = 0; i < 24; ++i) {
        // The index is the same on both sides: unlike WritePSD, WriteBitmap keeps the row order.
        uint32_t expected = alpha ? source.pixels[i] : (source.pixels[i] | 0xffu);
        EXPECT_EQ(image->pixels[i], expected) << "pixel " << i;
    }
    EXPECT_EQ(width, -1.0f) << "no resolution asked: no resources, sizes untouched";
    EXPECT_EQ(height, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(RgbAndRgba, PsdRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Rgba" : "Rgb"; });

TEST_F(PsdFiles, WritePSDWritesTheLastMemoryRowFirstChannelByChannel) {
    // Memory rows top to bottom: A = (1..8), B = (11..18); the file holds B then A per channel.
    const uint8_t buffer[16] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(WritePSD("rows.psd", buffer, 2, 2, true));
    Bytes expected = File(Sized(4, 2, 2), Bytes(), 0, Bytes());
    for (int c = 0; c < 4; ++c) {
        // For c = 0 this appends 11, 15, 1, 5: the first channel of B's two pixels, then of A's.
        // The whole file is compared as bytes, so the header and the empty sections are checked
        // too.
        expected.U8(11 + c).U8(15 + c).U8(1 + c).U8(5 + c);
    }
    EXPECT_EQ(dir.Read("rows.psd"), expected.Str());
}

TEST_F(PsdFiles, WriteBitmapWithAResolutionReadsBackThatResolution) {
    bitmap32 source(256, 384);
    memset(source.pixels, 0x80, sizeof(uint32_t) * 256 * 384);
    ASSERT_TRUE(PSD::WriteBitmap("tree.psd", source, true, 72.0f));
    float width = 0.0f, height = 0.0f;
    std::unique_ptr<bitmap32> image(LoadPSD("tree.psd", &width, &height));
    ASSERT_TRUE(image);
    // 2836.8 pixels per metre is 72 * 39.4, and the factor 100 turns metres into centimetres,
    // giving about 9.02.
    EXPECT_NEAR(width, 256 / 2836.8f * 100, 0.001f);
    EXPECT_NEAR(height, 256 / 2836.8f * 100, 0.001f) << "the height counts the 256 rows of the largest power of two";
}

TEST_F(PsdFiles, ABitmapWrittenForAWorldSizeLoadsWithThatSize) {
    bitmap32 source(64, 128);
    memset(source.pixels, 0, sizeof(uint32_t) * 64 * 128);
    // 64 pixels over 2.5 cm are 2560 pixels per metre. The same resolution serves both axes, so
    // 128 rows come to 5.0 cm; 128 is a power of two and counts in full.
    ASSERT_TRUE(PSD::WriteBitmap("stamp.psd", source, true, PSD::PixelsPerInchFor(64, 2.5f)));
    float width = 0.0f, height = 0.0f;
    std::unique_ptr<bitmap32> image(LoadPSD("stamp.psd", &width, &height));
    ASSERT_TRUE(image);
    EXPECT_NEAR(width, 2.5f, 1e-4f);
    EXPECT_NEAR(height, 5.0f, 2e-4f);
}

TEST_F(PsdFiles, WritersReplaceTheTargetOnlyThroughACompleteFile) {
    bitmap32 source(1, 1);
    source.pixels[0] = 0x11223344u;
    ASSERT_TRUE(PSD::WriteBitmap("one.psd", source, true));
    EXPECT_EQ(TestEnvironment::NamesIn(dir.Path()), std::vector<std::string>{"one.psd"})
        << "the temporary file is renamed over the target";
    dir.Write("blocked/keep.txt", "x");
    EXPECT_FALSE(PSD::WriteBitmap("blocked", source, true)) << "a directory in the way fails the save";
    EXPECT_FALSE(PSD::WriteBitmap("missing-dir/one.psd", source, true));
    EXPECT_FALSE(WritePSD("missing-dir/one.psd", reinterpret_cast<const uint8_t*>(source.pixels), 1, 1, true));
    // Comparing the whole listing shows a leftover temporary file without the test having to know
    // its name, and shows that the earlier one.psd survived the failed saves.
    EXPECT_EQ(TestEnvironment::NamesIn(dir.Path()), (std::vector<std::string>{"blocked", "one.psd"}))
        << "a failed save leaves no temporary file";
}

// --- Resolution resource ---------------------------------------------------

struct ResolutionCase {
    const char* name;
    uint32_t rows, columns;
    uint32_t horizontal, vertical;
    float width, height;  // expected sizes in centimetres
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.name; }

class PsdResolution : public PsdFiles, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(PsdResolution, GivesTheSizeInCentimetres) {
    const ResolutionCase& c = GetParam();
    HeaderFields h = Sized(3, c.rows, c.columns);
    // Another block first, with an odd-length name and odd data, to be skipped with its padding.
    Bytes resources;
    // The length byte and "ab" take 3 bytes and are padded to 4, and so are the 3 data bytes. A
    // reader that forgot either padding would look for the next 8BIM signature one byte early.
    resources.Text("8BIM").U16(1000).U8(2).Text("ab").U8(0).U32(3).Text("xyz").U8(0);
    resources.Append(ResolutionBlock(c.horizontal, c.vertical));
    float width = 0.0f, height = 0.0f;
    std::unique_ptr<bitmap32> image =
        Load(File(h, resources, 0, Bytes().Repeat(0x40, 3 * c.rows * c.columns)), &width, &height);
    ASSERT_TRUE(image);
    EXPECT_NEAR(width, c.width, c.width * 1e-4f);
    EXPECT_NEAR(height, c.height, c.height * 1e-4f);
    EXPECT_EQ(image->pixels[0], 0x404040ffu);
}

const float Cm72 = 256 / 2836.8f * 100;  // 256 pixels at 72 pixels per inch: about 9.02 cm

// The first case has more rows than a power of two, so 384 counts as 256 and the height equals the
// width. In the last case 8 rows at 144 pixels per inch are as tall as 4 at 72, which catches an
// exchange of the two axes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PsdResolution,
    ::testing::Values(ResolutionCase{"Ppi72Rows384", 384, 256, Ppi72, Ppi72, Cm72, Cm72},
                      ResolutionCase{"Rows16", 16, 256, Ppi72, Ppi72, Cm72, 16 / 2836.8f * 100},
                      ResolutionCase{"DifferentAxes", 8, 8, Ppi72, Ppi72 * 2, 8 / 2836.8f * 100, 4 / 2836.8f * 100}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.name); });

// One pixel per metre would make an image model or a snowflake hundreds of units wide.
TEST_F(PsdFiles, SizesAreLeftAloneWithoutAUsableResolution) {
    HeaderFields h;
    Bytes data = Bytes().Repeat(0, 12);
    Bytes other;
    // A well-formed block with another id: the section is not empty, yet it holds no resolution.
    other.Text("8BIM").U16(1036).U16(0).U32(4).U32(0);
    const std::string line = "LoadPSD(): 'image.psd' has no usable resolution; its size stays\n";
    struct Case {
        const char* name;
        Bytes resources;
        bool sizeAsked;
        std::string consoleLine;
    };
    // The console line needs both a resource section with something in it and a caller who asked
    // for sizes, so the first and last cases expect silence.
    const Case cases[] = {
        {"no resources", Bytes(), true, ""},
        {"another block only", other, true, line},
        {"a zero resolution", ResolutionBlock(0, 0), true, line},
        {"a zero vertical resolution", ResolutionBlock(Ppi72, 0), true, line},
        {"no size asked for", other, false, ""},
    };
    for (const Case& c : cases) {
        // Without clearing, a silent case would find the line left by the case before it.
        Console::ClearOutput();
        float width = 7.0f, height = 8.0f;
        ASSERT_TRUE(c.sizeAsked ? Load(File(h, c.resources, 0, data), &width, &height) : Load(File(h, c.resources, 0, data)))
            << c.name;
        EXPECT_EQ(width, 7.0f) << c.name;
        EXPECT_EQ(height, 8.0f) << c.name;
        EXPECT_EQ(Console::GetLine(1), c.consoleLine) << c.name;
    }
}

TEST_F(PsdFiles, ABrokenResourceBlockThrowsErrorNamingTheFile) {
    HeaderFields h;
    Bytes data = Bytes().Repeat(0, 12);
    Bytes badSignature;
    badSignature.Text("8BIX").U16(1005).U16(0).U32(0);
    Bytes pastTheSection;
    // The block claims 1000 data bytes but the section ends after 16.
    pastTheSection.Text("8BIM").U16(1005).U16(0).U32(1000).Repeat(0, 16);
    Bytes strayBytes = ResolutionBlock(Ppi72, Ppi72);
    // Two bytes remain after a complete block, too few for another block's signature, id, name and
    // length.
    strayBytes.U16(0);
    struct Case { const char* name; Bytes resources; const char* message; };
    const Case cases[] = {
        {"bad signature", badSignature, "PSDRead: image resource block has unknown signature.  filename: image.psd"},
        {"data past the section", pastTheSection,
         "PSDRead: image resource block runs past the end of the resources.  filename: image.psd"},
        {"bytes too few for a block", strayBytes,
         "PSDRead: image resource block runs past the end of the resources.  filename: image.psd"},
    };
    for (const Case& c : cases) {
        try {
            // No sizes are requested here, and the Error is still expected: the blocks are checked
            // whether or not anyone wants the resolution.
            Load(File(h, c.resources, 0, data));
            ADD_FAILURE() << c.name << ": no Error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.Message(), c.message) << c.name;
        }
    }
}

// --- Channels and compression --------------------------------------------------

TEST_F(PsdFiles, ChannelsFillRedGreenBlueAlphaAndTheRestAreIgnored) {
    HeaderFields h = Sized(5, 1, 2);
    Bytes data;
    // Channels are stored one after another, two bytes each here. Pixel 0 takes the first byte of
    // each pair, 10 20 30 40, and the fifth pair is ignored.
    data.U8(0x10).U8(0x11).U8(0x20).U8(0x21).U8(0x30).U8(0x31).U8(0x40).U8(0x41).U8(0x50).U8(0x51);
    std::unique_ptr<bitmap32> five = Load(File(h, Bytes(), 0, data));
    ASSERT_TRUE(five);
    EXPECT_EQ(five->pixels[0], 0x10203040u);
    EXPECT_EQ(five->pixels[1], 0x11213141u);

    // The bytes stay the same, so 0x40 and 0x41 now lie after the last declared channel and must
    // not be taken for alpha.
    h.channels = 3;
    std::unique_ptr<bitmap32> three = Load(File(h, Bytes(), 0, data));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->pixels[0], 0x102030ffu) << "a file without alpha is opaque";
    EXPECT_EQ(three->pixels[1], 0x112131ffu);
}

TEST_F(PsdFiles, PackBitsRunsAreOneStreamPerChannel) {
    HeaderFields h = Sized(3, 2, 65);  // 130 bytes per channel
    Bytes data;
    data.Repeat(0, 3 * 2 * 2);                     // per-row byte counts, skipped
    // A control byte n above 128 repeats the next byte 257 - n times: 129 gives 128 and 255 gives
    // 2, which fills the 130 bytes. A row is 65 bytes, so the first run does not stop at the row's
    // end.
    data.U8(129).U8(0xaa).U8(255).U8(0xbb);        // red: 128 + 2 repeats, across the row boundary
    data.U8(128).U8(0).U8(0x01).U8(130).U8(0xcc);  // green: no-op, 1 literal, 127 repeats...
    // Green already has 1 + 127 bytes, so just 2 of these 128 fit. The other 126 are dropped;
    // carried over, they would spoil the start of blue.
    data.U8(129).U8(0xdd);                         // ...then a run of 128 cut at the channel's end
    data.U8(1).U8(0x02).U8(0x03).U8(253).U8(0x04); // blue: 2 literals, 4 repeats, then the file ends
    std::unique_ptr<bitmap32> image = Load(File(h, Bytes(), 1, data));
    ASSERT_TRUE(image);
    auto channel = [&](int i, int shift) { return (image->pixels[i] >> shift) & 0xff; };
    for (int i = 0; i < 130; ++i) {
        EXPECT_EQ(channel(i, 24), i < 128 ? 0xaau : 0xbbu) << "red " << i;
        EXPECT_EQ(channel(i, 16), i == 0 ? 0x01u : i < 128 ? 0xccu : 0xddu) << "green " << i;
        // Blue gets 2 + 4 bytes before the data ends, and the remaining 124 are expected to be
        // zero.
        EXPECT_EQ(channel(i, 8), i == 0 ? 0x02u : i == 1 ? 0x03u : i < 6 ? 0x04u : 0u) << "blue " << i;
        EXPECT_EQ(channel(i, 0), 0xffu);
    }
}

struct PackBitsCase {
    const char* name;
    std::vector<uint8_t> input;
    size_t count;
    std::vector<uint8_t> output;
    // The next channel starts where this one stopped reading, so the file position matters as much
    // as the output.
    long consumed;  // bytes of input read
};

void PrintTo(const PackBitsCase& c, std::ostream* out) { *out << c.name; }

class PsdPackBits : public ::testing::TestWithParam<PackBitsCase> {};

TEST_P(PsdPackBits, DecodesRunsUpToTheCountOrTheEnd) {
    const PackBitsCase& c = GetParam();
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    if (!c.input.empty()) fwrite(c.input.data(), 1, c.input.size(), file);
    rewind(file);
    // Four guard bytes beyond the count reveal a run that is not cut in time.
    std::vector<uint8_t> out(c.count + 4, 0x5a);
    size_t produced = PSD::DecodePackBits(file, out.data(), c.count);
    // Comparing whole vectors also checks the returned count, which is smaller than c.count when
    // the input ends early.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + produced), c.output);
    for (size_t i = c.count; i < out.size(); ++i) EXPECT_EQ(out[i], 0x5a) << "wrote past the count at " << i;
    EXPECT_EQ(ftell(file), c.consumed);
    fclose(file);
}

std::vector<uint8_t> Filled(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

// Cut runs are still read whole. Control 3 announces 4 literals; with room for 2, all 4 are
// consumed, so the position is 1 + 4 = 5. In TruncatedRepeat the control 250 has no value byte
// after it, so it adds nothing to the output.
INSTANTIATE_TEST_SUITE_P(
    Runs, PsdPackBits,
    ::testing::Values(PackBitsCase{"Control255RepeatsTwice", {255, 7}, 2, {7, 7}, 2},
                      PackBitsCase{"Control129Repeats128Times", {129, 9}, 128, Filled(128, 9), 2},
                      PackBitsCase{"Control0CopiesOneLiteral", {0, 3, 0, 4}, 2, {3, 4}, 4},
                      PackBitsCase{"Control128DoesNothing", {128, 128, 1, 5, 6}, 2, {5, 6}, 5},
                      PackBitsCase{"RepeatCutAtTheCount", {129, 9, 0, 1}, 3, {9, 9, 9}, 2},
                      PackBitsCase{"LiteralCutAtTheCountStillConsumed", {3, 1, 2, 3, 4, 0, 8}, 2, {1, 2}, 5},
                      PackBitsCase{"TruncatedLiteral", {4, 1, 2}, 8, {1, 2}, 3},
                      PackBitsCase{"TruncatedRepeat", {0, 1, 250}, 8, {1}, 3},
                      PackBitsCase{"EmptyFile", {}, 8, {}, 0}),
    [](const ::testing::TestParamInfo<PackBitsCase>& info) { return std::string(info.param.name); });

// --- Bad and truncated files ---------------------------------------------------

TEST_F(PsdFiles, UnsupportedTruncatedOrOversizedFilesGiveNull) {
    // Each use starts from a fresh default header and changes what its case is about, so a refusal
    // can be put down to that change.
    auto with = [](auto change) {
        HeaderFields h;
        change(h);
        return h;
    };
    Bytes data = Bytes().Repeat(0, 12);
    Bytes good = File(HeaderFields(), Bytes(), 0, data);
    Bytes plenty = Bytes().Repeat(0, 4097 * 4096 / 64);  // enough file for any size refused below
    struct Case { const char* name; Bytes bytes; };
    // The limits are approached from one side at a time: 30001 x 1 has few pixels but too long a
    // side, and 4097 x 4096 is one row over the largest image. 64 x 64 needs 4096 / 64 = 64 bytes
    // and the file has 52. 65536 x 65536 is 2^32, which would be 0 in 32 bits.
    std::vector<Case> cases = {
        {"grayscale", File(with([](HeaderFields& h) { h.mode = 1; }), Bytes(), 0, data)},
        {"16-bit", File(with([](HeaderFields& h) { h.depth = 16; }), Bytes(), 0, data)},
        {"bad signature", File(with([](HeaderFields& h) { h.signature = "8BPX"; }), Bytes(), 0, data)},
        {"version 2", File(with([](HeaderFields& h) { h.version = 2; }), Bytes(), 0, data)},
        {"17 channels", File(with([](HeaderFields& h) { h.channels = 17; }), Bytes(), 0, data)},
        {"compression 2", File(HeaderFields(), Bytes(), 2, data)},
        {"no rows", File(with([](HeaderFields& h) { h.rows = 0; }), Bytes(), 0, data)},
        {"no columns", File(with([](HeaderFields& h) { h.columns = 0; }), Bytes(), 0, data)},
        {"all-ones rows", File(with([](HeaderFields& h) { h.rows = 0xffffffffu; }), Bytes(), 0, data)},
        {"rows past the format", File(with([](HeaderFields& h) { h.rows = 30001; h.columns = 1; }), Bytes(), 0, plenty)},
        {"too many pixels", File(with([](HeaderFields& h) { h.rows = 4097; h.columns = 4096; }), Bytes(), 0, plenty)},
        {"far too small for its size", File(with([](HeaderFields& h) { h.rows = 64; h.columns = 64; }), Bytes(), 0, data)},
        {"30000 x 30000", File(with([](HeaderFields& h) { h.rows = 30000; h.columns = 30000; }), Bytes(), 0, data)},
        {"product wraps 32 bits", File(with([](HeaderFields& h) { h.rows = 65536; h.columns = 65536; }), Bytes(), 0, data)},
        {"empty file", Bytes()},
        {"colour mode data past the end", Header(HeaderFields()).U32(1000).Repeat(0, 20)},
        {"resources past the end", Header(HeaderFields()).U32(0).U32(1000).Repeat(0, 20)},
        {"layers past the end", Header(HeaderFields()).U32(0).U32(0).U32(1000).Repeat(0, 20)},
        {"no compression field", Header(HeaderFields()).U32(0).U32(0).U32(0).U8(0)},
    };
    // The header is 26 bytes, followed by three 4-byte section lengths and the 2-byte compression
    // field. 25, 29, 33 and 37 each stop one byte short of a field's end; 26 and 38 stop exactly
    // between fields.
    for (size_t cut : {1, 4, 13, 25, 26, 29, 33, 37, 38}) {
        cases.push_back({"header cut short", Bytes().Text(good.Str().substr(0, cut))});
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.bytes)) << c.name << " (" << c.bytes.Size() << " bytes)";
    }
    EXPECT_EQ(LoadPSD("missing.psd"), nullptr);
}

TEST_F(PsdFiles, TheLargestImageLoadsFromAsFewBytesAsPackBitsCouldHoldIt) {
    HeaderFields h = Sized(3, 4096, 4096);
    // 26 header bytes, three empty section lengths of 4 bytes and 2 bytes of compression.
    const size_t headerBytes = 40;
    // Two bytes of PackBits give at most 128, or 64 for each input byte, so the bound is 16777216
    // / 64 = 262144. It applies to the whole file, header included, which is why headerBytes is
    // subtracted below.
    const size_t fewest = 4096 * 4096 / 64;
    std::unique_ptr<bitmap32> image = Load(File(h, Bytes(), 0, Bytes().Repeat(0x21, fewest - headerBytes)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], 0x21ffffffu) << "cut short in the red channel: the rest reads as all ones";
    EXPECT_EQ(image->pixels[4096 * 4096 - 1], 0xffffffffu);
    EXPECT_FALSE(Load(File(h, Bytes(), 0, Bytes().Repeat(0x21, fewest - headerBytes - 1))));
}

TEST_F(PsdFiles, RawDataCutShortReadsAsAllOnes) {
    HeaderFields h = Sized(4, 2, 2);
    Bytes data;
    data.U8(0x10).U8(0x11).U8(0x12).U8(0x13).U8(0x20);  // red, then one green byte
    std::unique_ptr<bitmap32> image = Load(File(h, Bytes(), 0, data));
    ASSERT_TRUE(image);
    // Five of the 16 bytes exist: pixel 0 has red and green, pixel 3 just red. Raw data that is
    // absent reads as 0xff, unlike PackBits data, which leaves zeros.
    EXPECT_EQ(image->pixels[0], 0x1020ffffu);
    EXPECT_EQ(image->pixels[3], 0x13ffffffu);
}

TEST_F(PsdFiles, PackBitsCountTableCutShortEndsEveryChannel) {
    HeaderFields h = Sized(4, 100, 2);
    // The count table for 4 channels of 100 rows would take 800 bytes and 10 are there. Skipping
    // it ends the file, so nothing is decoded and even alpha stays 0.
    std::unique_ptr<bitmap32> image = Load(File(h, Bytes(), 1, Bytes().Repeat(0, 10)));
    ASSERT_TRUE(image);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(image->pixels[i], 0u);
}

TEST_F(PsdFiles, DamagedFilesLoadFailOrThrowErrorButNothingElse) {
    HeaderFields h = Sized(4, 3, 5);
    Bytes resources;
    resources.Text("8BIM").U16(1000).U8(1).Text("n").U32(2).U16(7).Append(ResolutionBlock(Ppi72, Ppi72));
    Bytes packed = Bytes().Repeat(0, 4 * 3 * 2);
    // Three literals leave room for 12 of the 15 bytes, and 244 asks for 13 repeats, so one is
    // cut. The 128 is then read as a no-op at the start of the next channel. The undamaged file
    // thus already exercises these edges.
    for (int c = 0; c < 4; ++c) packed.U8(2).U8(1).U8(2).U8(3).U8(244).U8(c).U8(128);
    const std::string originals[] = {File(h, resources, 1, packed).Str(),
                                     File(h, resources, 0, Bytes().Repeat(9, 60)).Str()};
    unsigned seed = 12345;
    // A fixed seed repeats the same damage on every run, so a failure can be reproduced. The shift
    // drops the low bits, which have short periods in this kind of generator.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (const std::string& original : originals) {
        ASSERT_TRUE(Load(Bytes().Text(original))) << "damage starts from a good file";
        for (int trial = 0; trial < 1500; ++trial) {
            std::string damaged = original;
            for (int n = 1 + next() % 4; n > 0; --n) damaged[next() % damaged.size()] = static_cast<char>(next());
            if (next() % 4 == 0) damaged.resize(next() % damaged.size());
            // An image, a null pointer and an Error are all acceptable. Another exception type
            // would escape this handler and fail the test.
            try {
                Load(Bytes().Text(damaged));
            } catch (const Error&) {
            }
        }
    }
}

TEST_F(PsdFiles, PSDReadLeavesTheFileAtTheSectionsEnd) {
    Bytes resources = ResolutionBlock(Ppi72, Ppi72 / 2);
    // The second block has the resolution id but 8 data bytes instead of 16. It must be skipped
    // without replacing the values already read from the first.
    resources.Text("8BIM").U16(1005).U16(0).U32(8).Repeat(0, 8);  // too short to be a resolution
    // The extra text gives the file something beyond the section, so that reading too far changes
    // the final position.
    dir.Write("res.bin", resources.Str() + "after");
    Utility::FilePtr file(fopen("res.bin", "rb"));
    ASSERT_TRUE(file);
    float horizontal = 1.0f, vertical = 1.0f;
    PSDRead(&horizontal, &vertical, file.get(), static_cast<uint32_t>(resources.Size()));
    EXPECT_NEAR(horizontal, 2836.8f, 0.01f);
    // The vertical value is half of 72, and 36 * 39.4 = 1418.4 pixels per metre.
    EXPECT_NEAR(vertical, 1418.4f, 0.01f);
    EXPECT_EQ(ftell(file.get()), static_cast<long>(resources.Size()));
}

}  // namespace
