/*
 * Checks the utility functions for files, byte order, text lines, names, random numbers and
 * colours. The tests on the UtilityFiles fixture work with real files in a temporary directory,
 * and the fixture clears the data prefix and closes the file log around each, because both persist
 * between calls. Many of them write a file, close it and read it back, since unflushed output
 * would not be seen. The other tests need no files and mostly run through small tables of inputs
 * and expected results.
 */
#include "core/Utility.h"

#include "support/TestEnvironment.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TestEnvironment::ScopedChdir;
using TestEnvironment::TempDir;

namespace {

class UtilityFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Utility::CloseFileLog();
        Utility::SetDataPrefix("");
    }
    void TearDown() override {
        // This runs before dir is destroyed, so the log is closed while its directory still
        // exists.
        Utility::CloseFileLog();
        Utility::SetDataPrefix("");
    }
    TempDir dir;
};

TEST_F(UtilityFiles, OpenFileTriesPrefixFirstAndLogsTheNameUsed) {
    dir.Write("mountain/in-both.txt", "prefixed");
    dir.Write("in-both.txt", "plain");
    dir.Write("plain-only.txt", "plain");
    // OpenFile resolves names against the working directory, and files-used.txt is written there
    // too.
    ScopedChdir inside(dir.Path());

    Utility::SetDataPrefix("mountain");
    Utility::FilePtr both(Utility::OpenFile("in-both.txt", "r"));
    ASSERT_TRUE(both);
    EXPECT_EQ(fgetc(both.get()), 'p');
    // Both texts start with 'p'; the second letter tells "prefixed" from "plain".
    EXPECT_EQ(fgetc(both.get()), 'r');
    Utility::FilePtr plain(Utility::OpenFile("plain-only.txt", "r"));
    EXPECT_TRUE(plain);
    Utility::FilePtr missing(Utility::OpenFile("missing.txt", "r"));
    EXPECT_FALSE(missing);

    Utility::SetDataPrefix("");
    Utility::FilePtr again(Utility::OpenFile("in-both.txt", "r"));
    EXPECT_EQ(fgetc(again.get()), 'p');
    EXPECT_EQ(fgetc(again.get()), 'l');
    // Closing the log flushes it, so the file can be read in full.
    Utility::CloseFileLog();

    // Each call logs one line, not one per attempt: the fallback shows the plain name, and so does
    // a file found in neither place.
    EXPECT_EQ(dir.Read("files-used.txt"),
              "mountain/in-both.txt\nplain-only.txt\nmissing.txt\nin-both.txt\n");
}

TEST_F(UtilityFiles, PrefixIsCutTo199Characters) {
    std::string longName(250, 'd');
    Utility::SetDataPrefix(longName.c_str());
    // The slash is added after the cut, so the stored prefix can reach 200 characters.
    EXPECT_EQ(std::string(Utility::GetDataPrefix()), std::string(199, 'd') + "/");
}

TEST_F(UtilityFiles, StatFilePrefersThePrefixedName) {
    dir.Write("m/a.txt", "12345");
    dir.Write("a.txt", "1");
    ScopedChdir inside(dir.Path());
    Utility::SetDataPrefix("m");
    struct stat info;
    ASSERT_EQ(Utility::StatFile("a.txt", &info), 0);
    // The sizes differ, 5 bytes against 1, so the size shows which file was found.
    EXPECT_EQ(info.st_size, 5);
    EXPECT_NE(Utility::StatFile("none.txt", &info), 0);
}

TEST_F(UtilityFiles, ByteOrderRoundTripAndReadsPastTheEnd) {
    std::string name = dir.File("bytes.bin");
    {
        Utility::FilePtr out(fopen(name.c_str(), "wb"));
        EXPECT_EQ(Utility::WriteU32LE(out.get(), 0x11223344u), 4);
        EXPECT_EQ(Utility::WriteU16LE(out.get(), 0xaabb), 2);
        EXPECT_EQ(Utility::WriteFloatLE(out.get(), -1.5f), 4);
        EXPECT_EQ(Utility::WriteU32BE(out.get(), 0x11223344u), 4);
        EXPECT_EQ(Utility::WriteU16BE(out.get(), 0xaabb), 2);
        // These two bytes are left over after the matching reads below, 16 of 18 bytes, to give
        // the short read something to run out on.
        EXPECT_EQ(Utility::WriteU16BE(out.get(), 0x0102), 2);
    }
    Utility::FilePtr in(fopen(name.c_str(), "rb"));
    EXPECT_EQ(Utility::ReadU32LE(in.get()), 0x11223344u);
    EXPECT_EQ(Utility::ReadU16LE(in.get()), 0xaabb);
    EXPECT_EQ(Utility::ReadFloatLE(in.get()), -1.5f);
    EXPECT_EQ(Utility::ReadU32BE(in.get()), 0x11223344u);
    EXPECT_EQ(Utility::ReadU16BE(in.get()), 0xaabb);
    EXPECT_FALSE(Utility::ReadPastEnd(in.get()));
    // The partial bytes 01 02 do not show in the result: it is 0xffffffff, not 0xffff0201. As that
    // is also a valid value, only ReadPastEnd tells the two apart.
    EXPECT_EQ(Utility::ReadU32LE(in.get()), 0xffffffffu) << "two bytes left, the rest reads as ones";
    EXPECT_TRUE(Utility::ReadPastEnd(in.get()));
    EXPECT_EQ(Utility::ReadU16BE(in.get()), 0xffff);
    EXPECT_TRUE(Utility::ReadPastEnd(in.get())) << "the flag is sticky";
}

