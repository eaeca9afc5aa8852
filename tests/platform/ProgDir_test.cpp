#include "platform/ProgDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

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
