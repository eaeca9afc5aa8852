// Player data files: the versions read, foreign, newer and damaged files, the version written
// back, mountain names of either case, the best scores kept across a save, failed saves, files
// saved with the extension in capitals, and whether saved players exist.
#include "game/Player.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/SafeFile.h"
#include "core/Utility.h"
#include "support/FileSizeLimit.h"
#include "support/ProgramDirectory.h"

namespace {

using TestEnvironment::ProgramDirectory;

// Least significant byte first, whatever the machine's own order: 3 becomes 03 00 00 00, and -1
// cast to unsigned becomes four FF bytes.
std::string U32(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Eight bytes in all. The version is the byte's value and not a digit: version 3 is '\3'.
std::string Header(int version, uint32_t count) { return std::string("QVP") + static_cast<char>(version) + U32(count); }

// The format stores no number of scores; a reader works it out from the version and the last run.
// A test must therefore pass as many as that version holds, or too few to make a damaged file.
std::string RecordBytes(const std::string& name, int lastRun, const std::vector<int>& scores = {}) {
    std::string bytes = name + "\n" + U32(static_cast<uint32_t>(lastRun));
    for (int score : scores) bytes += U32(static_cast<uint32_t>(score));
    return bytes;
}

// gtest builds a new object for each test, so each one starts with its own program directory and
// no players from another test.
class PlayerFiles : public ::testing::Test {
protected:
    ProgramDirectory directory;

    std::string PlayerPath(const std::string& fileName) const { return directory.File("PlayerData/" + fileName); }
    void WritePlayer(const std::string& fileName, const std::string& bytes) const {
        directory.Write("PlayerData/" + fileName, bytes);
    }
    // The records of a player file of these bytes.
    std::vector<PlayerFile::Record> ReadBytes(const std::string& bytes) const {
        // The bytes take the way through a real file because Read works on an open FILE; the name
        // passed along is a label.
        WritePlayer("read.qvp", bytes);
        Utility::FilePtr file(fopen(PlayerPath("read.qvp").c_str(), "rb"));
        return PlayerFile::Read(file.get(), "read.qvp");
    }
    // Create hands out a plain pointer; the unique_ptr takes it over and deletes it at the end of
    // the test or the statement.
    std::unique_ptr<Player> Create(const char* name) const { return std::unique_ptr<Player>(Player::Create(name)); }
};

// With last run 2, versions 0 and 1 hold no scores, version 2 holds those of runs 0 and 1, and
// version 3 adds the last run's own. Runs without a stored score read as 0.
TEST_F(PlayerFiles, EveryVersionReadsItsLastRunsAndTheScoresItHolds) {
    struct Case {
        int version;
        std::vector<int> scores;    // written after last run 2
        std::vector<int> expected;  // best scores of runs 0..3 read
    };
    const Case cases[] = {
        {0, {}, {0, 0, 0, 0}},
        {1, {}, {0, 0, 0, 0}},
        {2, {100, 200}, {100, 200, 0, 0}},
        {3, {100, 200, 300}, {100, 200, 300, 0}},
    };
    for (const Case& c : cases) {
        // The second record checks the length of the first: one score read too many or too few
        // would shift it and spoil its name.
        const std::string bytes = Header(c.version, 2) + RecordBytes("Brenvale", 2, c.scores) + RecordBytes("Other", -1);
        const std::vector<PlayerFile::Record> records = ReadBytes(bytes);
        ASSERT_EQ(records.size(), 2u) << c.version;
        EXPECT_EQ(records[0].mountain, "other") << "each new name goes to the front";
        EXPECT_EQ(records[1].mountain, "brenvale") << "names are lower-cased";
        EXPECT_EQ(records[1].lastRun, 2);
        for (int run = 0; run < 4; ++run) EXPECT_EQ(records[1].bestScores[run], c.expected[run]) << c.version << " run " << run;
    }
}

TEST_F(PlayerFiles, BadFilesThrowNamingTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;  // after the path
    };
    // Last run 2 in version 3 calls for three scores, so two are cut short. Three records claimed
    // over the six bytes of "a", line feed and last run are refused by the count, before the
    // records themselves run out.
    const Case cases[] = {
        {"foreign", "XYZ" + std::string(1, '\3') + U32(0), " is not a Kestrune player data file."},
        {"empty", "", " is not a Kestrune player data file."},
        {"newer", Header(4, 0), ", version is unknown."},
        {"no count", "QVP\3", ": the file is cut short."},
        {"scores cut short", Header(3, 1) + RecordBytes("brenvale", 2, {1, 2}), ": the file is cut short."},
        {"name cut short", Header(3, 1) + "brenv", ": the file is cut short."},
        {"last run 30", Header(1, 1) + RecordBytes("brenvale", 30), ": last run 30 of 'brenvale' is out of range."},
        {"last run -2", Header(3, 1) + RecordBytes("brenvale", -2), ": last run -2 of 'brenvale' is out of range."},
        {"huge count", Header(3, 0xFFFFFFFF) + RecordBytes("brenvale", 1, {1, 2}), ": 4294967295 records do not fit in it."},
        {"more records than bytes", Header(3, 3) + RecordBytes("a", -1), ": 3 records do not fit in it."},
        {"name too long", Header(3, 1) + RecordBytes(std::string(255, 'n'), -1), ": a mountain's name is too long."},
    };
    for (const Case& c : cases) {
        WritePlayer("Bad.qvp", c.bytes);
        const std::string path = PlayerPath("Bad.qvp");
        // The messages come in two forms. One starting with a space follows the quoted path
        // directly; one starting with a comma or colon also has "Can't read" in front.
        const bool quoted = std::string(c.message)[0] == ' ';
        const std::string expected = quoted ? "'" + path + "'" + c.message : "Can't read '" + path + "'" + c.message;
        try {
            Create("Bad");
            // This failure does not end the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << " loaded";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), expected) << c.what;
        }
    }
    // The longest name that fits, one character below the refused 255. Asking for it in capitals
    // also shows that the lookup ignores case.
    WritePlayer("Fits.qvp", Header(0, 1) + RecordBytes(std::string(254, 'n'), 3));
    EXPECT_EQ(Create("Fits")->GetLastRun(std::string(254, 'N').c_str()), 3) << "a name of 254 characters fits";
}

TEST_F(PlayerFiles, ANameInCapitalsAndInSmallLettersIsOneRecordTheLaterWinning) {
    WritePlayer("Snowfox.qvp", Header(1, 3) + RecordBytes("BRENVALE", 1) + RecordBytes("Other", 4) + RecordBytes("brenvale", 3));
    std::unique_ptr<Player> player = Create("Snowfox");
    EXPECT_EQ(player->GetLastRun("Brenvale"), 3);
    EXPECT_EQ(player->GetLastRun("OTHER"), 4);
    EXPECT_EQ(player->GetLastRun("Missing"), -1);
    EXPECT_EQ(player->GetLastRun(nullptr), -1);
    EXPECT_STREQ(player->GetName(), "Snowfox");
    EXPECT_EQ(player->GetSecondText(), nullptr);
    ASSERT_TRUE(player->Save());
    // The third record updates "brenvale" where it stands, behind "other", instead of adding a
    // third entry. Last run 4 is followed by five scores and last run 3 by four, all 0 because
    // version 1 had none.
    EXPECT_EQ(directory.Read("PlayerData/Snowfox.qvp"), Header(3, 2) + RecordBytes("other", 4, {0, 0, 0, 0, 0}) +
                                                            RecordBytes("brenvale", 3, {0, 0, 0, 0}))
        << "version 1 is written back as 3, one record per mountain, with the scores up to the last run";
}

TEST_F(PlayerFiles, TheLastRunsBestScoreSurvivesASaveAndARead) {
    // Covers both ends of the range: the second record keeps the default last run of -1 and has no
    // scores, the third uses the last index there is.
    std::vector<PlayerFile::Record> records(3);
    records[0].mountain = "brenvale";
    records[0].lastRun = 2;
    records[0].bestScores[0] = 100;
    records[0].bestScores[2] = 300;
    records[1].mountain = "none completed";
    records[2].mountain = "all";
    records[2].lastRun = PlayerFile::MaxRuns - 1;
    records[2].bestScores[PlayerFile::MaxRuns - 1] = 77;
    // fopen creates a file but not its directory.
    std::filesystem::create_directories(directory.File("PlayerData"));
    {
        // The inner scope closes the file, which flushes the bytes before it is opened for reading
        // below.
        Utility::FilePtr file(fopen(PlayerPath("round.qvp").c_str(), "wb"));
        ASSERT_TRUE(PlayerFile::Write(file.get(), records));
    }
    Utility::FilePtr file(fopen(PlayerPath("round.qvp").c_str(), "rb"));
    const std::vector<PlayerFile::Record> read = PlayerFile::Read(file.get(), "round.qvp");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].mountain, "brenvale") << "read back to front";
    EXPECT_EQ(read[2].lastRun, 2);
    EXPECT_EQ(read[2].bestScores[0], 100);
    EXPECT_EQ(read[2].bestScores[2], 300) << "the last run's own best";
    EXPECT_EQ(read[1].lastRun, -1);
    EXPECT_EQ(read[0].bestScores[PlayerFile::MaxRuns - 1], 77);

    // A line feed ends the name in the file, so the rest of this one would be read as the last
    // run.
    records[1].mountain = "two\nlines";
    Utility::FilePtr bad(fopen(PlayerPath("bad.qvp").c_str(), "wb"));
    EXPECT_FALSE(PlayerFile::Write(bad.get(), records)) << "a name with a line feed would not read back";
    // The first record is a good one, so a position of 0 shows that the names are checked before
    // anything is written.
    EXPECT_EQ(ftell(bad.get()), 0) << "and nothing is written";
}

