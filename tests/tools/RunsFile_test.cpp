// The runs file: what is written reads back, and what would not read back is refused both ways.
#include "tools/lib/RunsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using RunsFile::Difficulty;
using TestEnvironment::TempDir;

// The two runs differ on purpose. The first fills each field; the second has no kickers, a par of
// 0 and an empty description. Its point {-32768, 32768} lies on the edge of the accepted range, as
// 32769 is refused further down.
std::vector<RunsFile::Run> TwoRuns() {
    return {
        {"Valley Trail", Difficulty::Easy, 80, {{-2850, 473}, {-2834, 471}, {2850, 1300}}, {{0, 12}, {300, 340}}, 95,
         "Down the valley"},
        {"Brenvale Couloir", Difficulty::Expert, 50, {{-300, -1905}, {-32768, 32768}}, {}, 0, ""},
    };
}

TEST(RunsFile, WhatIsWrittenReadsBack) {
    TempDir dir;
    const std::string path = dir.File("Test.runs");
    std::string reason;
    ASSERT_TRUE(RunsFile::Write(path, TwoRuns(), &reason)) << reason;
    std::vector<RunsFile::Run> read;
    ASSERT_TRUE(RunsFile::Read(path, &read, &reason)) << reason;
    // The reader refuses "par 0" and an empty about line, so the second run comes back equal only
    // if the writer leaves both lines out and the reader falls back to 0 and "".
    EXPECT_EQ(read, TwoRuns());
    // The name stands last on its line because it may hold spaces: what follows the width is the
    // name.
    EXPECT_NE(dir.Read("Test.runs").find("run expert 50 Brenvale Couloir\npoint -300 -1905\n"), std::string::npos);
    EXPECT_NE(dir.Read("Test.runs").find("point 2850 1300\nkicker 0 12\nkicker 300 340\n"), std::string::npos);
    EXPECT_NE(dir.Read("Test.runs").find("kicker 300 340\npar 95\nabout Down the valley\nrun "), std::string::npos);
}

TEST(RunsFile, BadFilesAreRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"point 1 2\n", ":1: a point before the first run"},
        {"run easy 80 A\npoint 1 2\n", ":2: a run with fewer than two points"},
        {"run steep 80 A\npoint 1 2\npoint 3 4\n", ":1: a bad run line"},
        {"run easy 0 A\n", ":1: a bad run line"},
        {"run easy 80\n", ":1: a bad run line"},
        {"run easy 80 \n", ":1: a bad run line"},
        {"run easy 80 A\npoint 1 2 3\n", ":2: a bad point line"},
        {"run easy 80 A\npoint 1 40000\n", ":2: a bad point line"},
        {"run easy 80 A\npoint 1 x\n", ":2: a bad point line"},
        {"run easy 80 A\npoint 1 2\nlift 3 4\n", ":3: an unknown line"},
        {"kicker 1 2\n", ":1: a kicker before the first run"},
        {"run easy 80 A\npoint 1 2\nkicker 5 5\n", ":3: a bad kicker line"},
        {"run easy 80 A\npoint 1 2\nkicker -1 5\n", ":3: a bad kicker line"},
        {"run easy 80 A\npoint 1 2\nkicker 5\n", ":3: a bad kicker line"},
        {"par 90\n", ":1: a bad par line"},
        {"run easy 80 A\npar 0\n", ":2: a bad par line"},
        {"run easy 80 A\npar 3601\n", ":2: a bad par line"},
        {"run easy 80 A\npar 9x\n", ":2: a bad par line"},
        {"about a run\n", ":1: a bad about line"},
        {"run easy 80 A\nabout \n", ":2: a bad about line"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write("Bad.runs", c.text);
        std::vector<RunsFile::Run> read;
        std::string reason;
        EXPECT_FALSE(RunsFile::Read(dir.File("Bad.runs"), &read, &reason)) << c.text;
        EXPECT_EQ(reason, dir.File("Bad.runs") + c.reason) << c.text;
    }
    // The name is 300 characters, far over what a run may have. For this file and the missing one
    // just the refusal is checked, not the wording.
    dir.Write("Long.runs", "run easy 80 " + std::string(300, 'n') + "\n");
    std::vector<RunsFile::Run> read;
    std::string reason;
    EXPECT_FALSE(RunsFile::Read(dir.File("Long.runs"), &read, &reason));
    EXPECT_FALSE(RunsFile::Read(dir.File("Missing.runs"), &read, &reason));
}

TEST(RunsFile, RunsThatWouldNotReadBackAreNotWritten) {
    std::vector<std::vector<RunsFile::Run>> cases;
    // Ten sound copies, one for each index below. Each gets a single fault, so a refusal can come
    // from nothing else; a new case needs the count raised too.
    for (int i = 0; i < 10; ++i) cases.push_back(TwoRuns());
    cases[0][0].name = "two\nlines";
    cases[1][0].name = std::string(60, 'n');
    cases[2][0].centre.resize(1);
    cases[3][0].width = 1001;
    cases[4][0].centre[0].x = 32769;
    // A kicker that ends before it starts, as the bad "kicker 5 5" line does not even move
    // forward.
    cases[5][0].kickers[1] = {340, 300};
    // resize keeps the two kickers and adds 19 of {1, 2}, which makes 21.
    cases[6][0].kickers.resize(21, {1, 2});
    cases[7][0].par = 3601;
    cases[8][0].description = std::string(201, 'd');
    cases[9][0].description = "two\nlines";
    // Each of the 21 runs is valid by itself; their number is what gets refused.
    cases.push_back(std::vector<RunsFile::Run>(21, TwoRuns()[0]));
    TempDir dir;
    for (const std::vector<RunsFile::Run>& runs : cases) {
        std::string reason;
        EXPECT_FALSE(RunsFile::Write(dir.File("Refused.runs"), runs, &reason));
        EXPECT_FALSE(reason.empty());
        // The check for faults has to be finished before the file gets its first byte, or a
        // refused save would leave half a file behind.
        EXPECT_EQ(dir.Read("Refused.runs"), "") << "nothing written";
    }
}

}  // namespace
