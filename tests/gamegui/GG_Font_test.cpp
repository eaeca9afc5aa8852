// Reading ".ggf" fonts (codes and log messages), widths, line breaking, decoding and the writer.
#include "gamegui/GG_Font_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamegui/GG_File.h"
#include "gamegui/GG_FontWrite.h"
#include "gamegui/GG_Resource.h"
#include "GG_FontTestSupport.h"

namespace {

// Each row holds one malformed font and what loading it must give. Rows with header false supply
// the whole file, which is how a wrong or absent first line gets tested.
struct ParseCase {
    const char* what;
    std::string body;     // the lines after the header (or the whole file with header false)
    bool header;
    int code;
    const char* message;  // logged, followed by the offending line when offending is set
    const char* offending;
};

// The test builds its own FontFixture, so every row starts with an empty directory and a restarted
// log.
class FontParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FontParse, CodeAndLogLines) {
    const ParseCase& c = GetParam();
    FontFixture fixture;
    // Starts as a junk non-null pointer that is never dereferenced, so the null check after the
    // load proves that a failed load clears the caller's pointer.
    GG_Font* font = reinterpret_cast<GG_Font*>(1);
    std::string text = (c.header ? "GAMEGUIFONT 1.0\n" : "") + c.body;
    EXPECT_EQ(fixture.Load("bad.ggf", text, &font), c.code) << c.what;
    EXPECT_EQ(font, nullptr);
    EXPECT_TRUE(fixture.gui->getFonts().empty());
    std::string log = fixture.Log();
    // The newline makes message match up to the end of its log line, and an offending line must
    // follow directly. In the "redefinition" row the font line ends in "// again", yet the
    // expected line is just "A 1 0 0.25": the comment and the blank before it are gone by then.
    std::string expected = std::string(c.message) + "\n";
    if (c.offending != nullptr) expected += std::string(c.offending) + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << c.what << "\n" << log;
    char lineCount[128];
    snprintf(lineCount, sizeof lineCount, "ERROR type %d encountered reading font file: bad.ggf in line: ", c.code);
    EXPECT_NE(log.find(lineCount), std::string::npos) << log;
}

const char* const BadHeader = "GG_Font_impl::read() -- bad file format, 'GAMEGUIFONT 1.0' must be first non-comment line";

// The "empty file" row has nothing but a comment and a blank line, so the end of the file comes
// before any header and counts as a bad header. The "refused bitmap" row names the font file
// itself: the file exists but is no image, and the code is the same as for a missing one.
INSTANTIATE_TEST_SUITE_P(Malformed, FontParse, testing::Values(
    ParseCase{"version 1.1", "GAMEGUIFONT 1.1\nA 1 0 0.5\n", false, GG_ERR_FORMAT, BadHeader, nullptr},
    ParseCase{"lower-case header", "gameguifont 1.0\n", false, GG_ERR_FORMAT, BadHeader, nullptr},
    ParseCase{"empty file", "// nothing\n\n", false, GG_ERR_FORMAT, BadHeader, nullptr},
    ParseCase{"leading 0", "LEADING 0\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- illegal value read for LEADING. Must be > 0", "LEADING 0"},
    ParseCase{"negative leading", "LEADING -1\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- illegal value read for LEADING. Must be > 0", "LEADING -1"},
    ParseCase{"leading without value", "leading\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- no value given to LEADING", "leading"},
    ParseCase{"second leading", "LEADING 0.1\nLEADING 0.2\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- LEADING defined more than once", "LEADING 0.2"},
    ParseCase{"two-letter word", "AB 1 0 0.5\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- unknown keyword encountered in line:", "AB 1 0 0.5"},
    ParseCase{"redefinition", "A 1 0 0.5\nA 1 0 0.25 // again\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- redefinition of character in line:", "A 1 0 0.25"},
    ParseCase{"space twice", "SPACE 1 0 0.5\nspace 1 0 0.5\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- redefinition of character in line:", "space 1 0 0.5"},
    ParseCase{"two numbers", "A 1 0\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- incomplete character def in line:", "A 1 0"},
    ParseCase{"odd coordinates", "A 1 0 0.5 0 0 1 0 1\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- incomplete vertex pair in line:", "A 1 0 0.5 0 0 1 0 1"},
    ParseCase{"a word among the vertices", "A 1 0 0.5 0 0 x 1 1 1\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- incomplete vertex pair in line:", "A 1 0 0.5 0 0 x 1 1 1"},
    ParseCase{"one pair", "A 1 0 0.5 0 0\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- Character def must have at least 3 verticies.  In line:", "A 1 0 0.5 0 0"},
    ParseCase{"two pairs", "A 1 0 0.5 0 0 1 1\n", true, GG_ERR_FORMAT,
              "GG_Font_impl::read() -- Character def must have at least 3 verticies.  In line:", "A 1 0 0.5 0 0 1 1"},
    ParseCase{"bitmap leaving the directory", "BITMAP \"../atlas.psd\"\n", true, GG_ERR_OPEN,
              "error: refused file name outside its directory: '../atlas.psd'", nullptr},
    ParseCase{"absolute bitmap", "BITMAP \"/tmp/atlas.psd\"\n", true, GG_ERR_OPEN,
              "error: refused file name outside its directory: '/tmp/atlas.psd'", nullptr},
    ParseCase{"missing bitmap", "BITMAP \"none.psd\"\n", true, GG_ERR_OPEN,
              "ERROR type -4 encountered reading font file: bad.ggf in line: 2", nullptr},
    ParseCase{"refused bitmap", "BITMAP \"bad.ggf\"\n", true, GG_ERR_OPEN,
              "ERROR type -4 encountered reading font file: bad.ggf in line: 2", nullptr}));