// Always the same name for a target, so the test can occupy it beforehand.
std::string TakenTemporary(const std::string& target) { return target + ".taken"; }

TEST_F(PlayerFiles, AFailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string old = Header(1, 1) + RecordBytes("brenvale", 1);
    const struct {
        const char* what;
        SafeFile::TemporaryNamer namer;
        rlim_t sizeLimit;  // 0: none
        const char* reason;
    } cases[] = {
        {"the temporary can't be created", TakenTemporary, 0, "can't write 'Snowfox.qvp': File exists"},
        {"the temporary can't be written", nullptr, 12, "can't write 'Snowfox.qvp': File too large"},
    };
    for (const auto& c : cases) {
        WritePlayer("Snowfox.qvp", old);
        // A directory at the temporary's name keeps a file from being created there. It is made in
        // both cases, so the listing expected at the end is the same.
        std::filesystem::create_directories(TakenTemporary(PlayerPath("Snowfox.qvp")));
        std::unique_ptr<Player> player = Create("Snowfox");
        SafeFile::SetTemporaryNamer(c.namer);
        bool saved = true;
        {
            // The limit ends with this scope, before the next case writes its files; the
            // temporary's namer is likewise reset before the checks.
            std::optional<TestEnvironment::FileSizeLimit> limit;
            if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
            saved = player->Save();
        }
        SafeFile::SetTemporaryNamer(nullptr);
        EXPECT_FALSE(saved) << c.what;
        EXPECT_EQ(directory.Read("PlayerData/Snowfox.qvp"), old) << c.what;
        EXPECT_EQ(std::string(Console::GetLine(1)), std::string("Player Snowfox not saved: ") + c.reason) << c.what;
        EXPECT_EQ(TestEnvironment::NamesIn(directory.File("PlayerData")),
                  (std::vector<std::string>{"Snowfox.qvp", "Snowfox.qvp.taken"}))
            << c.what << ": no temporary is left behind";
    }
}

