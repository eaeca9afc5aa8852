// Start locations: their records with texts cut at their limit, the boarders the first record of
// a load makes for every player (none under "PerfTest" or "Camera"), the registry's runs, the
// start's placement of the boarder, the par time, the texts of the current language, and the
// bare boarder of a type 6 record.
#include <gtest/gtest.h>

#include <string>

#include "core/Config.h"
#include "core/Lua.h"
#include "game/UserCamera.h"
#include "world/RunObjectsTestSupport.h"

namespace {

using RunObjectsTest::Objects;
using Record = std::function<bool(FILE*)>;

constexpr float Floor = BoarderTest::GroundHeight;

Record Start(uint32_t run, const vec3& at, const std::string& name = "run", const std::string& description = "about",
             float heading = 0.0f, uint32_t par = 90) {
    // Captures by value, because the writer is called later, inside LoadObjects, when the
    // temporary strings given to Start may be gone.
    return [=](FILE* f) {
        return StartLocation::Write(f, at, 0, 0, run, name.c_str(), description.c_str(), heading, par);
    };
}

class StartTest : public Objects {
protected:
    void TearDown() override {
        // Loading a start points the camera at a boarder. The target is dropped first, so that the
        // camera holds no boarder while the base class tears down.
        UserCamera::SetTarget(nullptr);
        Objects::TearDown();
    }
};

TEST_F(StartTest, TheFirstRecordMakesEveryPlayersBoarderThereAndLaterOnesOnlyRegisterRuns) {
    SetPlayerCount(2);
    // The starts are 50 units apart in x, so a boarder made or moved by the second record would
    // fail the location check.
    const vec3 first = {10, Floor + 1, 20}, second = {-40, Floor + 1, 5};
    LoadObjects({Start(1, first, "one"), Start(2, second, "two")});
    Snowboarder* boarders[2] = {Snowboarder::GetPlayerBoarder(0), Snowboarder::GetPlayerBoarder(1)};
    ASSERT_NE(boarders[0], nullptr);
    ASSERT_NE(boarders[1], nullptr);
    EXPECT_NE(boarders[0], boarders[1]);
    for (Snowboarder* b : boarders) EXPECT_EQ(vec3::Magnitude(b->GetLocation() - first), 0.0f);
    EXPECT_EQ(Game::GetBoarder(), boarders[1]) << "the last player's";
    EXPECT_EQ(UserCamera::GetTarget(), boarders[1]);
    // Making the boarders goes through the players in order and leaves the last one current.
    EXPECT_EQ(GetCurrentPlayer(), 1);
    ASSERT_EQ(Game::GetRunCount(), 2);
    EXPECT_STREQ(Game::GetRunName(1), "two");
    EXPECT_EQ(Game::GetRunIndex(1), 1);
    // The record holds the par time in seconds and the run gives it in milliseconds: the default
    // 90 becomes 90000.
    EXPECT_EQ(Game::GetRunParTime(0), 90000);
}

TEST_F(StartTest, RunNumberZeroRegistersNoRunAndStillMakesTheBoarders) {
    LoadObjects({Start(0, {0, Floor + 1, 0})});
    EXPECT_EQ(Game::GetRunCount(), 0);
    EXPECT_NE(Snowboarder::GetPlayerBoarder(0), nullptr);
}

TEST_F(StartTest, UnderPerfTestOrCameraNoBoarderIsMadeAndTheLoadsLaterStartsMakeNoneEither) {
    for (const char* setting : {"PerfTest", "Camera"}) {
        Config::SetBool(setting, true);
        LoadObjects({Start(1, {0, Floor + 1, 0})});
        // The setting is off again for the second load. What keeps that load from making a boarder
        // is the created flag, which the first load set although it made none.
        Config::SetBool(setting, false);
        LoadObjects({Start(2, {5, Floor + 1, 0})});
        EXPECT_EQ(Snowboarder::GetPlayerBoarder(0), nullptr) << setting;
        EXPECT_TRUE(Snowboarder::WasCreated(0)) << setting;
        EXPECT_EQ(Game::GetRunCount(), 2) << setting;
        Model::Clear();
        Game::ClearRuns();
        // The flags would otherwise outlast the first setting, and the second would pass without
        // being tried.
        ForgetCreatedFlags();
    }
}

TEST_F(StartTest, AStartAtHeadingZeroSendsTheBoarderAlongXAtTwoUnitsASecondAndOneUp) {
    LoadObjects({Start(1, {0, Floor + 1, 0}, "run", "", 0.0f), Start(2, {0, Floor + 1, 0}, "run", "", 90.0f)});
    Snowboarder* boarder = Snowboarder::GetPlayerBoarder(0);
    const struct {
        int run;
        vec3 direction, velocity;
    } cases[] = {{0, {1, 0, 0}, {2, 1, 0}}, {1, {0, 0, -1}, {0, 1, -2}}};
    for (const auto& c : cases) {
        // Both runs start the same boarder, so the second case also shows that a start replaces
        // the direction and velocity left by the first. At heading 90 the two units a second go
        // along -z, and the one up stays.
        Game::GetRunStarter(c.run)->Start(*boarder);
        EXPECT_NEAR(vec3::Magnitude(boarder->matrix.R.X - c.direction), 0.0f, 1e-6f) << c.run;
        EXPECT_NEAR(vec3::Magnitude(boarder->velocity - c.velocity), 0.0f, 1e-6f) << c.run;
    }
}

TEST_F(StartTest, TextsAreCutAtTheirLimitWithTheFieldsAfterThemInPlace) {
    // The long name comes before the other fields. If its surplus were left unread in the file,
    // the description, the heading of 90 and the par time of 75 seconds would be read from the
    // wrong place.
    LoadObjects({Start(1, {0, Floor + 1, 0}, std::string(6000, 'x'), "described", 90.0f, 75)});
    const RunStarter* start = Game::GetRunStarter(0);
    EXPECT_EQ(std::string(start->GetName()), std::string(StartLocation::MaxTextLength, 'x'));
    EXPECT_STREQ(start->GetDescription(), "described");
    EXPECT_EQ(start->GetParTime(), 75000);
    EXPECT_NEAR(start->matrix.R.X.z, -1.0f, 1e-6f);
}

TEST_F(StartTest, LoadTextsTakesTheSettingsOfTheCurrentLanguageWhereTheyAreSet) {
    Config::SetString("Language", "de");
    // The keys are run numbers as strings, so '3' is the run at index 2. German has no description
    // for it, and the English one must not stand in: the file's text stays.
    ASSERT_TRUE(Lua::DoString("text = {de = {run = {['3'] = {name = 'Dritte Abfahrt'}}},"
                              "        en = {run = {['3'] = {desc = 'not this language\\'s'}}}}"));
    LoadObjects({Start(1, {0, Floor + 1, 0}, "first"), Start(2, {0, Floor + 1, 0}, "second"),
                 Start(3, {0, Floor + 1, 0}, "third", "from the file")});
    StartLocation::LoadRunTexts();
    EXPECT_STREQ(Game::GetRunName(2), "Dritte Abfahrt");
    EXPECT_STREQ(Game::GetRunDescription(2), "from the file");
    EXPECT_STREQ(Game::GetRunName(1), "second");
    // The Lua state is shared, so the table is removed before other tests load texts.
    Lua::DoString("text = nil");
}

TEST_F(StartTest, ABareBoarderRecordPutsABoarderInEntryZeroWithTheCameraOnIt) {
    SetPlayerCount(2);
    // Player 1 is current, so finding the boarder in entry 0 shows that this record doesn't go by
    // the current player.
    SetCurrentPlayer(1);
    const vec3 at = {7, Floor + 3, -9};
    LoadObjects({[&](FILE* f) { return StartLocation::WriteBoarder(f, at, 0, 0); }});
    Snowboarder* boarder = Snowboarder::GetPlayerBoarder(0);
    ASSERT_NE(boarder, nullptr);
    EXPECT_EQ(vec3::Magnitude(boarder->GetLocation() - at), 0.0f);
    EXPECT_EQ(UserCamera::GetTarget(), boarder);
    // Unlike a start, this record neither sets the created flag nor gives the game its boarder.
    EXPECT_FALSE(Snowboarder::WasCreated(0));
    EXPECT_EQ(Game::GetBoarder(), nullptr);
}

}  // namespace
