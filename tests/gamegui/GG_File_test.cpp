// The GUI's file layer: current path, opening, lines and numbers, the name check and the log.
#include "gamegui/GG_File.h"

#include <gtest/gtest.h>

#include <string>

#include "gamegui/GameGUI.h"
#include "support/TestEnvironment.h"

namespace {

using TestEnvironment::ScopedChdir;
using TestEnvironment::TempDir;

// Reads the path back through the public getter, with room for the terminator.
std::string CurrentPath() {
    char buffer[GG_MaxPath + 1];
    GG_GetCurrentPath(buffer, sizeof buffer);
    return buffer;
}

// The current path is shared by the whole GUI library and is put before the names it opens, so it
// is cleared after each test.
class CurrentPathTest : public testing::Test {
protected:
    void TearDown() override { GG_SetCurrentPath(nullptr); }
};

// The path is a std::string, which cannot stand for null, so null has a test of its own.
struct PathCase {
    std::string path;
    int result;
    std::string expected;  // the current path afterwards
};

class CurrentPathRules : public CurrentPathTest, public testing::WithParamInterface<PathCase> {};

TEST_P(CurrentPathRules, SetAndGet) {
    // A known path is set first, so that a refused one can be told by "old/" still being there.
    GG_SetCurrentPath("old/");
    EXPECT_EQ(GG_SetCurrentPath(GetParam().path.c_str()), GetParam().result);
    EXPECT_EQ(CurrentPath(), GetParam().expected);
}

// A missing slash is added, except to an empty path. The limit applies to the text as given, at
// most 254 characters: 254 letters pass and become 255 with the slash, while the same path with
// its slash already there is refused. The result 256 is a fixed code, the same for 255 characters
// and for 1000.
INSTANTIATE_TEST_SUITE_P(Paths, CurrentPathRules, testing::Values(
    PathCase{"gui", 0, "gui/"},
    PathCase{"gui/", 0, "gui/"},
    PathCase{"", 0, ""},
    PathCase{std::string(254, 'a'), 0, std::string(254, 'a') + "/"},
    PathCase{std::string(254, 'a') + "/", 256, "old/"},
    PathCase{std::string(255, 'a'), 256, "old/"},
    PathCase{std::string(1000, 'a'), 256, "old/"}));

TEST_F(CurrentPathTest, NullClearsAndGetAlwaysTerminates) {
    GG_SetCurrentPath("gui");
    EXPECT_EQ(GG_SetCurrentPath(nullptr), 0);
    EXPECT_EQ(CurrentPath(), "");

    GG_SetCurrentPath("gui");
    // Three bytes hold two characters and the terminator, so "gui/" is cut to "gu". A cut path
    // still returns 0; only a null buffer is an error.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(GG_GetCurrentPath(small, sizeof small), 0);
    EXPECT_STREQ(small, "gu");
    EXPECT_EQ(GG_GetCurrentPath(nullptr, 10), GG_ERR_NULLBUFFER);
}

// The path is 254 letters and the added slash, 255 in all. A name of GG_MaxFullName - 255 fills
// the buffer exactly, and one character more makes the join fail and leaves an empty string, not a
// cut name.
TEST_F(CurrentPathTest, JoinNeverOverflows) {
    GG_SetCurrentPath(std::string(254, 'p').c_str());
    char out[GG_MaxFullName + 1];
    EXPECT_TRUE(GG_JoinCurrentPath(std::string(GG_MaxFullName - 255, 'n').c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out).size(), static_cast<size_t>(GG_MaxFullName));
    EXPECT_FALSE(GG_JoinCurrentPath(std::string(GG_MaxFullName - 254, 'n').c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(GG_FileOpen(std::string(300, 'n').c_str(), 4), nullptr);
}

// Mode 1 reads, 5 writes a new file and 6 adds to the end of one. An unknown mode gives null, as
// does a missing file opened for reading with 4. The path is set without its slash, which has to
// be added for the names to be found.
TEST_F(CurrentPathTest, OpenAppliesThePathAndKnowsOnlyItsModes) {
    TempDir dir;
    dir.Write("gui/a.txt", "hello");
    GG_SetCurrentPath((dir.Path() + "/gui").c_str());
    GG_File* file = GG_FileOpen("a.txt", 1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readByte(), 'h');
    file->close();
    for (int mode : {0, 7, -1}) EXPECT_EQ(GG_FileOpen("new.txt", mode), nullptr) << mode;
    EXPECT_EQ(dir.Read("gui/new.txt"), "");
    EXPECT_EQ(GG_FileOpen("missing.txt", 4), nullptr);

    GG_File* out = GG_FileOpen("w.txt", 5);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->writeString("one\n"), 1);
    out->close();
    GG_File* append = GG_FileOpen("w.txt", 6);
    ASSERT_NE(append, nullptr);
    // Both write calls return 1 for success, not the number of bytes.
    EXPECT_EQ(append->write("two", 3), 1);
    append->close();
    EXPECT_EQ(dir.Read("gui/w.txt"), "one\ntwo");
}

// A file layer over a temporary file holding bytes.
class FileOver {
public:
    // The stream was just written, so it has to be rewound before anything is read from it, both
    // to get back to the first byte and because C requires it between writing and reading.
    explicit FileOver(const std::string& bytes) : stream(tmpfile()) {
        fwrite(bytes.data(), 1, bytes.size(), stream);
        rewind(stream);
        file = GG_FileWrap(stream);
    }
    // Closing the wrapper leaves the stream open, since it belongs to whoever wrapped it, so it is
    // closed here afterwards.
    ~FileOver() {
        file->close();
        fclose(stream);
    }
    GG_File* operator->() { return file; }

private:
    FILE* stream;
    GG_File* file;
};

// Reads until readLine gives null. The buffer has 64 bytes, so n must not be larger. The line
// count is taken at the end, when every piece has been counted.
std::vector<std::string> ReadLines(const std::string& bytes, int n, int* lineCount) {
    FileOver file(bytes);
    std::vector<std::string> lines;
    char buffer[64];
    while (file->readLine(buffer, n)) lines.push_back(buffer);
    *lineCount = file->getLineCount();
    return lines;
}

// The line feed stays in the text, and a last line without one still counts. With n 4, "abcdefg"
// comes as "abc", "def" and "g" with its line feed, so with "h" the count is 4.
TEST(ReadLine, LineEndings) {
    int count = 0;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ReadLines("a\nb\n", 64, &count), (Lines{"a\n", "b\n"}));
    EXPECT_EQ(count, 2);
    // A carriage return before the line feed stays in the line; one after it is swallowed.
    EXPECT_EQ(ReadLines("a\r\nb\n\rc", 64, &count), (Lines{"a\r\n", "b\n", "c"}));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ReadLines("", 64, &count), Lines{});
    EXPECT_EQ(count, 0);
    // A long line comes in pieces of n - 1 characters, each counted.
    EXPECT_EQ(ReadLines("abcdefg\nh", 4, &count), (Lines{"abc", "def", "g\n", "h"}));
    EXPECT_EQ(count, 4);
}