// The whole log is compared, so a file that cannot be opened must add no "ERROR type" line, unlike
// the parse failures above. This relies on the fixture restarting the log in its own directory.
TEST(FontLoad, MissingFileLogsTwoLines) {
    FontFixture fixture;
    GG_Font* font = nullptr;
    EXPECT_EQ(fixture.gui->loadFont("none.ggf", &font), GG_ERR_OPEN);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(fixture.Log(), "error: Failed to open font file:\nnone.ggf\n");
}

// The header may follow comments and blank lines and may carry a comment itself. The lower-case
// "space" and "bitmap" must work as keywords, while a and A must become two separate glyphs.
TEST(FontLoad, KeywordsIgnoreCaseCharactersKeepIt) {
    FontFixture fixture;
    GG_Font* font = nullptr;
    ASSERT_EQ(fixture.Load("ok.ggf",
                           "// before the header\n\nGAMEGUIFONT 1.0 // version\n"
                           "space 1 0 0.25\nbitmap null\na 1 0 0.5 0 0 1 0 1 1\nA 1 0 0.75\n",
                           &font),
              GG_OK);
    GG_Font_impl* impl = fixture.gui->findFont(font);
    ASSERT_NE(impl, nullptr);
    // The count is 1 although three glyphs are defined, so it does not count glyphs. The single
    // release at the end is then enough to take the font off the GUI's list.
    EXPECT_EQ(impl->getCount(), 1);
    EXPECT_TRUE(impl->getGlyph(' ').defined);
    EXPECT_FLOAT_EQ(impl->getGlyph('a').advance, 0.5f);
    // Vertices are stored flat as x, y, x, y, so three pairs give six floats.
    EXPECT_EQ(impl->getGlyph('a').vertices.size(), 6u);
    // The invisible A only advances.
    EXPECT_TRUE(impl->getGlyph('A').defined);
    EXPECT_TRUE(impl->getGlyph('A').vertices.empty());
    EXPECT_FALSE(impl->getGlyph('b').defined);
    // "bitmap null" opens no file, and the glyphs after it keep texture 0.
    EXPECT_EQ(impl->getGlyph('a').texture, 0u);
    font->release();
    EXPECT_TRUE(fixture.gui->getFonts().empty());
}

