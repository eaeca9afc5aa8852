/*
 * Checks that a save ends as either the complete new file or the untouched old one. A Writer
 * collects the data in a temporary next to the target, Commit moves it into place, and a Writer
 * destroyed without Commit removes it; WriteWhole runs the whole sequence in one call and can give
 * a reason for failure. The tests set up a temporary directory, save into it and then read the
 * target back, often listing the directory too so that a leftover temporary shows. Failures are
 * provoked through a replaceable naming function, obstacles in the directory and a file-size
 * limit.
 */
#include "core/SafeFile.h"

#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using TestEnvironment::FileSizeLimit;
using TestEnvironment::NamesIn;
using TestEnvironment::TempDir;

namespace {

using Names = std::vector<std::string>;

// Temporaries named by a test, so that it can put something in their way.
class NamedTemporaries {
public:
    // The namer is a setting shared by all writers, so the guard clears it again on leaving the
    // scope. A null namer stands for SafeFile's own naming.
    explicit NamedTemporaries(SafeFile::TemporaryNamer namer) { SafeFile::SetTemporaryNamer(namer); }
    ~NamedTemporaries() { SafeFile::SetTemporaryNamer(nullptr); }
};

// Gives a predictable name, "target.taken" for "target", so a test can occupy it before the save
// starts.
std::string BesideTarget(const std::string& target) { return target + ".taken"; }

TEST(SafeFile, CommitReplacesTheTargetThroughATemporaryBesideIt) {
    TempDir dir;
    dir.Write("target.bin", "old");
    {
        SafeFile::Writer writer(dir.File("target.bin"));
        ASSERT_TRUE(writer.IsOpen());
        const std::string temporary = writer.Temporary();
        // The temporary has to share the target's directory: a rename cannot cross file systems,
        // and it replaces the target in one step only within one.
        EXPECT_EQ(std::filesystem::path(temporary).parent_path(), std::filesystem::path(dir.Path()));
        EXPECT_EQ(NamesIn(dir.Path()), (Names{"target.bin", std::filesystem::path(temporary).filename().string()}));
        fputs("new ", writer.File());
        fputs("content", writer.File());
        // Data already handed to the writer must not show in the target before Commit.
        EXPECT_EQ(dir.Read("target.bin"), "old");
        EXPECT_TRUE(writer.Commit()) << writer.Reason();
    }
    EXPECT_EQ(dir.Read("target.bin"), "new content");
    EXPECT_EQ(NamesIn(dir.Path()), Names{"target.bin"});
}

TEST(SafeFile, AWriterWithoutCommitLeavesTheTargetAndRemovesItsTemporary) {
    TempDir dir;
    dir.Write("target.bin", "old");
    {
        // The inner scope ends the writer's life without Commit, so its destructor has run before
        // the checks.
        SafeFile::Writer writer(dir.File("target.bin"));
        fputs("half written", writer.File());
    }
    EXPECT_EQ(dir.Read("target.bin"), "old");
    EXPECT_EQ(NamesIn(dir.Path()), Names{"target.bin"});
}

TEST(SafeFile, EachWriterHasATemporaryOfItsOwn) {
    TempDir dir;
    // Both writers are alive at once and have the same target, the case in which a shared name
    // would clash.
    SafeFile::Writer first(dir.File("target"));
    SafeFile::Writer second(dir.File("target"));
    ASSERT_TRUE(first.IsOpen() && second.IsOpen());
    EXPECT_NE(first.Temporary(), second.Temporary());
}

// A crash leaves its temporary behind; a later save of the same name (the pid may come again)
// passes over it and never reads or changes it.
TEST(SafeFile, StaleTemporariesArePassedOverUntouched) {
    TempDir dir;
    std::string next;
    {
        // The probe exists only to learn the naming pattern; its own temporary is gone when the
        // scope closes.
        SafeFile::Writer probe(dir.File("target"));
        next = probe.Temporary();
    }
    // The probe's name ends in "-<n>.tmp"; the next writers would take n + 1, n + 2, ...
    const size_t dash = next.rfind('-');
    // stoi stops at the dot, so a name ending in "-7.tmp" gives 7, and the stale files below take
    // 8, 9 and 10.
    const int n = std::stoi(next.substr(dash + 1));
    const std::string stem = next.substr(0, dash + 1);
    for (int i = 1; i <= 3; ++i) TestEnvironment::ReplaceFile(stem + std::to_string(n + i) + ".tmp", "stale");
    ASSERT_TRUE(SafeFile::WriteWhole(dir.File("target"), "fresh", 5, nullptr));
    EXPECT_EQ(dir.Read("target"), "fresh");
    for (int i = 1; i <= 3; ++i) {
        std::ifstream stale(stem + std::to_string(n + i) + ".tmp");
        std::string content;
        stale >> content;
        EXPECT_EQ(content, "stale") << i;
    }
}

TEST(SafeFile, FailuresLeaveTheTargetAndSayWhy) {
    // In turn: a directory holds the temporary's name, the target's directory is gone, and the
    // target is itself a directory with a file in it, so the temporary is written but the rename
    // fails.
    const struct {
        const char* name;
        SafeFile::TemporaryNamer namer;
        void (*arrange)(const TempDir& dir);
        const char* reason;
    } cases[] = {
        {"the temporary's name is taken", BesideTarget,
         [](const TempDir& dir) { std::filesystem::create_directory(BesideTarget(dir.File("target"))); },
         "can't write 'target': File exists"},
        {"no directory to create it in", nullptr, [](const TempDir& dir) { std::filesystem::remove(dir.Path()); },
         "can't write 'target': No such file or directory"},
        {"no rename", nullptr, [](const TempDir& dir) { dir.Write("target/inside", "kept"); },
         "can't rename over 'target': Is a directory"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        c.arrange(dir);
        std::string reason;
        {
            // The namer is replaced only around the save; the second and third cases pass null and
            // keep the normal names.
            NamedTemporaries named(c.namer);
            EXPECT_FALSE(SafeFile::WriteWhole(dir.File("target"), "data", 4, &reason)) << c.name;
        }
        EXPECT_EQ(reason, c.reason) << c.name;
        // In the first two cases nothing exists at the target, and in the third it is still a
        // directory, so a regular file would mean that a failed save left data there.
        EXPECT_FALSE(std::filesystem::is_regular_file(dir.File("target"))) << c.name;
    }
}

// Past a file-size limit the write fails with EFBIG, reported as any failed write.
TEST(SafeFile, AWritePastTheFileSizeLimitFailsTheSave) {
    const struct {
        const char* name;
        size_t size;
    } cases[] = {
        {"caught at the flush", 100},     // stdio still holds it in its buffer
        {"caught at the write", 20000},  // written straight through
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("target", "old");
        const std::string data(c.size, 'x');
        std::string reason;
        bool written;
        {
            // Both sizes exceed the 50-byte limit. Its scope covers only the save, so the checks
            // run after it has closed.
            FileSizeLimit limit(50);
            written = SafeFile::WriteWhole(dir.File("target"), data.data(), data.size(), &reason);
        }
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(reason, "can't write 'target': File too large") << c.name;
        EXPECT_EQ(dir.Read("target"), "old") << c.name;
        EXPECT_EQ(NamesIn(dir.Path()), Names{"target"}) << c.name;
    }
}

TEST(SafeFile, WriteWholeCreatesAMissingTarget) {
    TempDir dir;
    std::string reason;
    ASSERT_TRUE(SafeFile::WriteWhole(dir.File("fresh.txt"), "abc\n", 4, &reason)) << reason;
    EXPECT_EQ(dir.Read("fresh.txt"), "abc\n");
    EXPECT_EQ(NamesIn(dir.Path()), Names{"fresh.txt"});
}

// Two games in one program directory quitting together: both saves succeed and the target is
// the whole of one of them, never a mix.
TEST(SafeFile, ConcurrentSavesOfDifferentSizesNeverMix) {
    // The two contents differ in both letter and length, so a mix shows either as a wrong size or
    // as a foreign letter.
    const std::string large(300000, 'L');
    const std::string small(100000, 's');
    TempDir dir;
    const std::string target = dir.File("config.txt");
    for (int trial = 0; trial < 100; ++trial) {
        std::atomic<int> ready{0};
        // Each thread writes an element of its own, and both are read only after the joins, so no
        // lock is needed.
        bool saved[2] = {false, false};
        auto save = [&](const std::string& data, bool* result) {
            // A starting gate: each thread counts itself in and spins until both have arrived,
            // which makes the two saves overlap as far as possible.
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            *result = SafeFile::WriteWhole(target, data.data(), data.size(), nullptr);
        };
        // cref passes the strings by reference, as std::thread would otherwise copy them. Both
        // outlive the threads, which are joined within the trial.
        std::thread first(save, std::cref(large), &saved[0]);
        std::thread second(save, std::cref(small), &saved[1]);
        first.join();
        second.join();
        // Asserted only after both joins, because leaving the test with an unjoined thread would
        // end the process.
        ASSERT_TRUE(saved[0] && saved[1]) << "trial " << trial;
        const std::string content = dir.Read("config.txt");
        ASSERT_TRUE(content == large || content == small)
            << "trial " << trial << ": " << content.size() << " bytes, mixed";
        ASSERT_EQ(NamesIn(dir.Path()), Names{"config.txt"}) << "trial " << trial;
    }
}

}  // namespace