// Numbers are stored with the high byte first, and 16-bit ones come back unsigned: ff fe is 65534,
// not -2. After six bytes one is left, too few for another number; that read fails and still uses
// the byte up, so the next readByte is at the end.
TEST(FileC, BigEndianNumbersBytesAndSeeking) {
    FileOver file(std::string("\x01\x02\x03\x04\xff\xfe\x07", 7));
    int value = 0;
    EXPECT_EQ(file->readInt32(&value), 0);
    EXPECT_EQ(value, 0x01020304);
    EXPECT_EQ(file->readInt16(&value), 0);
    EXPECT_EQ(value, 0xfffe);
    EXPECT_EQ(file->tell(), 6);
    EXPECT_EQ(file->readInt16(&value), -1);
    EXPECT_EQ(file->readByte(), -1);

    // Origin 1 is the start, 2 the current position and 3 the end. Reading the byte at 1 leaves
    // the position at 2, so one further on is the byte at 3, which is 04.
    EXPECT_EQ(file->seek(1, 1), 0);
    EXPECT_EQ(file->readByte(), 0x02);
    EXPECT_EQ(file->seek(1, 2), 0);
    EXPECT_EQ(file->readByte(), 0x04);
    EXPECT_EQ(file->seek(-1, 3), 0);
    EXPECT_EQ(file->readByte(), 0x07);
    EXPECT_EQ(file->seek(0, 4), 0);  // another origin: no move
    EXPECT_EQ(file->readByte(), -1);

    file->seek(0, 1);
    char buffer[8];
    // read takes the size as one block and returns 1 or 0: seven bytes are there, eight are not.
    // readItems counts whole items instead, so seven bytes hold three items of two.
    EXPECT_EQ(file->read(buffer, 7), 1);
    file->seek(0, 1);
    EXPECT_EQ(file->read(buffer, 8), 0);
    file->seek(0, 1);
    EXPECT_EQ(file->readItems(buffer, 2, 4), 3);
}

// Names may lead into a subdirectory, but a ".." step or a leading slash is refused. Each refusal
// is logged with the name in quotes, while accepted names leave no trace.
TEST(CheckDataName, RefusesNamesLeavingTheirDirectory) {
    TempDir dir;
    // The log is written to the working directory, so the test moves into a temporary one before
    // the first message.
    ScopedChdir here(dir.Path());
    GG_LogRestart();
    EXPECT_EQ(GG_CheckDataName("menus.psd"), GG_OK);
    EXPECT_EQ(GG_CheckDataName("fonts/menus.psd"), GG_OK);
    EXPECT_EQ(GG_CheckDataName("../secret.psd"), GG_ERR_OPEN);
    EXPECT_EQ(GG_CheckDataName("fonts/../../x.psd"), GG_ERR_OPEN);
    EXPECT_EQ(GG_CheckDataName("/etc/passwd"), GG_ERR_OPEN);
    std::string log = dir.Read("gamegui.log");
    EXPECT_NE(log.find("'../secret.psd'"), std::string::npos) << log;
    EXPECT_NE(log.find("'/etc/passwd'"), std::string::npos) << log;
    EXPECT_EQ(log.find("menus.psd'"), std::string::npos) << log;
}

// GG_LogRestart marks the start of a run, and the first message after it replaces the old file.
// GG_Log takes its text as it is, so the percent sign survives; only GG_LogF formats. Each message
// gets its own line feed.
TEST(Log, FirstWriteOfARunTruncatesLaterOnesAppend) {
    TempDir dir;
    ScopedChdir here(dir.Path());
    dir.Write("gamegui.log", "left from the last run\n");
    GG_LogRestart();
    GG_Log("first 100% verbatim");
    GG_Log("second");
    GG_LogF("code %d", -7);
    EXPECT_EQ(dir.Read("gamegui.log"), "first 100% verbatim\nsecond\ncode -7\n");
}

}  // namespace