TEST_F(UtilityFiles, TextLinesReadToTheirLineFeedWithoutCarriageReturns) {
    const std::string longest(9, 'n');  // fills a 10-byte buffer with its terminator
    dir.Write("lines.txt", longest + "\n" + longest + "n\nwindows\r\n" + longest + "\r\n\nlast");
    // Binary mode keeps the carriage returns in the data, so that ReadTextLine itself has to drop
    // them.
    Utility::FilePtr in(fopen(dir.File("lines.txt").c_str(), "rb"));
    struct Line {
        const char* text;
        bool fits;
    };
    const Line lines[] = {
        {"nnnnnnnnn", true},   // the longest that fits, whole
        {"nnnnnnnnn", false},  // one more: refused, its start kept, its end passed over
        {"windows", true},
        {"nnnnnnnnn", true},  // the carriage return takes no room
        {"", true},
        {"last", true},  // cut short by the end of the file
    };
    for (const Line& line : lines) {
        char text[10];
        EXPECT_EQ(Utility::ReadTextLine(in.get(), text, sizeof text), line.fits) << line.text;
        EXPECT_STREQ(text, line.text);
    }
    // The last line was returned as fitting although no line feed ended it; this flag is how a
    // caller learns that the file was cut short.
    EXPECT_TRUE(Utility::ReadPastEnd(in.get()));
}

TEST_F(UtilityFiles, WrittenTextLinesReadBackAndLineBreaksAreRefused) {
    {
        Utility::FilePtr out(fopen(dir.File("lines.txt").c_str(), "wb"));
        EXPECT_TRUE(Utility::WriteTextLine(out.get(), "pine.psd"));
        EXPECT_TRUE(Utility::WriteTextLine(out.get(), ""));
        // An embedded line feed would read back as two lines, and ReadTextLine would drop the
        // carriage return. A refused line leaves nothing in the file, not even its first part,
        // while an empty one is valid and becomes a bare line feed.
        EXPECT_FALSE(Utility::WriteTextLine(out.get(), "two\nlines"));
        EXPECT_FALSE(Utility::WriteTextLine(out.get(), "return\r"));
    }
    EXPECT_EQ(dir.Read("lines.txt"), "pine.psd\n\n");
}

TEST_F(UtilityFiles, BytesLeftCountsToTheEndAndKeepsThePosition) {
    dir.Write("six.bin", "abcdef");
    Utility::FilePtr in(fopen(dir.File("six.bin").c_str(), "rb"));
    EXPECT_EQ(Utility::BytesLeft(in.get()), 6);
    EXPECT_EQ(fgetc(in.get()), 'a');
    EXPECT_EQ(Utility::BytesLeft(in.get()), 5);
    EXPECT_EQ(fgetc(in.get()), 'b');
    // Four bytes remain, so the first read ends exactly at the end and the second goes past it.
    Utility::ReadU32LE(in.get());
    Utility::ReadU32LE(in.get());
    EXPECT_TRUE(Utility::ReadPastEnd(in.get()));
    EXPECT_EQ(Utility::BytesLeft(in.get()), 0);
    // A successful fseek clears a stream's end-of-file mark, so measuring by seeking alone would
    // lose it.
    EXPECT_TRUE(Utility::ReadPastEnd(in.get())) << "asking does not clear the flag";
}

