// Profiles and the local table in the running game on a fixture mountain with runs: choosing a
// profile, each load putting the players on their next run and reading the table, completed runs
// and best scores reaching the files, the saves at an unload and at shut-down, and submissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GameLoopOpen.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Lua.h"
#include "core/SafeFile.h"
#include "game/Game.h"
#include "game/LocalHighScores.h"
#include "game/MountainLoad.h"
#include "game/Player.h"
#include "game/Players.h"
#include "support/FixtureMountain.h"
#include "support/TestWindow.h"
#include "world/RunStarter.h"

namespace {

using TestWindow::GameLoopWindow;

// Registering a run takes a RunStarter, so this one answers the interface with nothing behind it:
// starting it does nothing, and a run is completed when a test says so.
class QuietStarter : public RunStarter {
public:
    void Start(MObject&) override {}
    const char* GetName() const override { return "run"; }
    const char* GetDescription() const override { return nullptr; }
    int GetParTime() const override { return 0; }
    void LoadTexts(int) override {}
};

QuietStarter starters[Game::MaxRuns];
// RegisterRuns reads this during a load, so a new value takes effect at the next load. SetUp puts
// 5 back for each test.
int runsOnTheMountain = 5;

// A per-mountain init function: the fixture mountain's runs, as its start locations would give.
void RegisterRuns() {
    for (int run = 0; run < runsOnTheMountain; ++run) Game::RegisterRunStarter(&starters[run], run);
}

class PlayersOnAMountain : public GameLoopWindow {
protected:
    void SetUp() override {
        GameLoopWindow::SetUp();
        // The lists are emptied and RegisterRuns entered before the game loop opens, because
        // opening it loads the mountain and the asserts below already expect its five runs.
        Game::ResetFunctionLists();
        runsOnTheMountain = 5;
        Game::RegisterInitFunction(RegisterRuns);
        GameLoop::Open();
        ASSERT_STREQ(Game::GetMountainName(), TestEnvironment::FixtureMountainName);
        ASSERT_EQ(Game::GetRunCount(), 5);
    }
    void TearDown() override {
        // A test that stops early at an ASSERT can leave its namer or player index behind, so both
        // are put back here.
        SafeFile::SetTemporaryNamer(nullptr);
        SetCurrentPlayer(0);
        GameLoopWindow::TearDown();
        Game::ResetFunctionLists();
    }