// The expected scale is 1 / 0.5 = 2. It fits the rise from the top vertex to the baseline at 0.5,
// which is 0.5 for y and 0.25 for x. The full extent of y's vertices is 1 and would give a scale
// of 1 instead.
TEST(FontLoad, ScaleMakesTheTallestGlyphOneUnit) {
    FontFixture fixture;
    GG_Font* font = nullptr;
    ASSERT_EQ(fixture.Load("tall.ggf",
                           "GAMEGUIFONT 1.0\nLEADING 0.3\nx 0.5 0 0.2 0 0.25 1 0.25 1 0.5\ny 0.5 0 0.2 0 0 1 0 1 1\n",
                           &font),
              GG_OK);
    GG_Font_impl* impl = fixture.gui->findFont(font);
    EXPECT_FLOAT_EQ(impl->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(impl->getLeading(), 0.3f);
}

// Loads the shared fixture font afresh for each test, so that tests can state widths as plain sums
// of the advances in its text.
class FixtureFont : public testing::Test {
protected:
    void SetUp() override {
        GG_Font* loaded = nullptr;
        // A fatal failure in SetUp makes googletest skip the test body, so the tests may use font
        // without a null check.
        ASSERT_EQ(fixture.Load("fixture.ggf", FixtureFontText(), &loaded), GG_OK);
        font = fixture.gui->findFont(loaded);
    }
    FontFixture fixture;
    GG_Font_impl* font = nullptr;
    // Size 1, no spacing and a factor of 1 leave the advances unchanged: "ab" is 0.5 + 0.25 =
    // 0.75.
    GG_TextParams unit{1, 0, 1};
};

TEST_F(FixtureFont, WidthsSumScaledAdvancesWithSpacing) {
    EXPECT_FLOAT_EQ(font->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(font->getTextWidth("ab", unit), 0.75f);
    // (0.5 + 0.25) * 2 * 0.5 + 2 * 0.1 = 0.95. Spacing is not multiplied by the size or the
    // factor, and it is added after the last character too.
    EXPECT_FLOAT_EQ(font->getTextWidth("ab", GG_TextParams{2, 0.1f, 0.5f}), 0.95f);
    EXPECT_FLOAT_EQ(font->getTextWidth("a?", unit), 1.0f);  // undefined: DEFAULT's advance
    EXPECT_FLOAT_EQ(font->getTextWidth("", unit), 0.0f);
    EXPECT_FLOAT_EQ(font->getTextWidth(nullptr, unit), 0.0f);
    // A composed letter advances as its base; a two-byte character counts once.
    EXPECT_FLOAT_EQ(font->getTextWidth("\xC5\x81", unit), 0.5f);
    // The accent has an advance of 0.3 in the fixture font, but it must not be added: the width
    // stays the 0.5 of the o.
    EXPECT_FLOAT_EQ(font->getTextWidth("\xC3\xB3", unit), 0.5f);
}

TEST(FontWidths, WithoutDefaultAnUndefinedCharacterAdvancesBySpacingAlone) {
    FontFixture fixture;
    GG_Font* loaded = nullptr;
    ASSERT_EQ(fixture.Load("nodefault.ggf", "GAMEGUIFONT 1.0\na 1 0 0.5 0 0 1 0 1 1\n", &loaded), GG_OK);
    GG_Font_impl* font = fixture.gui->findFont(loaded);
    // The a takes 0.5 + 0.1 and the undefined character just its spacing of 0.1, together 0.7.
    EXPECT_FLOAT_EQ(font->getTextWidth("a?", GG_TextParams{1, 0.1f, 1}), 0.7f);
    float width = 0;
    // Two such characters would take 0.2, more than 0.15, so the line ends after the first at
    // width 0.1. Undefined characters thus still count toward the limit.
    EXPECT_EQ(font->breakLine("??", GG_TextParams{1, 0.1f, 1}, &width, 0.15f), 1);
    EXPECT_FLOAT_EQ(width, 0.1f);
}

// bytes is how far the caller must advance, including a blank or line end that closes the line.
// width leaves those out, so the two can cover different stretches of text.
struct BreakCase {
    const char* text;
    float maxWidth;
    int bytes;
    float width;
};

class BreakLine : public FixtureFont, public testing::WithParamInterface<BreakCase> {};

TEST_P(BreakLine, BytesAndWidth) {
    // Starts at -1 so that the rows expecting 0 prove that the width is written even when nothing
    // is measured.
    float width = -1;
    EXPECT_EQ(font->breakLine(GetParam().text, unit, &width, GetParam().maxWidth), GetParam().bytes);
    EXPECT_FLOAT_EQ(width, GetParam().width);
    // The width output is optional, and passing null must not change where the line breaks.
    EXPECT_EQ(font->breakLine(GetParam().text, unit, nullptr, GetParam().maxWidth), GetParam().bytes);
}

// With "aa aa" the two letters take 1.0 and the blank brings it to 1.25. At 1.2 the blank itself
// overflows; at 1.3 it fits, but the next a reaches 1.75 and the line goes back to the blank. Both
// give 3 bytes and width 1.0. The row with 0 bytes means that a loop over lines must stop on 0, or
// it would never advance.
INSTANTIATE_TEST_SUITE_P(Lines, BreakLine, testing::Values(
    BreakCase{"", 10, 0, 0},
    BreakCase{"\nab", 10, 1, 0},
    BreakCase{"\rab", 10, 1, 0},
    BreakCase{"ab", 10, 2, 0.75f},
    BreakCase{"ab", 0.75f, 2, 0.75f},             // exactly full still fits
    BreakCase{"aa aa", 1.2f, 3, 1.0f},            // the overflowing blank ends the line
    BreakCase{"aa aa", 1.3f, 3, 1.0f},            // back to the blank, not measured
    BreakCase{"a\taa", 1.3f, 2, 0.5f},
    BreakCase{"aaaa", 1.2f, 2, 1.0f},             // no break: before the overflowing one
    BreakCase{"a-aa", 1.0f, 2, 0.75f},            // the hyphen stays on the line and counts
    BreakCase{"aa\r\nbb", 10, 3, 1.0f},           // ends after the carriage return
    BreakCase{"aa bb\nb", 10, 6, 1.75f},
    BreakCase{"a", 0.4f, 0, 0},                   // wider than the box: nothing fits
    BreakCase{"\xC5\x81\xC5\x81", 0.6f, 2, 0.5f}, // two-byte characters are not split
    BreakCase{"a b c", 100, 5, 1.75f}));

// The first line ends after the carriage return, so the line feed is left to form a line of its
// own. The byte counts 3, 1 and 2 add up to the whole text, and a caller sees an empty line
// between the two words.
TEST_F(FixtureFont, CarriageReturnLineFeedGivesAOneByteLine) {
    const char* text = "aa\r\nbb";
    float width = 0;
    int first = font->breakLine(text, unit, &width, 10);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(font->breakLine(text + first, unit, &width, 10), 1);
    EXPECT_EQ(font->breakLine(text + first + 1, unit, &width, 10), 2);
}

// used is the number of bytes consumed. base is the glyph code to draw and can differ from
// codePoint, as accented letters are built from a base letter and up to two accent glyphs.
struct DecodeCase {
    const char* text;
    int used;
    int codePoint;
    int base;
    int accentA;  // glyph code, -1 for none
    int accentB;
    float dxA;
    float dy;
    bool mirror;
    bool stroke;
    float strokeLength;
};

class Decode : public FixtureFont, public testing::WithParamInterface<DecodeCase> {};

TEST_P(Decode, ComposesTheRightParts) {
    const DecodeCase& c = GetParam();
    GG_DecodedChar ch;
    // Stops here if the byte count is wrong, so that the fields below are not compared after a
    // failed decode.
    ASSERT_EQ(font->decode(c.text, &ch), c.used);
    EXPECT_EQ(ch.codePoint, c.codePoint);
    EXPECT_EQ(ch.base, c.base);
    // Compares addresses in the font's glyph table, so an accent the font lacks is still expected:
    // the fixture font defines no comma, yet the row for U+0119 must point at the comma's entry.
    EXPECT_EQ(ch.accentA, c.accentA < 0 ? nullptr : &font->getGlyph(c.accentA));
    EXPECT_EQ(ch.accentB, c.accentB < 0 ? nullptr : &font->getGlyph(c.accentB));
    EXPECT_FLOAT_EQ(ch.dxA, c.dxA);
    EXPECT_FLOAT_EQ(ch.dy, c.dy);
    EXPECT_EQ(ch.mirrorA, c.mirror);
    EXPECT_EQ(ch.stroke, c.stroke);
    EXPECT_FLOAT_EQ(ch.strokeLength, c.strokeLength);
}

// Two bytes combine as in UTF-8: C5 81 gives (5 << 6) + 1 = 0x141. A byte without a valid partner
// stands for itself, so F3 alone is also 0xF3. An acute accent is the grave glyph mirrored. In the
// E9 row both bytes are consumed, but base falls back to the lead byte. The literal "\xC5" "A" is
// split because A would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Characters, Decode, testing::Values(
    DecodeCase{"d", 1, 'd', 'd', -1, -1, 0, 0, false, false, 0},
    DecodeCase{"\xC5\x81", 2, 0x141, 'L', '_', -1, 0, 0, false, true, 0.6f},     // Ł
    DecodeCase{"\xC5\x82", 2, 0x142, 'l', '_', -1, 0, 0, false, true, 1.6f},     // ł
    DecodeCase{"\xC3\xB3", 2, 0xF3, 'o', '`', -1, 0.07f, -0.05f, true, false, 0}, // ó in UTF-8
    DecodeCase{"\xF3", 1, 0xF3, 'o', '`', -1, 0.07f, -0.05f, true, false, 0},     // ó in one byte
    DecodeCase{"\xC5\xBA", 2, 0x17A, 'z', '`', -1, 0.07f, -0.05f, true, false, 0}, // ź
    DecodeCase{"\xC5\x9A", 2, 0x15A, 'S', '`', -1, 0.07f, 0.12f, true, false, 0},  // Ś
    DecodeCase{"\xC5\xBB", 2, 0x17B, 'Z', '.', -1, 0.07f, 0.95f, false, false, 0}, // Ż
    DecodeCase{"\xC3\x96", 2, 0xD6, 'O', '.', '.', -0.08f, 0.95f, false, false, 0}, // Ö
    DecodeCase{"\xFC", 1, 0xFC, 'u', '.', '.', -0.08f, 0.75f, false, false, 0},     // ü
    DecodeCase{"\xC3\x80", 2, 0xC0, 'A', '`', -1, 0, 0.25f, false, false, 0},       // À keeps its grave
    DecodeCase{"\xE8", 1, 0xE8, 'e', '`', -1, 0, 0, false, false, 0},               // è
    DecodeCase{"\xC4\x99", 2, 0x119, 'e', ',', -1, 0.18f, 0, true, false, 0},        // ę
    DecodeCase{"\xC3\xA9", 2, 0xE9, 0xC3, -1, -1, 0, 0, false, false, 0},  // é: not composed, lead byte
    DecodeCase{"\xC5" "A", 1, 0xC5, 0xC5, -1, -1, 0, 0, false, false, 0},  // no continuation byte
    DecodeCase{"\xC5", 1, 0xC5, 0xC5, -1, -1, 0, 0, false, false, 0},
    DecodeCase{"\xE2\x82\xAC", 1, 0xE2, 0xE2, -1, -1, 0, 0, false, false, 0})); // three-byte: bytes