TEST_F(PlayerFiles, AFirstSaveMakesTheDirectoryAndANameCannotLeadOutOfIt) {
    ASSERT_TRUE(Create("New")->Save());
    struct stat status;
    ASSERT_EQ(stat(directory.File("PlayerData").c_str(), &status), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the directory should get 0755.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0775u & ~mask);
    EXPECT_EQ(directory.Read("PlayerData/New.qvp"), Header(3, 0));

    // The path leads through PlayerData, which the save above has made. The file holds last run 1,
    // so the -1 below shows that it was not read.
    directory.Write("PlayerData/../Outside.qvp", Header(1, 1) + RecordBytes("brenvale", 1));
    std::unique_ptr<Player> outside = Create("../Outside");
    EXPECT_EQ(outside->GetLastRun("brenvale"), -1) << "nothing outside the directory is read";
    EXPECT_FALSE(outside->Save());
    EXPECT_EQ(std::string(Console::GetLine(1)), "Player ../Outside not saved: the name is no plain file name");
}

TEST_F(PlayerFiles, AFileSavedWithTheExtensionInCapitalsIsThePlayersFile) {
    WritePlayer("Snowfox.QVP", Header(3, 1) + RecordBytes("brenvale", 0, {5}));
    // The longer name guards against matching by the beginning alone: taking this file would give
    // last run 4 instead of 0.
    WritePlayer("Snowfoxes.qvp", Header(3, 1) + RecordBytes("brenvale", 4, {1, 2, 3, 4, 5}));
    std::unique_ptr<Player> player = Create("Snowfox");
    EXPECT_EQ(player->GetLastRun("brenvale"), 0);
    ASSERT_TRUE(player->Save());
    EXPECT_EQ(TestEnvironment::NamesIn(directory.File("PlayerData")),
              (std::vector<std::string>{"Snowfox.QVP", "Snowfoxes.qvp"}))
        << "saved back into the file it came from";
    EXPECT_EQ(Create("snowfox")->GetLastRun("brenvale"), -1) << "the name before the extension keeps its case";
}

TEST(SavedPlayers, ExistWhenTheDirectoryHoldsAFileWithTheExtensionInAnyCase) {
    ProgramDirectory directory;
    EXPECT_FALSE(Player::HasSavedPlayers()) << "without the directory";
    // None of these counts: another extension, the letters without a dot, the extension in the
    // middle of a name, and a directory whose name ends in it.
    directory.Write("PlayerData/Brenvale.local-hs.txt", "");
    directory.Write("PlayerData/qvp", "");
    directory.Write("PlayerData/notes.qvp.txt", "");
    std::filesystem::create_directories(directory.File("PlayerData/Folder.qvp"));
    EXPECT_FALSE(Player::HasSavedPlayers()) << "with only other files and a directory";
    directory.Write("PlayerData/Snowfox.QVP", "");
    EXPECT_TRUE(Player::HasSavedPlayers());
}

}  // namespace
