// Number and time formatting of the heads-up display, and the text and image chunks queued.
#include "overlay/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "overlay/Image.h"
#include "overlay/Overlay.h"

namespace {

// Formats into a buffer of the size Text provides for numbers and returns a string, so that the
// tests compare characters and not pointers.
std::string Number(float value, int width, int decimals) {
    char text[Text::NumberTextSize];
    Text::FormatNumber(text, sizeof text, value, width, decimals);
    return text;
}

std::string Time(int ms) {
    char text[Text::NumberTextSize];
    Text::FormatTime(text, sizeof text, ms);
    return text;
}

TEST(TextFormat, NumbersPadTheIntegerPartAndSignAndRoundAtTheDecimals) {
    struct Case {
        float value;
        int width, decimals;
        const char* expected;
    };
    // The width covers the integer part with its sign, not the decimals: 3.14159 at width 5 gets
    // four spaces before the 3, and -2.5 at width 4 gets two before the -2. Rounding may carry
    // into the integer part, as 0.999 shows, and a negative value that rounds to zero keeps its
    // sign.
    const Case cases[] = {
        {3.14159f, 5, 2, "    3.14"},
        {-2.5f, 4, 1, "  -2.5"},
        {1234567.0f, 5, 0, "1234567"},  // wider than the field: neither padded nor cut
        {0.999f, 0, 2, "1.00"},
        {-0.001f, 0, 0, "-0"},
        {1.5f, 0, 12, "1.500000000"},  // decimals above 9 use 9
        {7.0f, 12, 0, "         7"},   // a width above 10 pads to 10
        {-7.0f, 12, 0, "        -7"},
        {5.0f, 1, 0, "5"},             // width 1 leaves no room to pad
        {0.05f, 3, 1, "  0.1"},
        {-12.25f, 2, -3, "-12"},       // negative decimals use 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(c.value, c.width, c.decimals), c.expected)
            << c.value << " width " << c.width << " decimals " << c.decimals;
    }
}

TEST(TextFormat, NumbersOutsideTheIntegerRangeStayWithinTheBuffer) {
    // The integer part stops at the largest 32-bit int, and the negative side has the same
    // magnitude with a sign, so it ends at -2147483647. The decimals are still written.
    EXPECT_EQ(Number(1e20f, 5, 2), "2147483647.00");
    EXPECT_EQ(Number(-1e20f, 0, 0), "-2147483647");
    // The full text would be four spaces and 3.14; four bytes hold three of the spaces and the
    // terminator.
    char small[4];
    Text::FormatNumber(small, sizeof small, 3.14159f, 5, 2);
    EXPECT_STREQ(small, "   ") << "cut to the buffer, terminated";
}

TEST(TextFormat, TimesShowMinutesOnlyFromOneMinuteOn) {
    struct Case {
        int ms;
        const char* expected;
    };
    // Hundredths are cut, not rounded: 59999 ms stays 59.99 and does not become a minute. Seconds
    // get two digits only behind minutes, so 605010 ms gives 10:05.01 but 9870 ms gives 9.87.
    const Case cases[] = {
        {83456, "1:23.45"}, {9870, "9.87"}, {0, "0.00"}, {60000, "1:00.00"}, {59999, "59.99"}, {605010, "10:05.01"},
    };
    for (const Case& c : cases) EXPECT_EQ(Time(c.ms), c.expected) << c.ms << " ms";
}

// The queue as the overlay pass would find it.
class ChunkQueueTest : public ::testing::Test {
protected:
    // Closing first as well empties the queue of chunks that an earlier test in this process may
    // have left, so every fill counts from 0.
    void SetUp() override { Overlay::Close(); }
    void TearDown() override { Overlay::Close(); }

