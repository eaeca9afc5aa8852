// Files written into a runnable tree of hard links to the build's: the tree gets a file of its
// own, the build tree keeps its bytes.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "support/GameRunner.h"
#include "support/ProgramDirectory.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using TestEnvironment::GameRunner;
using TestEnvironment::ProgramDirectory;

const char LinkedFile[] = "data/preload.lua";
const char NewText[] = "-- written by a test into its own tree\n";

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs write, which puts NewText into treeFile, a hard link to the build tree's LinkedFile until
// then, and checks that only the tree's file changed.
void ExpectTheLinkReplaced(const std::string& treeFile, const std::function<void()>& write) {
    const std::string buildFile = TestEnvironment::BuildDir() + "/" + LinkedFile;
    const std::string before = Content(buildFile);
    ASSERT_FALSE(before.empty()) << buildFile;
    ASSERT_TRUE(fs::equivalent(treeFile, buildFile)) << "the tree's file starts as a link, or this proves nothing";
    write();
    EXPECT_EQ(Content(buildFile), before) << "the build tree's copy is unchanged";
    EXPECT_EQ(Content(treeFile), NewText);
    EXPECT_FALSE(fs::equivalent(treeFile, buildFile));
}

TEST(LinkedTreeWrites, GameRunnerWriteFileReplacesTheLinkedFile) {
    GameRunner runner;
    ExpectTheLinkReplaced(runner.File(LinkedFile), [&] { runner.WriteFile(LinkedFile, NewText); });
}

TEST(LinkedTreeWrites, ProgramDirectoryWriteReplacesTheLinkedFile) {
    ProgramDirectory tree(ProgramDirectory::RunnableTree);
    ExpectTheLinkReplaced(tree.File(LinkedFile), [&] { tree.Write(LinkedFile, NewText); });
}

}  // namespace
