// The demo mountain is generated deterministically: two runs write the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using TestEnvironment::TempDir;

int CountFiles(const std::string& directory) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) files += entry.is_regular_file();
    return files;
}

void Generate(const std::string& dataDirectory) {
    const std::string command = TestEnvironment::BuildDir() + "/tools/make_mountain '" + dataDirectory + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(MakeMountain, TwoRunsWriteIdenticalFiles) {
    TempDir first, second;
    Generate(first.Path());
    Generate(second.Path());
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(first.Path())) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), first.Path()).string();
        EXPECT_EQ(first.Read(relative), second.Read(relative)) << relative;
        ++files;
    }
    EXPECT_GE(files, 1);
    EXPECT_EQ(CountFiles(second.Path()), files);
    EXPECT_FALSE(first.Read("Brenvale/Brenvale.qvt").empty());
}

}  // namespace
