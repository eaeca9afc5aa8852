// The GUI's own PSD reader: accepted and refused variants, channel defaults, PackBits, cut data.
#include "gamegui/GG_PSDRead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "support/PsdBytes.h"
#include "support/TestEnvironment.h"

namespace {

using TestEnvironment::TempDir;

// A raw file of four channels unless a test changes it.
struct PsdFile {
    TestPsd::HeaderFields header;
    unsigned compression = 0;
    std::string resources;  // the image resources section's bytes
    std::string data;       // everything after the compression field

    PsdFile() { header.channels = 4; }
};

// Resources and data go through Bytes as std::string, so the NUL bytes that the PackBits tests put
// into them are carried by length instead of ending the text.
std::string FileBytes(const PsdFile& f) {
    TestPsd::Bytes resources, data;
    return TestPsd::File(f.header, resources.Text(f.resources), f.compression, data.Text(f.data)).Str();
}

// Raw planes: plane c holds bytes base + 16 * c + pixel index.
std::string RawPlanes(int channels, int pixels, int base = 1) {
    std::string data;
    for (int c = 0; c < channels; ++c) {
        // Planes stay distinguishable as long as an image has at most 16 pixels. Pixel 0 of plane
        // 2 is 1 + 32 + 0 = 0x21, and the largest value used here, pixel 3 of plane 15, is 244,
        // which still fits a byte.
        for (int i = 0; i < pixels; ++i) data += static_cast<char>(base + 16 * c + i);
    }
    return data;
}

class PsdReader : public testing::Test {
protected:
    // Goes through a real file, because load takes a path. Each call overwrites image.psd, so a
    // test may load several variants in turn. The caller owns the returned image, and a refusal
    // arrives as an empty pointer.
    std::unique_ptr<GG_PSDRead::bitmap32> Load(const PsdFile& f) {
        dir.Write("image.psd", FileBytes(f));
        return std::unique_ptr<GG_PSDRead::bitmap32>(GG_PSDRead::load(dir.File("image.psd").c_str()));
    }
    TempDir dir;
};

TEST_F(PsdReader, RawFourChannelsGiveRedGreenBlueAlpha) {
    PsdFile f;
    f.data = RawPlanes(4, 4);
    auto image = Load(f);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    // Red sits in the top byte and alpha in the lowest. Pixel 0 takes the first byte of each
    // plane, 0x01, 0x11, 0x21 and 0x31. Pixel 3 has 3 added to each of them, so a mix-up of planes
    // or pixels changes the value.
    EXPECT_EQ(image->pixels[0], 0x01112131u);
    EXPECT_EQ(image->pixels[3], 0x04142434u);
}

struct ChannelCase {
    int channels;
    uint32_t firstPixel;
};

class PsdChannels : public PsdReader, public testing::WithParamInterface<ChannelCase> {};

// Absent green and blue become 0 and absent alpha becomes 0xff, so one channel gives 0x010000ff
// and no channels at all give opaque black. From the fifth plane on, data is ignored: 5 and 16
// channels give the same pixel as 4.
TEST_P(PsdChannels, MissingChannelsTakeDefaultsExtraOnesAreIgnored) {
    PsdFile f;
    f.header.channels = GetParam().channels;
    f.data = RawPlanes(GetParam().channels, 4);
    auto image = Load(f);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], GetParam().firstPixel);
}

// 16 is the largest accepted count; PsdRefused has the 17 that is turned down.
INSTANTIATE_TEST_SUITE_P(Counts, PsdChannels, testing::Values(
    ChannelCase{0, 0x000000ffu},
    ChannelCase{1, 0x010000ffu},
    ChannelCase{3, 0x011121ffu},
    ChannelCase{5, 0x01112131u},
    ChannelCase{16, 0x01112131u}));

struct RefusedCase {
    const char* what;
    PsdFile file;
};

// Starts from a file that loads, as the raw four-channel test shows, and applies one change, so a
// refusal can be put down to that change. The lambdas capture nothing, which lets them convert to
// the plain function pointer.
PsdFile With(void (*change)(PsdFile&)) {
    PsdFile f;
    f.data = RawPlanes(4, 4);
    change(f);
    return f;
}

class PsdRefused : public PsdReader, public testing::WithParamInterface<RefusedCase> {};

TEST_P(PsdRefused, GivesNull) { EXPECT_FALSE(Load(GetParam().file)) << GetParam().what; }

// The two size cases differ. The huge sides overflow a 32-bit pixel count when multiplied. 4000 x
// 4000 is a possible size, but the 16 data bytes of With could never fill it, since PackBits
// yields at most 128 bytes for every two.
INSTANTIATE_TEST_SUITE_P(Variants, PsdRefused, testing::Values(
    RefusedCase{"signature", With([](PsdFile& f) { f.header.signature = "8BPX"; })},
    RefusedCase{"version 2", With([](PsdFile& f) { f.header.version = 2; })},
    RefusedCase{"17 channels", With([](PsdFile& f) { f.header.channels = 17; })},
    RefusedCase{"16-bit depth", With([](PsdFile& f) { f.header.depth = 16; })},
    RefusedCase{"grayscale", With([](PsdFile& f) { f.header.mode = 1; })},
    RefusedCase{"compression 2", With([](PsdFile& f) { f.compression = 2; })},
    RefusedCase{"compression 3", With([](PsdFile& f) { f.compression = 3; })},
    RefusedCase{"zero width", With([](PsdFile& f) { f.header.columns = 0; })},
    RefusedCase{"zero height", With([](PsdFile& f) { f.header.rows = 0; })},
    RefusedCase{"huge", With([](PsdFile& f) { f.header.columns = f.header.rows = 0x7fffffff; })},
    RefusedCase{"more pixels than the file could hold",
                With([](PsdFile& f) { f.header.columns = f.header.rows = 4000; f.compression = 1; })},
    RefusedCase{"header cut short", With([](PsdFile& f) { f.header.signature = "8B"; })}));

