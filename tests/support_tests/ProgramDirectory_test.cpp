// The program-directory fixture: PROGDIR, the working directory and the tree while it lives, and
// everything as it was afterwards.
#include "support/ProgramDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/ProgDir.h"

namespace {

namespace fs = std::filesystem;
using TestEnvironment::ProgDirVariable;
using TestEnvironment::ProgramDirectory;

// The optional keeps an unset variable apart from one set to an empty string. The value is copied
// because a later change of the environment may invalidate getenv's pointer.
std::optional<std::string> ProgDirSetting() {
    const char* value = getenv("KESTRUNE_PROGDIR");
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ProgramDirectory, IsProgDirWhileItLivesAndPutsBackWhatWasThere) {
    const std::optional<std::string> before[] = {std::nullopt, std::string("/opt/elsewhere")};
    const fs::path start = fs::current_path();
    for (const std::optional<std::string>& setting : before) {
        // outer fixes the starting state and outlives the inner block, so what directory puts back
        // can be compared with it.
        ProgDirVariable outer;
        if (setting) {
            outer.Set(*setting);
        } else {
            outer.Unset();
        }
        // Read after outer has changed the variable, so it is the path that belongs to this
        // setting.
        const std::string pathBefore = ProgDir::Path();
        std::string path;
        {
            ProgramDirectory directory(ProgramDirectory::WithData | ProgramDirectory::WorkingDirectory);
            // Copied out because directory is gone by the time the last check asks whether the
            // path still exists.
            path = directory.Path();
            EXPECT_EQ(ProgDir::Path(), path);
            EXPECT_EQ(ProgDirSetting(), path);
            EXPECT_EQ(fs::current_path(), fs::path(path));
            EXPECT_TRUE(fs::is_directory(directory.File("data")));
        }
        // In the first round both sides must be nullopt: the variable has to be unset again, not
        // merely empty.
        EXPECT_EQ(ProgDirSetting(), setting);
        EXPECT_EQ(ProgDir::Path(), pathBefore) << "ProgDir reads the variable again";
        EXPECT_EQ(fs::current_path(), start);
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(ProgramDirectory, OptionsChooseWhatItHoldsAndWhereTheTestRuns) {
    const fs::path start = fs::current_path();
    // The flags are the expected results: data for the data directory, game for the program and
    // its preload script, inside for the working directory. WithData, for example, must have data/
    // but not data/preload.lua.
    const struct {
        unsigned options;
        bool data, game, inside;
    } cases[] = {
        {ProgramDirectory::Empty, false, false, false},
        {ProgramDirectory::WithData, true, false, false},
        {ProgramDirectory::RunnableTree, true, true, false},
        {ProgramDirectory::RunnableTree | ProgramDirectory::WorkingDirectory, true, true, true},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each round, so no two rows' directories are alive together.
        ProgramDirectory directory(c.options);
        EXPECT_EQ(fs::is_directory(directory.File("data")), c.data) << c.options;
        EXPECT_EQ(fs::exists(directory.File("data/preload.lua")), c.game) << c.options;
        EXPECT_EQ(fs::exists(directory.File("kestrune")), c.game) << c.options;
        EXPECT_FALSE(fs::exists(directory.File("config.txt"))) << c.options << ": no run's output";
        EXPECT_EQ(fs::current_path(), c.inside ? fs::path(directory.Path()) : start) << c.options;
    }
}

}  // namespace
