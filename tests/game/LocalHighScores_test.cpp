// The local high-score table: its text file read and written with 1-based runs, malformed files
// read up to their first bad entry, and which submissions take an entry.
#include "game/LocalHighScores.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Utility.h"
#include "support/TestEnvironment.h"

namespace {

class LocalTable : public ::testing::Test {
protected:
    // The table is reached through static calls and outlives each fixture object, so it is emptied
    // on both sides of a test to keep entries from leaking into the next one.
    void SetUp() override { LocalHighScores::Clear(); }
    void TearDown() override { LocalHighScores::Clear(); }

    // Reads a file of this text into the table.
    bool ReadText(const std::string& text) {
        // Each call overwrites the same file. Reading starts from an empty table, as the empty
        // text at the end of the malformed-file test shows, so calls do not add up.
        directory.Write("table.txt", text);
        Utility::FilePtr file(fopen(directory.File("table.txt").c_str(), "r"));
        return LocalHighScores::Read(file.get());
    }
    std::string WrittenText() {
        {
            // The scope closes the file, which flushes its buffer, before the text is read back.
            Utility::FilePtr file(fopen(directory.File("written.txt").c_str(), "w"));
            LocalHighScores::Write(file.get());
        }
        return directory.Read("written.txt");
    }
    static std::string NameOf(int run) {
        // GetName answers null for an empty entry, and a std::string cannot be built from null, so
        // the helper substitutes a visible word.
        const char* name = LocalHighScores::GetName(run, LocalHighScores::Kind);
        return name != nullptr ? name : "(none)";
    }
    static int ValueOf(int run) { return LocalHighScores::GetValue(run, LocalHighScores::Kind); }

    TestEnvironment::TempDir directory;
};

TEST_F(LocalTable, TheFileListsFilledRunsOneBasedAndReadsBack) {
    // An entry is a header line with run, kind and score, then a name line, a second text line and
    // an empty line. The file's run 20 is run 19 in the calls.
    const std::string text = "1 1 500\nAnna\n---\n\n20 1 90\nBo\n---\n\n";
    ASSERT_TRUE(ReadText(text));
    EXPECT_EQ(ValueOf(0), 500);
    EXPECT_EQ(NameOf(0), "Anna");
    EXPECT_EQ(ValueOf(19), 90);
    EXPECT_EQ(NameOf(19), "Bo");
    EXPECT_EQ(ValueOf(1), 0) << "an empty entry";
    EXPECT_EQ(NameOf(1), "(none)");
    EXPECT_EQ(LocalHighScores::GetValue(0, 2), 0) << "only kind 1 answers";
    EXPECT_EQ(LocalHighScores::GetName(0, 0), nullptr);
    EXPECT_EQ(LocalHighScores::GetValue(20, 1), 0);
    EXPECT_EQ(LocalHighScores::GetValue(-1, 1), 0);
    EXPECT_EQ(WrittenText(), text);
}

TEST_F(LocalTable, EntriesOfOtherKindsOrRunsAreSkippedAndLongLinesKeepTheirStart) {
    const std::string longName(60, 'n');
    // File runs 0 and 21 would be runs -1 and 20, outside 0 to 19, and the third entry has kind 3;
    // all three are passed over without failing the read. Spaces around the header's numbers do no
    // harm, and a negative score is kept.
    ASSERT_TRUE(ReadText("0 1 5\nZero\n---\n\n21 1 5\nPast\n---\n\n2 3 7\nKind\n---\n\n"
                         "  3 1 -4  \n" + longName + "\n" + std::string(90, 't') + "\n\n\n\n4 1 8\nLast\n---\n"));
    EXPECT_EQ(ValueOf(0), 0);
    EXPECT_EQ(ValueOf(1), 0);
    EXPECT_EQ(ValueOf(2), -4);
    EXPECT_EQ(NameOf(2), longName.substr(0, LocalHighScores::MaxNameLength));
    EXPECT_EQ(ValueOf(3), 8) << "after several empty lines, and without the final one";
    // The 60-character name is cut to 49 and the 90-character second text to 79. The rest of each
    // long line is dropped, not taken for the next line, or the entry for run 4 would not be
    // found.
    EXPECT_EQ(WrittenText(), "3 1 -4\n" + longName.substr(0, 49) + "\n" + std::string(79, 't') + "\n\n4 1 8\nLast\n---\n\n");
}

TEST_F(LocalTable, AMalformedFileIsReadUpToItsFirstBadEntry) {
    const std::string good = "1 1 500\nAnna\n---\n\n";
    // Each text starts with one good entry, so a case shows both that the read reports failure and
    // that what came before the bad entry is kept. 3000000000 is above 2147483647, the largest
    // 32-bit int. The text "--" fails because the file ends before its line does.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a word", good + "bogus\n2 1 300\nBo\n---\n\n"},
        {"two numbers", good + "2 1\nBo\n---\n\n"},
        {"a fourth number", good + "2 1 300 4\nBo\n---\n\n"},
        {"a number too big", good + "2 1 3000000000\nBo\n---\n\n"},
        {"no name", good + "2 1 300"},
        {"no second text", good + "2 1 300\nBo\n"},
        {"a second text cut short", good + "2 1 300\nBo\n--"},
        {"a header line too long", good + std::string(100, '1') + "\nBo\n---\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadText(c.text)) << c.what;
        EXPECT_EQ(ValueOf(0), 500) << c.what << ": the entries before it stay";
        EXPECT_EQ(ValueOf(1), 0) << c.what;
    }
    EXPECT_TRUE(ReadText("")) << "an empty file is an empty table";
    EXPECT_EQ(ValueOf(0), 0);
}

TEST_F(LocalTable, AHigherScoreOfRunsZeroToNineteenTakesTheEntry) {
    // An empty entry counts as 0, so the first score of 500 takes it; after that a score has to be
    // strictly higher, as 501 is.
    LocalHighScores::Submit("Anna", 0, 500);
    LocalHighScores::Submit("Bo", 0, 500);
    EXPECT_EQ(NameOf(0), "Anna") << "an equal score keeps the earlier holder";
    LocalHighScores::Submit("Bo", 0, 501);
    EXPECT_EQ(NameOf(0), "Bo");
    EXPECT_EQ(ValueOf(0), 501);
    LocalHighScores::Submit("Cy", 0, 20);
    EXPECT_EQ(ValueOf(0), 501);
    // Runs 20 and -1 lie just outside the table, and the written text below shows that neither
    // left an entry.
    LocalHighScores::Submit("Cy", 20, 900);
    LocalHighScores::Submit("Cy", -1, 900);  // a heli-drop's finish
    LocalHighScores::Submit(std::string(60, 'c').c_str(), 19, 900);
    // The name is cut at its line break, because the file gives a name one line and "Lines" would
    // be read back as the second text.
    LocalHighScores::Submit("Two\nLines", 18, 1);
    // Submit takes no second text, and the entries it makes are written with "---" in that place.
    EXPECT_EQ(WrittenText(), "1 1 501\nBo\n---\n\n19 1 1\nTwo\n---\n\n20 1 900\n" + std::string(49, 'c') + "\n---\n\n");
}

}  // namespace