// A result of 0 is the end signal for loops that step by the returned count; without it they would
// run past the terminator.
TEST_F(FixtureFont, DecodeStopsAtTheTerminator) {
    GG_DecodedChar ch;
    EXPECT_EQ(font->decode("", &ch), 0);
}

// The writer and the reader hold each other: what is written reads back exactly.
TEST(FontWriter, RoundTrip) {
    GG_FontDescription description;
    description.leading = 0.1f;
    GG_FontDescription::Section section;
    // The codes include 0 and a blank, which cannot stand as plain characters at the start of a
    // line, and the slash and quote, which have a meaning of their own in the format. Values such
    // as 1/3 and 1e-7 have no exact short decimal, so they come back equal only if enough digits
    // are written.
    section.glyphs = {
        {0, 0.8f, 0.01f, 1.0f / 3.0f, {0, 0, 0.5f, 0, 0.5f, 1, 0, 1}},
        {32, 0.8f, 0, 0.25f, {}},
        {'a', 0.75f, 0.125f, 0.3f, {0.1f, 0.2f, 0.3f, 0.2f, 1e-7f, 0.7f}},
        {'/', 0.5f, 0, 0.2f, {0, 0, 1, 0, 1, 1}},
        {'"', 0.5f, 0, 0.2f, {0, 0, 1, 0, 1, 1}},
        {0xE9, 0.5f, -0.5f, 0.2f, {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f}},
    };
    description.sections.push_back(section);

    FILE* stream = tmpfile();
    GG_File* out = GG_FileWrap(stream);
    ASSERT_EQ(GG_WriteFont(out, description), GG_OK);
    out->close();
    // Closing the wrapper leaves the stream open, so the same temporary file can be rewound and
    // read. The stream is closed by fclose once the reader is done.
    rewind(stream);

    GG_ResourceList resources;
    GG_Font_impl font(nullptr);
    GG_File* in = GG_FileWrap(stream);
    EXPECT_EQ(font.read(in, &resources), GG_OK);
    in->close();
    fclose(stream);

    // Exact comparison here and below, not EXPECT_FLOAT_EQ, because a round trip must not lose
    // even the last bit.
    EXPECT_EQ(font.getLeading(), description.leading);
    int defined = 0;
    // Counting over the whole table also catches a glyph that was read back under an extra or
    // wrong code, which the loop below would miss.
    for (int code = 0; code < GG_Font_impl::GlyphCount; ++code) defined += font.getGlyph(code).defined ? 1 : 0;
    EXPECT_EQ(defined, static_cast<int>(section.glyphs.size()));
    for (const GG_FontDescription::Glyph& glyph : section.glyphs) {
        const GG_Glyph& read = font.getGlyph(glyph.code);
        EXPECT_TRUE(read.defined) << glyph.code;
        EXPECT_EQ(read.baseline, glyph.baseline) << glyph.code;
        EXPECT_EQ(read.left, glyph.left) << glyph.code;
        EXPECT_EQ(read.advance, glyph.advance) << glyph.code;
        EXPECT_EQ(read.vertices, glyph.vertices) << glyph.code;
        EXPECT_EQ(read.texture, 0u);
    }
}

