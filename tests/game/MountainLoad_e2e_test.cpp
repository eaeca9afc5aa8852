// The real program starts on the generated demo mountain.
#include <gtest/gtest.h>

#include <string>

#include "support/GameRunner.h"

namespace {

using TestEnvironment::GameRunner;

TEST(MountainLoadEndToEnd, TheGameStartsOnBrenvaleWithACleanGuiLog) {
    GameRunner game;
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0"})) << game.Output();
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
    const std::string filesUsed = game.ReadFile("data/files-used.txt");
    EXPECT_NE(filesUsed.find("Brenvale/Brenvale.qvt\n"), std::string::npos) << filesUsed;
    const std::string log = game.ReadFile("data/gamegui.log");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_TRUE(game.FileExists("data/Brenvale/Brenvale.dat")) << "the lightmap cache was written beside the mountain";
}

}  // namespace