    // A chunk of no renderer's type at the front of the queue, so the next one is found behind it.
    static const unsigned char* Marker() {
        return reinterpret_cast<const unsigned char*>(Overlay::AllocChunk(MarkerSize, 99));
    }
    // A multiple of four, so rounding adds nothing and the next chunk starts exactly MarkerSize
    // bytes behind the marker.
    static constexpr int MarkerSize = 8;
};

TEST_F(ChunkQueueTest, HoldsChunksUpToTheLastByteButOne) {
    // 181 chunks of 44 bytes make 7964.
    for (int i = 1; i <= 181; ++i) ASSERT_NE(Overlay::AllocChunk(44, 0), nullptr) << "chunk " << i;
    EXPECT_EQ(Overlay::GetQueueFill(), 7964);
    EXPECT_EQ(Overlay::AllocChunk(44, 0), nullptr) << "the 182nd would need 8008 bytes";
    EXPECT_EQ(Overlay::GetQueueFill(), 7964) << "a dropped chunk takes nothing";
    // The requested 35 bytes decide whether the chunk fits, while the fill grows by the rounded 36
    // and so reaches 8000.
    EXPECT_NE(Overlay::AllocChunk(35, 0), nullptr) << "7964 + 35 ends at byte 7999";
    EXPECT_EQ(Overlay::GetQueueFill(), 8000);
    EXPECT_EQ(Overlay::AllocChunk(8, 0), nullptr);
}

TEST_F(ChunkQueueTest, ChunksStartAtMultiplesOfFourAndKeepTheirRequestedSize) {
    // 43 takes 44 bytes and 9 takes 12, together 56. The chunk index counts units of four bytes,
    // so the second chunk lies 44 / 4 = 11 further on.
    OverlayChunk* a = Overlay::AllocChunk(43, 1);
    OverlayChunk* b = Overlay::AllocChunk(9, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->size, 43);
    EXPECT_EQ(a->type, 1);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(b) - reinterpret_cast<unsigned char*>(a), 44) << "43 rounds up to 44";
    EXPECT_EQ(Overlay::GetQueueFill(), 56);
    EXPECT_EQ(Overlay::GetChunkIndex(b) - Overlay::GetChunkIndex(a), 11);
}

TEST_F(ChunkQueueTest, TextAndImageChunksHaveTheirSizes) {
    // Text::Draw and Image::Draw hand back no chunk, so their chunks are found by their distance
    // from this one.
    const unsigned char* marker = Marker();
    Text::Draw(10, 20, Text::FixedFont, Text::AlignRight, "0123456789", 0xFF00FF00);
    EXPECT_EQ(Overlay::GetQueueFill(), MarkerSize + 44) << "33 + 10 bytes, rounded up";
    const OverlayChunk* text = reinterpret_cast<const OverlayChunk*>(marker + MarkerSize);
    EXPECT_EQ(text->size, 43);
    EXPECT_EQ(text->type, Overlay::TextChunk);
    // The characters start at byte 32; with ten of them and the terminator the size is 43.
    EXPECT_STREQ(reinterpret_cast<const char*>(text) + 32, "0123456789");

    Image::Draw(1, 2, 3, 4, nullptr, 5, 6, 0xFFFFFFFF, 1.0f);
    EXPECT_EQ(Overlay::GetQueueFill(), MarkerSize + 88);
    const OverlayChunk* image = reinterpret_cast<const OverlayChunk*>(marker + MarkerSize + 44);
    EXPECT_EQ(image->size, 44);
    EXPECT_EQ(image->type, Overlay::ImageChunk);
}

TEST_F(ChunkQueueTest, AFullQueueDropsTextAndImagesSilently) {
    // Chunks of 100 fill most of the queue and chunks of 8 take the rest, so neither a text nor an
    // image finds room afterwards.
    for (int size : {100, 8}) {
        while (Overlay::AllocChunk(size, 0) != nullptr) {
        }
    }
    int fill = Overlay::GetQueueFill();
    Text::DrawBox(0, 0, Text::MenusFont, Text::AlignLeft, 100, std::string(200, 'x').c_str(), 0xFFFFFFFF);
    Image::Draw(0, 0, 8, 8, nullptr, 0, 0, 0xFFFFFFFF, 1.0f);
    EXPECT_EQ(Overlay::GetQueueFill(), fill);
    // Empties the queue, so the next text is dropped for its own length and not for want of free
    // space.
    Overlay::Close();
    Text::Draw(0, 0, Text::ScoreFont, Text::AlignLeft, std::string(9000, 'x').c_str(), 0xFFFFFFFF);
    EXPECT_EQ(Overlay::GetQueueFill(), 0) << "a text longer than the queue is dropped";
}

TEST(TextFonts, SizesAreTheLineHeights) {
    // Indexed by font number. A font added without a size here would be compared with 0, as
    // missing array elements are zero.
    const float sizes[Text::FontCount] = {18, 14, 44};
    for (int font = 0; font < Text::FontCount; ++font) {
        EXPECT_EQ(Text::Height(font), sizes[font]) << font;
        EXPECT_EQ(Text::FontSize(font), sizes[font]) << font;
    }
}

}  // namespace