struct WriterRefusal {
    const char* what;
    GG_FontDescription::Glyph glyph;
    const char* bitmap;
};

class FontWriterRefuses : public testing::TestWithParam<WriterRefusal> {};

TEST_P(FontWriterRefuses, WhatTheReaderCouldNotReadBack) {
    GG_FontDescription description;
    // The refused part sits in an otherwise plain description with one section and one glyph, so
    // the code can be put down to it.
    description.sections.push_back({GetParam().bitmap, {GetParam().glyph}});
    FILE* stream = tmpfile();
    GG_File* out = GG_FileWrap(stream);
    EXPECT_EQ(GG_WriteFont(out, description), GG_ERR_BADARG) << GetParam().what;
    out->close();
    fclose(stream);
}

// The 60 coordinates of "line too long" are 30 whole pairs, so the length of the written line is
// what gets refused. In "fonts//a.psd" the double slash would start a comment when read back, and
// the last two bitmap names are of the kind the reader refuses in the rows of FontParse.
INSTANTIATE_TEST_SUITE_P(Glyphs, FontWriterRefuses, testing::Values(
    WriterRefusal{"line feed code", {10, 1, 0, 1, {}}, ""},
    WriterRefusal{"code 256", {256, 1, 0, 1, {}}, ""},
    WriterRefusal{"two vertices", {'a', 1, 0, 1, {0, 0, 1, 1}}, ""},
    WriterRefusal{"odd coordinates", {'a', 1, 0, 1, {0, 0, 1, 1, 2, 2, 3}}, ""},
    WriterRefusal{"line too long", {'a', 1, 0, 1, std::vector<float>(60, 1.0f / 3.0f)}, ""},
    WriterRefusal{"quote in bitmap name", {'a', 1, 0, 1, {}}, "a\"b.psd"},
    WriterRefusal{"line feed in bitmap name", {'a', 1, 0, 1, {}}, "a\nb.psd"},
    WriterRefusal{"comment mark in bitmap name", {'a', 1, 0, 1, {}}, "fonts//a.psd"},
    WriterRefusal{"bitmap leaving the directory", {'a', 1, 0, 1, {}}, "../a.psd"},
    WriterRefusal{"absolute bitmap", {'a', 1, 0, 1, {}}, "/tmp/a.psd"},
    WriterRefusal{"infinite advance", {'a', 1, 0, INFINITY, {}}, ""},
    WriterRefusal{"vertex not a number", {'a', 1, 0, 1, {0, 0, NAN, 0, 1, 1}}, ""}));

TEST(FontWriter, RefusesACodeDefinedTwiceAndAnInfiniteLeading) {
    GG_FontDescription twice;
    twice.sections.push_back({"", {{'a', 1, 0, 1, {}}}});
    // The second a is in another section with another bitmap, behind a valid b, so the check for
    // duplicates must span sections and not stop at the first glyph.
    twice.sections.push_back({"atlas.psd", {{'b', 1, 0, 1, {}}, {'a', 1, 0, 1, {}}}});
    GG_FontDescription infinite;
    infinite.leading = INFINITY;
    for (const GG_FontDescription* description : {&twice, &infinite}) {
        FILE* stream = tmpfile();
        GG_File* out = GG_FileWrap(stream);
        EXPECT_EQ(GG_WriteFont(out, *description), GG_ERR_BADARG);
        out->close();
        fclose(stream);
    }
}

}  // namespace
