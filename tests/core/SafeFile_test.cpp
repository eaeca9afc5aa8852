#include "core/SafeFile.h"

#include "support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using TestEnvironment::TempDir;

namespace {

TEST(SafeFile, CommitReplacesTheTargetWithWhatWasWritten) {
    TempDir dir;
    dir.Write("target.bin", "old");
    {
        SafeFile::Writer writer(dir.File("target.bin"), SafeFile::TemporaryFor(dir.File("target.bin")));
        ASSERT_TRUE(writer.IsOpen());
        fputs("new ", writer.File());
        fputs("content", writer.File());
        EXPECT_EQ(dir.Read("target.bin"), "old");
        EXPECT_TRUE(writer.Commit()) << writer.Reason();
    }
    EXPECT_EQ(dir.Read("target.bin"), "new content");
    EXPECT_FALSE(std::filesystem::exists(dir.File("target.bin.tmp")));
}

TEST(SafeFile, AWriterWithoutCommitLeavesTheTargetAndRemovesItsTemporary) {
    TempDir dir;
    dir.Write("target.bin", "old");
    {
        SafeFile::Writer writer(dir.File("target.bin"), dir.File("target.tmp"));
        fputs("half written", writer.File());
    }
    EXPECT_EQ(dir.Read("target.bin"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.File("target.tmp")));
}

TEST(SafeFile, FailuresLeaveTheTargetAndSayWhy) {
    const struct {
        const char* name;
        void (*arrange)(const TempDir& dir);
        const char* reason;
    } cases[] = {
        {"no temporary", [](const TempDir& dir) { std::filesystem::create_directory(dir.File("target.tmp")); },
         "can't create 'target.tmp': Is a directory"},
        {"a failing write", [](const TempDir& dir) { std::filesystem::create_symlink("/dev/full", dir.File("target.tmp")); },
         "can't write 'target.tmp': No space left on device"},
        {"no rename", [](const TempDir& dir) { dir.Write("target/inside", "kept"); },
         "can't rename over 'target': Is a directory"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        c.arrange(dir);
        std::string reason;
        EXPECT_FALSE(SafeFile::WriteWhole(dir.File("target"), dir.File("target.tmp"), "data", 4, &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_FALSE(std::filesystem::is_regular_file(dir.File("target"))) << c.name;
    }
}

TEST(SafeFile, WriteWholeCreatesAMissingTarget) {
    TempDir dir;
    std::string reason;
    ASSERT_TRUE(SafeFile::WriteWhole(dir.File("fresh.txt"), dir.File("fresh.tmp"), "abc\n", 4, &reason)) << reason;
    EXPECT_EQ(dir.Read("fresh.txt"), "abc\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("fresh.tmp")));
}

}  // namespace
