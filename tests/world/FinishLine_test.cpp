// Finish lines: armed only while their run is current, fired in 3-D below ten units and only in
// play, each player's boarder tested with that player current so that only the one who reached
// the line finishes, also after the player count dropped; collision searches pass over them.
#include <gtest/gtest.h>

#include "core/Config.h"
#include "world/RunObjectsTestSupport.h"

namespace {

using RunObjectsTest::Objects;
using Record = std::function<bool(FILE*)>;

// Loads small sets of starts and finish lines, places boarders near the lines, ticks the game and
// reads the outcome from the players' UI modes and the noted entries. Records number runs from 1
// while the current run is an index from 0, so index 0 arms the lines of run 1; a line of run 0
// belongs to the heli-drop, which is index -1. A line fires only in play, so a test that reuses a
// boarder first sets its mode back to playing.
constexpr float Floor = BoarderTest::GroundHeight;
const vec3 LineAt = {0.0f, Floor + 1.0f, 0.0f};

// Captures by value, because the record is written later, when LoadObjects gets the list, and by
// then the arguments are gone.
Record Start(uint32_t run) {
    return [=](FILE* f) { return StartLocation::Write(f, {-500, Floor + 1, 0}, 0, 0, run, "run", "", 0, 60); };
}
// solid is the number of a solid model, as loaded in the last test.
Record Line(uint32_t run, const vec3& at = LineAt, uint32_t solid = 0) {
    return [=](FILE* f) { return FinishLine::Write(f, at, 0, solid, run, 90.0f); };
}

class FinishLineTest : public Objects {
protected:
    // Starts of runs 1 and 2 (no boarders made), the lines given, run index current.
    void LoadRuns(const std::vector<Record>& lines, int current) {
        // Must be set before the load and holds for it alone; it is what keeps the starts from
        // making boarders of their own.
        Config::SetBool("Camera", true);
        std::vector<Record> records = {Start(1), Start(2)};
        records.insert(records.end(), lines.begin(), lines.end());
        LoadObjects(records);
        Config::SetBool("Camera", false);
        Game::SetCurrentRun(current);
    }
    // player's boarder, still, at the offset from the line, in mode.
    Snowboarder* StillBoarder(int player, const vec3& offset, int mode = UI::ModePlaying) {
        Snowboarder* boarder = NewBoarder(player, mode);
        PlaceAt(*boarder, LineAt + offset);
        boarder->Suspend(false);
        return boarder;
    }
};

TEST_F(FinishLineTest, ALineFiresBelowTenUnitsInThreeDimensionsOnlyInPlayAndOnlyForItsRun) {
    // The first row separates 3-D from level distance: 6 up and 8 across make exactly 10, which is
    // not below ten, though the level part alone would be. Index 1 matches the line's run 2.
    const struct {
        int current;
        vec3 offset;
        int mode;
        bool finishes;
    } cases[] = {
        {1, {0, 6, 8}, UI::ModePlaying, false},      // 10 units, 6 of them height
        {1, {0, 5.994f, 7.992f}, UI::ModePlaying, true},  // 9.99
        {1, {9.99f, 0, 0}, UI::ModePlaying, true},
        {0, {1, 0, 0}, UI::ModePlaying, false},  // another run's
        {1, {1, 0, 0}, UI::ModeCountdown, false},
        {1, {1, 0, 0}, UI::ModeShowCrash, false},
    };
    for (const auto& c : cases) {
        LoadRuns({Line(2)}, c.current);
        StillBoarder(0, c.offset, c.mode);
        // Drops what the setup noted, so that the count below covers this tick alone.
        entries.clear();
        TickAt(100);
        EXPECT_EQ(UI::GetModeForPlayer(0) == UI::ModeShowFinish, c.finishes)
            << "run " << c.current << " mode " << c.mode << " at " << vec3::Magnitude(c.offset);
        EXPECT_EQ(entries.size(), c.finishes ? 1u : 0u);
        // SetUp runs once per test, not per row, so the objects, boarders, runs and mode of this
        // row have to go before the next load.
        Model::Clear();
        Snowboarder::ClearPlayerTable();
        Game::ClearRuns();
        UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
    }
}

TEST_F(FinishLineTest, TwoLinesOfOneRunEachEndItAndTheHeliDropHasLinesOfItsOwn) {
    const vec3 other = {300, Floor + 1, 0};
    LoadRuns({Line(1), Line(1, other), Line(0, {-300, Floor + 1, 0})}, 0);
    // StillBoarder adds LineAt to its offset, so it is subtracted here; the boarder ends up 3
    // units from the second line.
    Snowboarder* boarder = StillBoarder(0, other - LineAt + vec3{3, 0, 0});
    TickAt(100);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeShowFinish) << "the second line";
    UI::SetModeForPlayer(UI::ModePlaying, 0, 0);
    PlaceAt(*boarder, LineAt);
    TickAt(200);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeShowFinish) << "the first line";

    UI::SetModeForPlayer(UI::ModePlaying, 0, 0);
    PlaceAt(*boarder, {-300, Floor + 1, 0});
    TickAt(300);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << "a heli-drop line while run 0 is current";
    // The boarder has not moved since the last tick, so only the change of run can make the line
    // fire.
    Game::SetCurrentRun(-1);
    TickAt(400);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeShowFinish) << "armed in the heli-drop";
}

TEST_F(FinishLineTest, OnlyThePlayerWhoseBoarderReachedTheLineFinishesAlsoWithOnePlayerLeft) {
    LoadRuns({Line(1)}, 0);
    StillBoarder(1, {2, 0, 0});
    Snowboarder* first = StillBoarder(0, {200, 0, 0});
    // Player 1 stands 2 units from the line and player 0 stands 200 away, so a single entry, for
    // p1, is due.
    entries.clear();
    TickAt(100);
    EXPECT_EQ(UI::GetModeForPlayer(1), UI::ModeShowFinish);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying);
    EXPECT_EQ(entries, std::vector<std::string>{"16 p1"}) << "with its player current";

    SetPlayerCount(1);
    PlaceAt(*first, LineAt);
    entries.clear();
    TickAt(200);
    EXPECT_EQ(entries, std::vector<std::string>{"16 p0"});
}

TEST_F(FinishLineTest, CollisionSearchesPassOverFinishLinesAndLiftBasesWithSolids) {
    FILE* file = scratch.WithBytes("");
    // Model 1 is a box of 20 a side, which both objects below name as their solid. The search
    // could miss them for want of a solid otherwise, and the test would prove nothing.
    ASSERT_TRUE(Model::WriteSModelCount(file, 1) && SBox::Write(file, {20, 20, 20}));
    Model::LoadSModels(scratch.Rewound(), "solids.qvt");
    ASSERT_NE(Model::GetSModel(1), nullptr);
    LoadRuns({Line(1, LineAt, 1), [](FILE* f) { return LiftBase::Write(f, {50, Floor, 0}, 0, 1, 1, "lift", 0); }}, 0);
    for (float x : {0.0f, 50.0f}) {
        // With limit 1 the sweep covers its whole delta, from 30 before the object to 30 beyond
        // it, straight through where its box would be.
        const CollisionQuery query = {{x - 30, Floor + 1, 0}, {60, 0, 0}, 1.0f};
        Contact contact;
        EXPECT_FALSE(Model::CheckCollision(contact, query, MDynamic::CollisionSize)) << x;
    }
}

}  // namespace
