// Chair lifts: the stations' records and their load messages, the towers chained along the line
// from base to top and the cable measured, the base's trigger for each player's boarder, the
// rider's speed, path and view along the cable, and a ride from the base to riding off the top.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ConsoleOutput.h"
#include "world/RunObjectsTestSupport.h"

namespace {

using RunObjectsTest::Objects;
using Record = std::function<bool(FILE*)>;

// The test ground's height. Stations that boarders stand at or ride off from are placed relative
// to it.
constexpr float Floor = BoarderTest::GroundHeight;

// Returns a writer that runs later, when the objects are loaded. The capture copies the name, so
// name.c_str() is still valid then although the argument is gone.
Record Base(uint32_t id, const vec3& at, float heading = 0.0f, const std::string& name = "Test Lift") {
    return [=](FILE* f) { return LiftBase::Write(f, at, 0, 0, id, name.c_str(), heading); };
}
Record Support(uint32_t id, const vec3& at) {
    return [=](FILE* f) { return LiftSupport::Write(f, at, 0, 0, id, 0.0f); };
}
Record Top(uint32_t id, const vec3& at, float heading = 0.0f) {
    return [=](FILE* f) { return LiftTop::Write(f, at, 0, 0, id, heading); };
}

class LiftTest : public Objects {
protected:
    // The boarder's height above the ground as the midpoint pose holds it on flat ground.
    static float StandingHeight() {
        // The probe is placed with its location on the ground, so its feet come out below it by
        // the height sought.
        Snowboarder* probe = NewBoarder();
        PlaceAt(*probe, {0.0f, Floor, 0.0f});
        const float height = Floor - probe->feet[0].point.y;
        // Takes the probe out of the world and out of player 0's place. This also clears any other
        // models, so a test has to call it before loading its lift.
        Model::Clear();
        Snowboarder::ClearPlayerTable();
        return height;
    }
};

TEST_F(LiftTest, TheLoadStopsWithTheStationsMessages) {
    const struct {
        std::vector<Record> records;
        const char* message;
    } cases[] = {
        {{Base(0, {})}, "Error loading lift base: LiftID must be between 1 and 20"},
        {{Top(21, {})}, "Error loading lift top: LiftID must be between 1 and 20"},
        {{Support(21, {})}, "Error loading lift support: LiftID must be between 1 and 20"},
        {{Base(3, {}), Base(3, {})}, "Error loading lift base: Redefinition of lift # 3"},
        {{Top(20, {}), Top(20, {})}, "Error loading lift top: Redefinition of lift # 20"},
        {{Base(1, {}), Top(1, {}), Support(1, {}), Support(1, {}), Base(20, {}), Top(20, {})}, ""},
    };
    // The last case loads without a message: 1 and 20 are both allowed numbers, and a lift may
    // have several supports though only one base and one top.
    for (const auto& c : cases) {
        EXPECT_EQ(LoadError(c.records), c.message);
        // Stations left from one case would be redefinitions in the next: lift 20's top is loaded
        // in the fifth case and again in the sixth.
        LiftTable::Clear();
        Model::Clear();
    }
}

TEST_F(LiftTest, ALongNameIsCutAndTheRestOfItsLineSkipped) {
    // 300 characters where the base keeps 255. The heading follows the name's line, so the
    // remaining 45 must be read past or they would be taken for it; 90 degrees turn the X axis to
    // -z.
    LoadObjects({Base(2, {}, 90.0f, std::string(300, 'n')), Top(2, {10, 0, 0})});
    const LiftBase* base = LiftTable::Get(1).base;
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(std::string(base->name), std::string(255, 'n'));
    EXPECT_NEAR(base->matrix.R.X.z, -1.0f, 1e-6f) << "the heading after the line";
    EXPECT_EQ(LiftTable::Get(1).top->liftIndex, 1);
}

TEST_F(LiftTest, TowersInAnyOrderAndBehindTheBaseRideInTheOrderOfTheirProjection) {
    const vec3 base = {0, 0, 0}, top = {100, 0, 0};
    // Projected on the line from base to top these lie at 60, -10 and 30, so the ride takes them
    // as -10, 30, 60, whatever their order in the file.
    const vec3 towers[] = {{60, 8, 0}, {-10, 0, 0}, {30, 0, 4}};
    LoadObjects({Support(5, towers[0]), Base(5, base), Support(5, towers[1]), Top(5, top), Support(5, towers[2])});
    LiftTable::BuildChains();
    const LiftTable::Entry& lift = LiftTable::Get(4);
    const vec3 order[] = {towers[1], towers[2], towers[0]};
    float along = 0.0f;
    vec3 previous = base;
    const LiftTable::SupportNode* node = lift.supports;
    for (const vec3& tower : order) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->support->GetLocation().x, tower.x);
        // A node's distance is the length of cable up to it and not its projection: the tower at x
        // = -10 is 10 along, and the next one 10 + 40.2 = 50.2.
        along += vec3::Magnitude(tower - previous);
        EXPECT_NEAR(node->distance, along, 1e-4f);
        previous = tower;
        node = node->next;
    }
    EXPECT_EQ(node, nullptr);
    // The last span runs from the tower at x = 60 to the top: 10 + 40.2 + 31.3 + 40.8, about 122.3
    // in all.
    EXPECT_NEAR(lift.cableLength, along + vec3::Magnitude(top - previous), 1e-4f);
}

