// The line and word routines the GUI readers share.
#include "gamegui/GG_Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// left is the text expected in the buffer afterwards, empty the expected return value: 1 when
// nothing remains.
struct StripCase {
    const char* line;
    const char* left;
    int empty;
};

class StripComment : public testing::TestWithParam<StripCase> {};

TEST_P(StripComment, CutsTrimsAndReportsEmptiness) {
    // The routine edits its argument in place, so the literal is first copied into a writable
    // buffer.
    char line[256];
    snprintf(line, sizeof line, "%s", GetParam().line);
    EXPECT_EQ(GG_StripComment(line), GetParam().empty);
    EXPECT_STREQ(line, GetParam().left);
}

// Quotes do not protect a //, so TEXT "a//b" loses everything from the slashes on, its closing
// quote included. A line feed also ends the text: what follows it in "first\nsecond" is dropped.
INSTANTIATE_TEST_SUITE_P(Lines, StripComment, testing::Values(
    StripCase{"  TEXT \"x\" // a comment\r", "TEXT \"x\"", 0},
    StripCase{"   // only a comment", "", 1},
    StripCase{"TEXT \"a//b\"", "TEXT \"a", 0},
    StripCase{"\tLEADING 0.5\r\n", "LEADING 0.5", 0},
    StripCase{"first\nsecond", "first", 0},
    StripCase{"", "", 1},
    StripCase{" \t\r\n", "", 1}));

// White space between words is kept, as the two spaces after "word" show. A blank text shrinks to
// an empty one.
TEST(Trim, RemovesWhiteSpaceAtBothEnds) {
    char text[] = " \t word  and more \r\n";
    GG_Trim(text);
    EXPECT_STREQ(text, "word  and more");
    char blank[] = "   ";
    GG_Trim(blank);
    EXPECT_STREQ(blank, "");
}

TEST(Words, FirstWordAndTheRest) {
    char word[64];
    const char* line = "  BITMAP \"menus.psd\"  ";
    const char* after = GG_GetFirstWord(line, word);
    EXPECT_STREQ(word, "BITMAP");
    ASSERT_NE(after, nullptr);
    // GG_GetFirstWord returns the place right after the word, with the space still there, while
    // GG_SkipFirstWord goes on to the start of the next word.
    EXPECT_STREQ(after, " \"menus.psd\"  ");
    EXPECT_STREQ(GG_SkipFirstWord(line), "\"menus.psd\"  ");

    // A blank line gives null and empties the word buffer, so no word from an earlier call is left
    // in it. Skipping past a lone word gives an empty string instead, and a null line stays null.
    EXPECT_EQ(GG_GetFirstWord(" \t\r\n", word), nullptr);
    EXPECT_STREQ(word, "");
    EXPECT_STREQ(GG_SkipFirstWord("single"), "");
    EXPECT_EQ(GG_SkipFirstWord(nullptr), nullptr);
}

struct QuotedCase {
    const char* line;
    int found;
    const char* text;
};

class Quoted : public testing::TestWithParam<QuotedCase> {};

// Runs both routines on each line, as they must agree on what counts as a pair. GG_GetQuoted
// copies the text out; GG_FindQuoted points to a stretch with a separate length, so the string is
// built from both.
TEST_P(Quoted, FindsTheFirstPair) {
    char out[64] = "untouched";
    EXPECT_EQ(GG_GetQuoted(GetParam().line, out), GetParam().found);
    if (GetParam().found) {
        EXPECT_STREQ(out, GetParam().text);
    }
    int length = -1;
    const char* start = GG_FindQuoted(GetParam().line, &length);
    EXPECT_EQ(start != nullptr, GetParam().found == 1);
    if (start != nullptr) {
        EXPECT_EQ(std::string(start, static_cast<size_t>(length)), GetParam().text);
    }
}

// An empty pair counts as found, an unclosed one does not. A backslash does not escape a quote, so
// "a\" ends at the quote after the backslash and the text is a\.
INSTANTIATE_TEST_SUITE_P(Lines, Quoted, testing::Values(
    QuotedCase{"FONT \"menus.ggf\"", 1, "menus.ggf"},
    QuotedCase{"TEXT \"\"", 1, ""},
    QuotedCase{"TEXT \"unclosed", 0, ""},
    QuotedCase{"TEXT \"a\\\" b\" c", 1, "a\\"},
    QuotedCase{"no quotes", 0, ""}));

TEST(ToUpper, ChangesOnlyLatinLowerCase) {
    // The byte 0xe9 is a lower-case letter in Latin-1, yet it must stay as it is; just the z after
    // it changes.
    char text[] = "space_1 \xe9z";
    GG_ToUpper(text);
    EXPECT_STREQ(text, "SPACE_1 \xe9Z");
}

struct BaseNameCase {
    const char* path;
    const char* base;
};

class BaseName : public testing::TestWithParam<BaseNameCase> {};

TEST_P(BaseName, IsThePartAfterTheLastSeparator) {
    EXPECT_STREQ(GG_BaseName(GetParam().path), GetParam().base);
}

// A separator in first place does not count, so "/abs" and "\a" come back whole. Both kinds of
// slash may be mixed, and the last one wins. A path that ends in a slash has an empty base name.
INSTANTIATE_TEST_SUITE_P(Paths, BaseName, testing::Values(
    BaseNameCase{"ab", "ab"},
    BaseNameCase{"\\a", "\\a"},
    BaseNameCase{"menus\\title.ggm", "title.ggm"},
    BaseNameCase{"menus/title.ggm", "title.ggm"},
    BaseNameCase{"a/b\\c/font.ggf", "font.ggf"},
    BaseNameCase{"/abs", "/abs"},
    BaseNameCase{"plain.ggm", "plain.ggm"},
    BaseNameCase{"dir/", ""}));

// A line counts as a comment when nothing but white space precedes the // or the end. One slash is
// not enough, and a comment behind a word leaves the line in use.
TEST(IsCommentLine, EmptyBlankAndSlashSlashLines) {
    EXPECT_EQ(GG_IsCommentLine(""), 1);
    EXPECT_EQ(GG_IsCommentLine("  \t \n"), 1);
    EXPECT_EQ(GG_IsCommentLine("   // note"), 1);
    EXPECT_EQ(GG_IsCommentLine("  / not"), 0);
    EXPECT_EQ(GG_IsCommentLine("END // trailing"), 0);
}

}  // namespace