    static void Reload() {
        // The unload saves the profiles held, and the load then reads the local table from its
        // file and picks the run to start on.
        Game::Clear();
        Game::LoadMountain(TestEnvironment::FixtureMountainName);
    }
    static void Complete(int run) {
        Game::SetCurrentRun(run);
        Game::CompleteRun();
    }
    bool PlayerFileExists(const std::string& name) const {
        struct stat status;
        return stat(directory.File("PlayerData/" + name + ".qvp").c_str(), &status) == 0;
    }
    // 0 stands for a missing file. A save that writes a new file and puts it in place of the old
    // one changes the inode, so a rewrite shows even where the contents would be equal.
    ino_t InodeOf(const std::string& name) const {
        struct stat status;
        return stat(directory.File(name).c_str(), &status) == 0 ? status.st_ino : 0;
    }
};

TEST_F(PlayersOnAMountain, AChosenProfileStartsOnTheRunAfterItsLastCompletedOne) {
    Game::SelectPlayer("Snowfox");
    ASSERT_NE(Game::GetPlayer(), nullptr);
    EXPECT_STREQ(Game::GetPlayer()->GetName(), "Snowfox");
    EXPECT_EQ(Game::GetCurrentRun(), 0) << "a new player";
    Complete(0);
    Complete(1);
    Game::SetCurrentRun(2);
    Lua::DoString("game_run_completed(61000)");
    EXPECT_EQ(Game::GetPlayer()->GetLastRun("fixture"), 2);

    Game::SelectPlayer("Other");
    EXPECT_TRUE(PlayerFileExists("Snowfox")) << "the replaced profile is saved";
    EXPECT_EQ(Game::GetCurrentRun(), 0);
    // Read back from its file: the last completed run is 2, so the player starts on 2 + 1 = 3.
    Game::SelectPlayer("Snowfox");
    EXPECT_EQ(Game::GetCurrentRun(), 3);

    directory.Write("PlayerData/Bad.qvp", "junk");
    EXPECT_THROW(Game::SelectPlayer("Bad"), Error);
    ASSERT_NE(Game::GetPlayer(), nullptr);
    EXPECT_STREQ(Game::GetPlayer()->GetName(), "Snowfox") << "a profile that cannot load leaves the old one";
}

TEST_F(PlayersOnAMountain, EachLoadPutsThePlayersOnTheirNextRunAndReadsTheLocalTable) {
    Game::SelectPlayer("Snowfox");
    Complete(1);
    // Written after the first load, so the values below come from the reload. The file counts runs
    // from 1 and GetValue from 0: the leading 2 is run 1 there.
    directory.Write("PlayerData/Fixture.local-hs.txt", "2 1 640\nAnna\n---\n\n");
    Reload();
    EXPECT_EQ(Game::GetCurrentRun(), 2);
    EXPECT_EQ(LocalHighScores::GetValue(1, 1), 640);
    EXPECT_STREQ(LocalHighScores::GetName(1, 1), "Anna");

    SetPlayerCount(2);
    SetCurrentPlayer(1);
    Game::SelectPlayer("Second");
    // A completion goes to the current player, so the second player now asks for run 3 + 1 = 4,
    // while the first, whose last run is 1, asks for 2.
    Complete(3);
    SetCurrentPlayer(0);
    Reload();
    EXPECT_EQ(Game::GetCurrentRun(), 4) << "the last player with a profile decides";
    runsOnTheMountain = 4;
    Reload();
    EXPECT_EQ(Game::GetCurrentRun(), 2) << "without a run 4 the first player's run stands";
    runsOnTheMountain = 5;
    SetPlayerCount(1);
    Reload();
    EXPECT_EQ(Game::GetCurrentRun(), 2) << "a profile beyond the player count plays no part";
}

TEST_F(PlayersOnAMountain, CompletedRunsAndBestScoresReachTheCurrentPlayersFile) {
    SetPlayerCount(2);
    SetCurrentPlayer(1);
    Game::SelectPlayer("Bo");
    SetCurrentPlayer(0);
    Game::SelectPlayer("Anna");
    Complete(2);
    Game::GetPlayer()->SetHighScore(2, 900);
    Game::GetPlayer()->SetHighScore(2, 800);
    Complete(-1);  // a heli-drop's finish
    Complete(0);
    // Completing run 0 after run 2 does not take the last run back, and the mountain's name is
    // matched without regard to case.
    EXPECT_EQ(Game::GetPlayer()->GetLastRun("FIXTURE"), 2);
    SetCurrentPlayer(1);
    EXPECT_EQ(Game::GetPlayer()->GetLastRun("fixture"), -1) << "only the current player's profile";

    SetCurrentPlayer(0);
    Reload();
    Game::SelectPlayer("Anna");  // read back from the file the unload saved
    EXPECT_EQ(Game::GetCurrentRun(), 3);
    EXPECT_EQ(Game::GetPlayer()->GetHighScore(2), 900) << "the last run's best survives";
    EXPECT_EQ(Game::GetPlayer()->GetHighScore(1), 0);
}

TEST_F(PlayersOnAMountain, AnUnloadAndShutDownSaveEveryProfileHeld) {
    SetPlayerCount(2);
    // Index 3 lies beyond a count of 2, and the count drops to 1 before the unload: saving goes by
    // the profiles held and not by the count.
    SetCurrentPlayer(3);
    Game::SelectPlayer("Far");
    SetCurrentPlayer(0);
    Game::SelectPlayer("Near");
    SetPlayerCount(1);
    Game::Clear();
    EXPECT_TRUE(PlayerFileExists("Far"));
    EXPECT_TRUE(PlayerFileExists("Near"));

    // With these files gone, the later checks can't pass on what the unload wrote.
    remove(directory.File("PlayerData/Far.qvp").c_str());
    remove(directory.File("PlayerData/Near.qvp").c_str());
    Game::LoadMountain(TestEnvironment::FixtureMountainName);
    Game::Close();
    EXPECT_TRUE(PlayerFileExists("Far"));
    EXPECT_TRUE(PlayerFileExists("Near"));
    EXPECT_EQ(Game::GetPlayer(), nullptr) << "shut-down frees the profiles";
}

// A predictable temporary name lets a test occupy it beforehand.
std::string TakenTemporary(const std::string& target) { return target + ".taken"; }

TEST_F(PlayersOnAMountain, ABetterScoreRewritesTheMountainsTable) {
    const std::string table = "PlayerData/Fixture.local-hs.txt";
    LocalHighScores::Submit("Anna", 0, 500);
    EXPECT_EQ(directory.Read(table), "1 1 500\nAnna\n---\n\n");
    const ino_t first = InodeOf(table);
    // An equal score, a run the mountain does not have and a run of -1 are three submissions that
    // must leave the file alone.
    LocalHighScores::Submit("Bo", 0, 500);
    LocalHighScores::Submit("Bo", 20, 900);
    LocalHighScores::Submit("Bo", -1, 900);
    EXPECT_EQ(InodeOf(table), first) << "no better score, no rewrite";
    LocalHighScores::Submit("Bo", 0, 501);
    EXPECT_EQ(directory.Read(table), "1 1 501\nBo\n---\n\n");
    EXPECT_NE(InodeOf(table), first);

    // A directory under the temporary's name makes creating that file fail, so the table in memory
    // goes to 600 while the file stays at 501.
    std::filesystem::create_directories(TakenTemporary(directory.File(table)));
    SafeFile::SetTemporaryNamer(TakenTemporary);
    LocalHighScores::Submit("Cy", 0, 600);
    SafeFile::SetTemporaryNamer(nullptr);
    EXPECT_EQ(LocalHighScores::GetValue(0, 1), 600) << "the table keeps what the file could not";
    EXPECT_EQ(directory.Read(table), "1 1 501\nBo\n---\n\n");
    EXPECT_EQ(std::string(Console::GetLine(1)), "High scores not saved: can't write 'Fixture.local-hs.txt': File exists");
    // The load reads the table from its file again, which drops the unsaved 600.
    Reload();
    EXPECT_EQ(LocalHighScores::GetValue(0, 1), 501);
}

}  // namespace
