#include "platform/ProgDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

TEST(ProgDir, TranslatesOnlyTheProgdirPrefix) {
    setenv("KESTRUNE_PROGDIR", "/opt/kestrune/", 1);
    ProgDir::Reset();
    EXPECT_EQ(ProgDir::Path(), "/opt/kestrune");
    EXPECT_EQ(ProgDir::Translate("PROGDIR:config.txt"), "/opt/kestrune/config.txt");
    EXPECT_EQ(ProgDir::Translate("PROGDIR:data/preload.lua"), "/opt/kestrune/data/preload.lua");
    EXPECT_EQ(ProgDir::Translate("config.txt"), "config.txt");
    EXPECT_EQ(ProgDir::Translate("progdir:x"), "progdir:x");
    unsetenv("KESTRUNE_PROGDIR");
    ProgDir::Reset();
    EXPECT_FALSE(ProgDir::Path().empty());
    EXPECT_EQ(ProgDir::Path()[0], '/');
}

TEST(ProgDir, ARelativeOverrideIsTakenFromTheStartingDirectory) {
    // main changes into the directory and Config then into data/: a relative name would no longer
    // lead back to the program directory.
    char start[4096];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    setenv("KESTRUNE_PROGDIR", "tree/kestrune/", 1);
    ProgDir::Reset();
    EXPECT_EQ(ProgDir::Path(), std::string(start) + "/tree/kestrune");
    EXPECT_EQ(ProgDir::Translate("PROGDIR:config.txt"), std::string(start) + "/tree/kestrune/config.txt");
    unsetenv("KESTRUNE_PROGDIR");
    ProgDir::Reset();
}
