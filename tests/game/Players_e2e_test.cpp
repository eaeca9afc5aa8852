// The real program on the demo mountain with a players' directory from an earlier game: a local
// table that breaks off in a bad line is read up to it and the game starts and quits as usual.
#include <gtest/gtest.h>

#include <string>

#include "support/GameRunner.h"

namespace {

using TestEnvironment::GameRunner;

TEST(PlayersEndToEnd, AMalformedLocalTableNeitherStopsNorChangesTheGame) {
    GameRunner game;
    const std::string table = "1 1 500\nAnna\n---\n\nnot a score\n2 1 300\nBo\n---\n\n";
    game.WriteFile("PlayerData/Brenvale.local-hs.txt", table);
    ASSERT_TRUE(game.StartAndWaitForFirstFrame({"Fullscreen=0"})) << game.Output();
    EXPECT_EQ(game.QuitAndWait(), 0) << game.Output();
    EXPECT_EQ(game.ReadFile("PlayerData/Brenvale.local-hs.txt"), table) << "nothing was submitted, nothing written";
    const std::string log = game.ReadFile("data/gamegui.log");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
