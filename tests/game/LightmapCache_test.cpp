// The lightmap cache decision: which cache is read, when a new one is written, and that a new
// cache replaces the old one only when committed.
#include "game/LightmapCache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using TestEnvironment::TempDir;

// Sets a file's modification time, to the nanosecond.
void SetTime(const std::string& path, time_t seconds, long nanoseconds) {
    // The first entry is the access time and the second the modification time; both get the same
    // value, and the tests compare the second.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    // A fatal assertion in a helper returns from the helper alone, so after a failure here the
    // calling test still runs on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

struct CacheCase {
    const char* name;
    bool cacheExists;
    // Added to the mountain file's whole seconds, so -1 makes the cache the older file.
    long cacheSecondsLater;  // than the mountain file
    // The cache's own fraction of a second, not a distance from the mountain's: 500000000 with 0
    // seconds later is exactly the same time.
    long cacheNanoseconds;   // with the mountain file at .5 s
    char firstByte;
    bool expectRead;
};

TEST(LightmapCache, TheCacheIsReadOnlyWhenItIsNewerAndStartsWithZero) {
    const time_t base = 1700000000;
    // The mountain's time is base + 0.5 s. A fraction of 500000001 in the same second is one
    // nanosecond newer and is enough for a read. The rows "a second newer" and "first byte not 0"
    // have the smaller fraction 0 but the later second, so the seconds have to be compared before
    // the nanoseconds.
    const CacheCase cases[] = {
        {"missing", false, 0, 0, 0, false},
        {"older", true, -1, 500000000, 0, false},
        {"equal time", true, 0, 500000000, 0, false},
        {"newer within the same second", true, 0, 500000001, 0, true},
        {"a second newer", true, 1, 0, 0, true},
        {"first byte not 0", true, 1, 0, 7, false},
    };
    for (const CacheCase& c : cases) {
        TempDir dir;
        const std::string mountain = dir.File("m.qvt"), cache = dir.File("m.dat");
        dir.Write("m.qvt", "mountain");
        SetTime(mountain, base, 500000000);
        if (c.cacheExists) {
            // The first byte is built as a one-character string because a literal that starts with
            // a zero byte would end there and lose the text after it.
            dir.Write("m.dat", std::string(1, c.firstByte) + "old lightmaps");
            SetTime(cache, base + c.cacheSecondsLater, c.cacheNanoseconds);
        }
        {
            // The inner scope ends the decision, and with it its open file, before the cache is
            // read back below.
            Game::LightmapCache decision(cache, mountain);
            EXPECT_EQ(decision.Reader() != nullptr, c.expectRead) << c.name;
            EXPECT_EQ(decision.Writer() != nullptr, !c.expectRead) << c.name;
            if (c.expectRead) {
                char rest[16] = {};
                // "old lightmaps" is 13 characters, so the zeroed 16-byte buffer keeps a
                // terminator for the string comparison.
                ASSERT_EQ(fread(rest, 1, 13, decision.Reader()), 13u) << c.name;
                EXPECT_STREQ(rest, "old lightmaps") << c.name << ": positioned after the format byte";
            } else {
                // The text goes in without a leading zero, yet the file is expected to start with
                // one: the format byte is already written when Writer hands out the file.
                fputs("new", decision.Writer());
                EXPECT_TRUE(decision.Commit()) << c.name;
            }
        }
        const std::string expected = c.expectRead ? std::string(1, c.firstByte) + "old lightmaps" : std::string(1, '\0') + "new";
        EXPECT_EQ(dir.Read("m.dat"), expected) << c.name;
    }
}

TEST(LightmapCache, AMountainFileWithoutATimeCountsAsTimeZero) {
    TempDir dir;
    // A lone zero byte is the smallest cache that passes the format check. Its time is the
    // present, which is later than the zero that stands in for the absent mountain file.
    dir.Write("m.dat", std::string(1, '\0'));
    Game::LightmapCache decision(dir.File("m.dat"), dir.File("missing.qvt"));
    EXPECT_NE(decision.Reader(), nullptr);
}

TEST(LightmapCache, ACacheThatCannotBeCreatedGivesNeitherReaderNorWriter) {
    TempDir dir;
    dir.Write("m.qvt", "mountain");
    // The directory in the cache's path does not exist, so there is nothing to read and no place
    // to create a new file.
    Game::LightmapCache decision(dir.File("no-such-directory/m.dat"), dir.File("m.qvt"));
    EXPECT_EQ(decision.Reader(), nullptr);
    EXPECT_EQ(decision.Writer(), nullptr);
    EXPECT_EQ(decision.RestartAsWriter(), nullptr);
    EXPECT_FALSE(decision.Commit());
}

TEST(LightmapCache, ANewCacheDroppedBeforeItsCommitLeavesTheOldOneByteForByte) {
    TempDir dir;
    const std::string old = std::string(1, '\0') + "old lightmaps";
    dir.Write("m.dat", old);
    // The clock may give both files the same time when they are written this close together. That
    // still chooses the writer, since an equal time does not count as newer.
    dir.Write("m.qvt", "mountain, written after the cache");
    {
        Game::LightmapCache decision(dir.File("m.dat"), dir.File("m.qvt"));
        ASSERT_NE(decision.Writer(), nullptr);
        // The scope ends without a Commit, so the half-written text must never reach m.dat.
        fputs("half a new cache", decision.Writer());
    }
    EXPECT_EQ(dir.Read("m.dat"), old);
    EXPECT_EQ(TestEnvironment::NamesIn(dir.Path()), (std::vector<std::string>{"m.dat", "m.qvt"}))
        << "the temporary is gone";
}

TEST(LightmapCache, ABadCacheFoundByTheReaderIsWrittenAnew) {
    TempDir dir;
    dir.Write("m.qvt", "mountain");
    SetTime(dir.File("m.qvt"), 1700000000, 0);
    dir.Write("m.dat", std::string(1, '\0') + "truncated");
    SetTime(dir.File("m.dat"), 1700000001, 0);
    {
        Game::LightmapCache decision(dir.File("m.dat"), dir.File("m.qvt"));
        ASSERT_NE(decision.Reader(), nullptr);
        // Time and first byte are both good here, so the constructor chose the reader; a caller
        // that finds the rest unusable switches over with this call. From then on Reader answers
        // null and Commit puts the new file in place.
        FILE* writer = decision.RestartAsWriter();
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(decision.Reader(), nullptr);
        fputs("rebuilt", writer);
        EXPECT_TRUE(decision.Commit());
    }
    EXPECT_EQ(dir.Read("m.dat"), std::string(1, '\0') + "rebuilt");
}

}  // namespace