TEST(UtilityStrings, PlainNamesStayInTheirDirectory) {
    struct Case {
        const char* name;
        bool plain;
    };
    // Dots are refused only as the whole name, so "..pine" passes. Both slashes are refused
    // wherever they stand, the backslash too, though POSIX allows it in a file name.
    const Case cases[] = {
        {"pine.psd", true}, {"..pine", true},     {"", false},           {".", false},          {"..", false},
        {"/pine", false},   {"trees/pine", false}, {"..\\pine", false}, {"../pine.psd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Utility::IsPlainName(c.name), c.plain) << c.name;
}

TEST(UtilityBuffers, PutAndGetRoundTrip) {
    uint8_t buffer[10] = {};
    int pos = 0;
    // Each Put and Get returns its size, so pos moves from 0 to 4, 6 and 10, filling the buffer
    // exactly.
    pos += Utility::PutU32LE(buffer, pos, 0xdeadbeefu);
    pos += Utility::PutU16LE(buffer, pos, 0x1234);
    pos += Utility::PutFloatLE(buffer, pos, 3.25f);
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(buffer[0], 0xef);
    EXPECT_EQ(buffer[4], 0x34);

    uint32_t u32;
    uint16_t u16;
    float f;
    pos = 0;
    pos += Utility::GetU32LE(&u32, buffer, pos);
    pos += Utility::GetU16LE(&u16, buffer, pos);
    pos += Utility::GetFloatLE(&f, buffer, pos);
    EXPECT_EQ(u32, 0xdeadbeefu);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(f, 3.25f);
}

TEST(UtilityStrings, ExtensionsAndComparisons) {
    EXPECT_STREQ(Utility::GetExtension("noext"), "");
    // The extension starts after the last dot, and a name without one gives an empty string, not
    // null.
    EXPECT_STREQ(Utility::GetExtension("a.b.psd"), "psd");
    EXPECT_STREQ(Utility::GetExtension("trailing."), "");

    char text[] = "MiXeD.PSD";
    Utility::ToLower(text);
    EXPECT_STREQ(text, "mixed.psd");

    struct Case { const char* a; const char* b; int expected; };
    for (const Case& c : std::vector<Case>{{"abc", "ABC", 0}, {"ab", "abc", -1}, {"abd", "ABC", 1},
                                           {"", "", 0}, {"", "a", -1}, {"Zed", "apple", 1}}) {
        // The result is exactly -1, 0 or 1. By raw ASCII codes "Zed" would sort before "apple";
        // ignoring case puts it after.
        EXPECT_EQ(Utility::StrICmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(UtilityStrings, SortNameListIsCaseInsensitiveWithPrefixesFirst) {
    struct Node : Utility::NameListNode { int tag; };
    const char* names[] = {"pine", "Birch", "pin", "alder", "PINE2", "birch"};
    // The vector gets its full size first, because growing it later could move the nodes and break
    // the next pointers.
    std::vector<Node> nodes(6);
    for (int i = 0; i < 6; ++i) {
        nodes[i].name = names[i];
        nodes[i].tag = i;
        nodes[i].next = i + 1 < 6 ? &nodes[i + 1] : nullptr;
    }
    std::vector<std::string> sorted;
    // Sorting changes the links and returns the new head; nodes[0], "pine", no longer starts the
    // list.
    for (auto* n = Utility::SortNameList(&nodes[0]); n != nullptr; n = n->next) sorted.push_back(n->name);
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted[0], "alder");
    // "Birch" and "birch" compare equal, so the test accepts them in either order.
    EXPECT_EQ(Utility::StrICmp(sorted[1].c_str(), "birch"), 0);
    EXPECT_EQ(Utility::StrICmp(sorted[2].c_str(), "birch"), 0);
    EXPECT_EQ(sorted[3], "pin");
    EXPECT_EQ(sorted[4], "pine");
    EXPECT_EQ(sorted[5], "PINE2");
    EXPECT_EQ(Utility::SortNameList(nullptr), nullptr);
}

TEST(UtilityRandom, StaysInRange) {
    srand(7);
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(Utility::RandomInt(1), 0);
        int r = Utility::RandomInt(2000);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 2000);
        float f = Utility::RandomFloat(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LT(f, 3.0f);
    }
}

TEST(UtilityRandom, TheLargestRandValuesStayBelowTheTop) {
    // Under this seed glibc's first rand() is 2147483636, which rounds to 2^31 as a float.
    const struct {
        float lo, hi;
    } ranges[] = {{0.0f, 1.0f}, {-2.0f, 3.0f}, {0.1f, 16777216.0f}};
    for (const auto& range : ranges) {
        // Seeding again for each range makes every call draw that same first value. Unadjusted, a
        // fraction rounded up to 1 would return hi itself, which the range excludes.
        srand(22100322);
        const float value = Utility::RandomFloat(range.lo, range.hi);
        EXPECT_LT(value, range.hi) << range.lo << " to " << range.hi;
        // Being within a millionth of the range from the top shows that the extreme value really
        // was drawn; a middling one would pass the check above unnoticed.
        EXPECT_GT(value, range.hi - (range.hi - range.lo) * 1e-6f) << range.lo << " to " << range.hi;
    }
}

TEST(UtilityColours, ArgbConversions) {
    EXPECT_EQ(Utility::ArgbFromHex("#ff0000"), 16711680u);
    EXPECT_EQ(Utility::ArgbFromHex("0x80FFFFFF"), 0x80ffffffu);
    // The x is skipped, then 1 and g give 1 * 16 + 0 = 0x10.
    EXPECT_EQ(Utility::ArgbFromHex("x1g"), 0x10u) << "a non-hex digit counts as 0";
    EXPECT_EQ(Utility::ArgbFromHex(""), 0u);
    EXPECT_EQ(Utility::ArgbFromFloats(1, 1, 0, 0), 4294967296u - 65536u);
    // Arguments run alpha, red, green, blue. Values are clamped to 0 to 1, and 0.5 becomes 127.5,
    // cut to 0x7f.
    EXPECT_EQ(Utility::ArgbFromFloats(2.0f, -1.0f, 0.5f, 1.003f), 0xff007fffu);
}

}  // namespace
