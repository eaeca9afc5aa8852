// The demo mountain and its props are generated deterministically: two runs write the same files.
// The mountain's generator refuses to write a mountain whose models or region scripts are not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"
#include "tools/lib/BrenvaleRegions.h"
#include "tools/lib/Props.h"

namespace {

namespace fs = std::filesystem;
using TestEnvironment::TempDir;

// Runs the two generators as separate programs on scratch directories and judges them by exit
// status and by the files they leave. Generate keeps the order a full run needs: region scripts
// first, then make_models, then make_mountain, which refuses to work without its inputs. Each test
// has its own directories, so a refusal cannot be hidden by files from an earlier run.
int CountFiles(const std::string& directory) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) files += entry.is_regular_file();
    return files;
}

int RunTool(const char* tool, const std::string& dataDirectory) {
    // The quotes keep a path with spaces in one piece. Error output is dropped because some tests
    // provoke refusals, so only the exit status tells what happened.
    const std::string command = TestEnvironment::BuildDir() + "/tools/" + tool + " '" + dataDirectory + "' 2>/dev/null";
    return std::system(command.c_str());
}

// The hand-written region scripts the generator embeds, copied as the build copies them.
void CopyRegionScripts(const std::string& dataDirectory) {
    fs::create_directories(dataDirectory + "/Brenvale");
    for (const char* script : {BrenvaleRegions::GateScript, BrenvaleRegions::WeatherGateScript}) {
        fs::copy_file(TestEnvironment::BuildDir() + "/data/Brenvale/" + script, dataDirectory + "/Brenvale/" + script);
    }
}

// A failed assertion leaves only this function, so callers must wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void Generate(const std::string& dataDirectory) {
    ASSERT_NO_THROW(CopyRegionScripts(dataDirectory));
    ASSERT_EQ(RunTool("make_models", dataDirectory), 0);
    ASSERT_EQ(RunTool("make_mountain", dataDirectory), 0);
}

TEST(MakeMountain, TwoRunsWriteIdenticalFiles) {
    TempDir first, second;
    ASSERT_NO_FATAL_FAILURE(Generate(first.Path()));
    ASSERT_NO_FATAL_FAILURE(Generate(second.Path()));
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(first.Path())) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), first.Path()).string();
        EXPECT_EQ(first.Read(relative), second.Read(relative)) << relative;
        ++files;
    }
    EXPECT_GE(files, 1);
    // The loop visits only the first run's files, so the count is what catches a file that just
    // the second run wrote.
    EXPECT_EQ(CountFiles(second.Path()), files);
    EXPECT_FALSE(first.Read("Brenvale/Brenvale.qvt").empty());
    for (const std::string& prop : Props::Files()) EXPECT_FALSE(first.Read(prop).empty()) << prop;
}

TEST(MakeMountain, RefusesAMountainWithoutItsRegionScripts) {
    TempDir data;
    ASSERT_NO_THROW(CopyRegionScripts(data.Path()));
    // Both scripts are copied and one is taken away, so the refusal shows that a single missing
    // script is enough.
    fs::remove(data.File(std::string("Brenvale/") + BrenvaleRegions::WeatherGateScript));
    ASSERT_EQ(RunTool("make_models", data.Path()), 0);
    EXPECT_NE(RunTool("make_mountain", data.Path()), 0);
    EXPECT_TRUE(data.Read("Brenvale/Brenvale.qvt").empty()) << "no mountain written";
}

TEST(MakeMountain, RefusesAMountainWhoseModelsAreMissing) {
    TempDir data;
    ASSERT_EQ(RunTool("make_models", data.Path()), 0);
    fs::remove(data.File(Props::TableModels().back()));
    EXPECT_NE(RunTool("make_mountain", data.Path()), 0);
    EXPECT_TRUE(data.Read("Brenvale/Brenvale.qvt").empty()) << "no mountain written";
}

}  // namespace
