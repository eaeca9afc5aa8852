/*
 * Checks where the program directory comes from and how names with the PROGDIR: prefix are led
 * into it. Each test sets the override through a ProgDirVariable, then reads it back with Path and
 * Translate.
 */
#include "platform/ProgDir.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "support/ProgramDirectory.h"

using TestEnvironment::ProgDirVariable;

TEST(ProgDir, TranslatesOnlyTheProgdirPrefix) {
    ProgDirVariable variable;
    // The closing slash must go, or translated names would hold two.
    variable.Set("/opt/kestrune/");
    EXPECT_EQ(ProgDir::Path(), "/opt/kestrune");
    EXPECT_EQ(ProgDir::Translate("PROGDIR:config.txt"), "/opt/kestrune/config.txt");
    EXPECT_EQ(ProgDir::Translate("PROGDIR:data/preload.lua"), "/opt/kestrune/data/preload.lua");
    EXPECT_EQ(ProgDir::Translate("config.txt"), "config.txt");
    // The prefix is matched by case.
    EXPECT_EQ(ProgDir::Translate("progdir:x"), "progdir:x");
    variable.Unset();
    // Without an override the directory must still be found, as an absolute path.
    EXPECT_FALSE(ProgDir::Path().empty());
    EXPECT_EQ(ProgDir::Path()[0], '/');
}

TEST(ProgDir, ARelativeOverrideIsTakenFromTheStartingDirectory) {
    // main changes into the directory and Config then into data/: a relative name would no longer
    // lead back to the program directory.
    char start[4096];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    ProgDirVariable variable;
    variable.Set("tree/kestrune/");
    EXPECT_EQ(ProgDir::Path(), std::string(start) + "/tree/kestrune");
    EXPECT_EQ(ProgDir::Translate("PROGDIR:config.txt"), std::string(start) + "/tree/kestrune/config.txt");
}