TEST_F(PsdReader, MissingFileGivesNull) {
    EXPECT_EQ(GG_PSDRead::load(dir.File("none.psd").c_str()), nullptr);
}

TEST_F(PsdReader, SkipsResourcesAndDecodesPackBitsPerPlane) {
    PsdFile f;
    f.header.channels = 3;
    f.header.columns = 4;
    f.header.rows = 1;
    f.compression = 1;
    // The explicit length is needed because the text has zero bytes; without it the string would
    // end after \xed.
    f.resources = std::string("8BIM\x03\xed\0\0\0\0\0\0", 12);
    // Two bytes for each row of each plane: 3 planes x 1 row x 2 = 6. They are all zero here, so
    // the decoder has to find the plane ends by counting pixels.
    f.data = std::string(3 * 1 * 2, '\0');  // the row byte counts, skipped
    // Red: a repeat of 4. Green: a no-op 128, then a literal of 4. Blue: 2 repeats of 2.
    f.data += std::string("\xfd\x10", 2);
    // A control byte n below 128 copies the next n + 1 bytes, so 0x03 takes four. The 0x80 before
    // it must consume nothing else, or green would begin one byte late.
    f.data += std::string("\x80\x03\x20\x21\x22\x23", 6);
    // A control byte n above 128 repeats the next byte 257 - n times, so 0xff gives 2. One plane
    // may therefore need several runs before the next plane starts.
    f.data += std::string("\xff\x30\xff\x31", 4);
    auto image = Load(f);
    ASSERT_TRUE(image);
    // Red is the same in all four pixels, green counts up from 0x20, and blue changes from 0x30 to
    // 0x31 at the third pixel. Alpha is the default 0xff, as the file has three channels.
    EXPECT_EQ(image->pixels[0], 0x102030ffu);
    EXPECT_EQ(image->pixels[1], 0x102130ffu);
    EXPECT_EQ(image->pixels[2], 0x102231ffu);
    EXPECT_EQ(image->pixels[3], 0x102331ffu);
}

TEST_F(PsdReader, PackBitsRunsStopAtThePlaneEnd) {
    PsdFile f;
    f.header.channels = 2;
    f.header.columns = 2;
    f.header.rows = 1;
    f.compression = 1;
    f.data = std::string(4, '\0');
    // 257 - 0x81 = 128. The 126 surplus repeats must be dropped; if they ran on into green, the
    // literal on the next line would be placed wrongly.
    f.data += std::string("\x81\x55", 2);  // 128 repeats into a 2-byte plane
    f.data += std::string("\x01\x66\x67", 3);
    auto image = Load(f);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], 0x556600ffu);
    EXPECT_EQ(image->pixels[1], 0x556700ffu);
}

TEST_F(PsdReader, DataCutShortKeepsWhatWasPlaced) {
    PsdFile packBits;
    packBits.header.columns = 3;
    packBits.header.rows = 1;
    packBits.compression = 1;
    // The 8 zeros are the row counts of 4 planes. 0xfe repeats 0x40 three times and fills red;
    // 0x00 copies the single byte 0x41 into green, and there the data ends.
    packBits.data = std::string(8, '\0') + std::string("\xfe\x40\x00\x41", 4);  // red whole, green cut
    auto image = Load(packBits);
    ASSERT_TRUE(image);
    // Alpha is 0 and not 0xff: the header announces four channels, so the default for a missing
    // channel does not apply to a plane whose data ran out.
    EXPECT_EQ(image->pixels[0], 0x40410000u);
    EXPECT_EQ(image->pixels[1], 0x40000000u);
    EXPECT_EQ(image->pixels[2], 0x40000000u);

    PsdFile raw;
    // Six bytes are the whole red plane, 1 to 4, and the first two green ones, so pixel 2 has red
    // 3 and nothing else.
    raw.data = RawPlanes(4, 4).substr(0, 6);
    image = Load(raw);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], 0x01110000u);
    EXPECT_EQ(image->pixels[2], 0x03000000u);
}

TEST_F(PsdReader, ReadsWhatTheGamesWriterWrites) {
    bitmap32 source(3, 2);
    // Six different values, from 0x10203041 for the first pixel, so swapped rows, columns or
    // channels would show.
    for (int i = 0; i < 6; ++i) source.pixels[i] = 0x10203040u * static_cast<uint32_t>(i + 1) + 0x01u;
    std::string name = dir.File("written.psd");
    ASSERT_TRUE(PSD::WriteBitmap(name.c_str(), source, true, 72.0f));
    std::unique_ptr<GG_PSDRead::bitmap32> image(GG_PSDRead::load(name.c_str()));
    ASSERT_TRUE(image);
    // These are assertions because the loop below reads six pixels and must not run on a smaller
    // image.
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image->pixels[i], source.pixels[i]) << i;
}

}  // namespace