TEST_F(LiftTest, TheMergeSortKeepsEqualDistancesInListOrder) {
    LiftTable::SupportNode nodes[6];
    const float distances[6] = {5, 1, 5, 3, 1, 0};
    // Links the array in index order and leaves the supports null, so the sort has nothing but the
    // distances to go by.
    for (int i = 0; i < 6; ++i) nodes[i] = {nullptr, distances[i], i < 5 ? &nodes[i + 1] : nullptr};
    std::string order;
    // The pointer difference gives a node's original index. Nodes 1 and 4 share distance 1, and
    // nodes 0 and 2 share distance 5; each pair must come out with the lower index first.
    for (const LiftTable::SupportNode* n = LiftTable::SortSupports(&nodes[0]); n != nullptr; n = n->next)
        order += std::to_string(n - nodes);
    EXPECT_EQ(order, "514302");
}

TEST_F(LiftTest, ALiftWithoutATopSaysSoAndItsBaseKeepsThePlayerPlaying) {
    LoadObjects({Base(4, {0, Floor, 0}), Support(4, {20, Floor, 0})});
    Console::ClearOutput();
    LiftTable::BuildChains();
    EXPECT_STREQ(Console::GetLine(1), "Lift # 4 has no top station: its base carries nobody.\n");
    EXPECT_EQ(LiftTable::Get(3).cableLength, 0.0f);
    Snowboarder* boarder = NewBoarder();
    // About 5.1 units from the base, well within its reach, so it is the lacking top that keeps
    // the boarder playing.
    PlaceAt(*boarder, {5, Floor + 1, 0});
    // Emptied after the set-up, so that whatever it holds below came from the tick.
    entries.clear();
    TickAt(20);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying);
    EXPECT_TRUE(entries.empty());
}

TEST_F(LiftTest, TheBaseCarriesOnlyAPlayingBoarderNearerThanFifteenUnits) {
    const vec3 base = {0, Floor, 0}, top = {0, Floor + 300, -400};
    LoadObjects({Base(1, base, 90.0f), Top(1, top, 90.0f), Support(1, {0, Floor + 150, -200})});
    LiftTable::BuildChains();
    UI::MountainLoaded();
    // One case at the limit, which is already too far, one in reach but in the wrong mode, and one
    // that rides.
    const struct {
        float distance;
        int mode;
        bool rides;
    } cases[] = {{15.0f, UI::ModePlaying, false}, {14.99f, UI::ModeShowCrash, false}, {14.99f, UI::ModePlaying, true}};
    for (const auto& c : cases) {
        Snowboarder* boarder = NewBoarder(0, c.mode);
        // The offsets 0.6 and 0.8 have length 1, so the boarder is exactly c.distance away; the
        // height counts in the distance as well.
        PlaceAt(*boarder, base + vec3{0, c.distance * 0.6f, c.distance * 0.8f});
        boarder->Suspend(false);  // the boarder stands still for the test
        TickAt(20);
        EXPECT_EQ(UI::GetModeForPlayer(0) == UI::ModeRideLift, c.rides) << c.distance << " in mode " << c.mode;
        if (c.rides) {
            // The boarder is put at the top as soon as the ride begins, with its velocity ready
            // for riding off; the player meanwhile travels as the rider.
            EXPECT_EQ(vec3::Magnitude(boarder->GetLocation() - top), 0.0f);
            EXPECT_NEAR(boarder->velocity.z, -Lift::RideAwaySpeed, 1e-6f) << "along the base's heading";
            EXPECT_LT(vec3::Magnitude(boarder->feet[0].point - top), 2.0f) << "the feet came along";
        }
        // The next case makes its own boarder for player 0, in its own mode.
        Snowboarder::ClearPlayerTable();
        UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
    }
}

TEST_F(LiftTest, WithTwoPlayersOnlyTheOneAtTheBaseRidesAndPlayerZerosListServesWithOnePlayerLeft) {
    LoadObjects({Base(1, {0, Floor, 0}), Top(1, {0, Floor + 300, -400}), Support(1, {0, Floor + 150, -200})});
    LiftTable::BuildChains();
    // Player 1 stands at the base and player 0 200 units away, so a trigger that looked at player
    // 0 alone would carry nobody.
    Snowboarder* near = NewBoarder(1);
    Snowboarder* far = NewBoarder(0);
    PlaceAt(*near, {5, Floor + 1, 0});
    PlaceAt(*far, {200, Floor + 1, 0});
    for (Snowboarder* b : {near, far}) b->Suspend(false);
    TickAt(20);
    EXPECT_EQ(UI::GetModeForPlayer(1), UI::ModeRideLift);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying);
    EXPECT_EQ(far->GetLocation().x, 200.0f);

    // Player 1 is taken off the lift before the count drops to one. Player 0 then comes to the
    // same base and must be carried in turn.
    UI::SetModeForPlayer(UI::ModePlaying, 0, 1);
    SetPlayerCount(1);
    PlaceAt(*far, {0, Floor + 1, 5});
    TickAt(40);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeRideLift);
}

TEST_F(LiftTest, TheRiderLeansFromStandingStillToSixtyUnitsASecond) {
    // The factor is 1 + 5 × lean, held at zero from below: 0.5 gives 3.5, and -0.2 already stops
    // the chair.
    const struct {
        float lean, factor;
    } cases[] = {{0.0f, 1.0f}, {-1.0f, 0.0f}, {-0.2f, 0.0f}, {1.0f, 6.0f}, {0.5f, 3.5f}, {0.1f, 1.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(LiftRider::SpeedFactor(c.lean), c.factor) << c.lean;

    LoadObjects({Base(1, {0, 0, 0}), Top(1, {1000, 0, 0}), Support(1, {500, 0, 0})});
    LiftTable::BuildChains();
    UI::MountainLoaded();
    LiftRider* rider = LiftRide::GetRider();
    ASSERT_NE(rider, nullptr);
    // One tick of a whole second at 10 units a second times the factor: 10, 0 and 60 units.
    for (const auto& c : {std::pair<float, float>{0.0f, 10.0f}, {-1.0f, 0.0f}, {1.0f, 60.0f}}) {
        LiftRide::SetNextLift(0);
        UI::SetModeForPlayer(UI::ModeRideLift, 0, 0);
        TickAt(1000, 1000, c.first);
        EXPECT_NEAR(rider->distance, c.second, 1e-4f) << "lean " << c.first;
        // The cable runs level along +x from the origin, so the distance is the rider's x before
        // the chair's offset is added.
        EXPECT_NEAR(rider->GetLocation().x, c.second + LiftRide::ChairOffset.x, 1e-3f);
        EXPECT_NEAR(rider->GetLocation().y, LiftRide::ChairOffset.y, 1e-4f);
        // Ends this ride, so that the next case begins again at distance 0.
        UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
    }
}

TEST_F(LiftTest, SteeringTurnsTheViewAndTheAngleWrapsAtPi) {
    LoadObjects({Base(1, {0, 0, 0}), Top(1, {1000, 0, 0}), Support(1, {500, 0, 0})});
    LiftTable::BuildChains();
    UI::MountainLoaded();
    LiftRide::SetNextLift(0);
    UI::SetModeForPlayer(UI::ModeRideLift, 0, 0);
    LiftRider* rider = LiftRide::GetRider();
    TickAt(20, 1000, 0.0f, -1.0f);  // a second steering left turns the view 1 radian
    EXPECT_NEAR(rider->lookAngle, 1.0f, 1e-6f);
    EXPECT_NEAR(rider->matrix.R.X.x, cosf(1.0f), 1e-5f);
    EXPECT_NEAR(rider->matrix.R.X.z, -sinf(1.0f), 1e-5f);
    EXPECT_NEAR(rider->matrix.R.Y.y, 1.0f, 1e-5f);
    // 2.5 s more at 1 radian a second make 3.5, which is past pi and comes out as about -2.78.
    TickAt(40, 2500, 0.0f, -1.0f);  // 3.5 radians wraps to 3.5 - 2 pi
    EXPECT_NEAR(rider->lookAngle, 3.5f - 6.2831853f, 1e-5f);
}

TEST_F(LiftTest, ABoarderCarriedToTheTopRidesOffWithoutACrash) {
    const float standing = StandingHeight();
    // The boarder is set down at the top station's own location, so the station is raised by the
    // standing height to bring the feet to the ground.
    const vec3 base = {-100, Floor, 0}, top = {100, Floor + standing, 0};
    LoadObjects({Base(1, base, 0.0f, "Brenvale Chair"), Top(1, top), Support(1, {0, Floor + 10, 0})});
    LiftTable::BuildChains();
    UI::MountainLoaded();
    Snowboarder* boarder = NewBoarder();
    // Three units to the side and standing on the ground, within the base's reach.
    PlaceAt(*boarder, base + vec3{0, standing, 3});
    int time = 0;
    TickAt(time += 20);
    ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModeRideLift);
    while (UI::GetModeForPlayer(0) == UI::ModeRideLift && time < 60000) TickAt(time += 20, 20, 1.0f);
    ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << "at the cable's end";
    // The first 20 ms are the tick that boards. A cable a little over 200 units long at 60 units a
    // second then takes about 3.4 s, and the tolerance is two ticks.
    EXPECT_NEAR(time, 20 + 1000 * LiftTable::Get(0).cableLength / 60.0f, 40);
    boarder->Suspend(true);
    // Three more seconds, so that a bad landing at the top would have time to show as a crash.
    for (int end = time + 3000; time < end;) TickAt(time += 20);
    EXPECT_FALSE(boarder->crashed);
    EXPECT_TRUE(RideHarness::IsFinite(*boarder));
    EXPECT_GT(boarder->GetLocation().x, top.x + 1.0f) << "riding off along the base's heading";
}

}  // namespace
