// The boarder's physics: sub-steps of at most 5 ms timed back from the tick (whatever the game
// time scale), free fall under gravity alone, the edge's grip on ice and hardpack, soft snow
// carrying a foot, no pull from the snow on a body sunk below its foot, the debug steering, the shoulders' crash with its one change of mode, the
// pose's rate limits, the jets, and mass properties from the boarder's own pose on a shared
// figure.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "game/UI.h"
#include "world/BoarderPhysics.h"
#include "world/BoarderTestSupport.h"

namespace {

using BoarderTest::GroundHeight;
using BoarderTest::Sample;

using BoarderTest::EntryCounter;
using BoarderTest::SampleRecorder;

// This fixture has the same name as the code it tests, so inside this namespace a plain
// BoarderPhysics means the fixture. The tested functions and types therefore need the leading ::
// to be found.
class BoarderPhysics : public BoarderTest::Ground {
protected:
    void TearDown() override {
        // A test may register a handler that is one of its own local variables. By now that object
        // is gone, so its pointer is removed before the base class takes the rest down. This also
        // happens when a fatal assertion ends the test early.
        UI::ClearModeHandlers();
        Ground::TearDown();
    }
    // Filled through a pointer by the recording controller. As a member of the fixture it outlives
    // the test body.
    std::vector<InputSample> steps;
};

TEST_F(BoarderPhysics, ATickIsCutIntoStepsOfAtMostFiveMillisecondsTimedBackFromItsTime) {
    Snowboarder* boarder = NewBoarder();
    // High enough above the ground that no foot touches it, leaving just the cutting into steps to
    // observe.
    PlaceAt(*boarder, {0, GroundHeight + 20, 0});
    boarder->controller = std::make_unique<Boarder::CompositeController>();  // the recorder alone
    boarder->controller->Add(std::make_unique<SampleRecorder>(&steps));
    GameLoop::SetTimeScale(0.0f);  // the boarder's time does not scale
    // A tick of 12 ms at time 1000 is expected as steps of 5, 5 and 2 ms stamped 995, 990 and 988:
    // each stamp is the tick's time less the milliseconds handed out so far. The cases of 5 and 1
    // ms check that no empty step follows.
    const struct {
        int step;
        std::vector<int> ms, before;
    } cases[] = {{12, {5, 5, 2}, {5, 10, 12}}, {5, {5}, {5}}, {1, {1}, {1}}, {7, {5, 2}, {5, 7}}};
    for (const auto& c : cases) {
        steps.clear();
        boarder->Integrate(Sample(1000, c.step));
        // Fatal, because the loop below uses the number of recorded steps to index the expected
        // lists.
        ASSERT_EQ(steps.size(), c.ms.size()) << c.step;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].step, c.ms[i]) << c.step;
            EXPECT_FLOAT_EQ(steps[i].stepSeconds, c.ms[i] * 0.001f) << c.step;
            EXPECT_EQ(steps[i].time, 1000 - c.before[i]) << c.step;
        }
    }
    // A tick without time must not reach the controllers at all.
    steps.clear();
    boarder->Integrate(Sample(1000, 0));
    EXPECT_TRUE(steps.empty());
}

TEST_F(BoarderPhysics, AFallingBoarderGetsGravityAloneFromRest) {
    Snowboarder* boarder = NewBoarder();
    PlaceAt(*boarder, {0, GroundHeight + 20, 0});
    vec3 offset;
    float inverseMass;
    matrix33 inverseInertia;
    // Read before the step, while the figure still has the pose the boarder starts from. The
    // weight uses a fixed mass of 80 but the acceleration uses the figure's own inverse mass, so
    // the two need not cancel to exactly 9.8.
    boarder->GetFigure()->GetMassProperties(offset, inverseMass, inverseInertia);
    // Five milliseconds make a single step, so the speed gained is one product of force, inverse
    // mass and time. With an inverse mass of 1/80 it would be -0.049.
    boarder->Integrate(Sample(1000, 5));
    EXPECT_FLOAT_EQ(boarder->velocity.y, -9.8f * 80.0f * inverseMass * 0.005f);
    EXPECT_EQ(boarder->velocity.x, 0.0f);
    EXPECT_EQ(boarder->velocity.z, 0.0f);
    EXPECT_EQ(boarder->rayLists[0].count, 1) << "the total force only: no foot touched";
    EXPECT_EQ(boarder->feet[0].surfaceType, -1);
    EXPECT_FALSE(boarder->crashed);
}

// A grounded foot at the front end of a board along x, its leg pushing 1000 straight down into
// flat ground, its board rolled onto its edge by roll, sliding at velocity.
::BoarderPhysics::FootContact Contact(int surface, float roll, const vec3& velocity, bool grounded = true) {
    // The body is one unit above the foot, so the leg points down into the snow. The sunken body
    // further down is the opposite case.
    const ::BoarderPhysics::Body body = {{0, 1, 0}, velocity, ZeroVector, XAxis};
    BoarderFoot foot;
    foot.point = foot.contactPoint = {0.7f, 0, 0};
    foot.surfaceType = surface;
    // The board is rolled about its own long axis: 0 lays it flat on the ground, and the 0.4
    // radians used for the edge tests tilt it by about 23 degrees.
    foot.boardNormal = {0, cosf(roll), sinf(roll)};
    foot.groundNormal = YAxis;
    foot.legForce = 1000.0f;
    foot.grounded = grounded;
    // Torque and submersion are handed over as variables because the function may write to them.
    // The callers of this helper need just the returned contact, so both are dropped.
    vec3 torque = ZeroVector;
    float submersion = 0.0f;
    return ::BoarderPhysics::ContactOfFoot(body, foot, 0, ::BoarderPhysics::ParametersOf(surface), ZeroVector, torque,
                                           submersion, 0.005f);
}

TEST_F(BoarderPhysics, OnIceTheEdgeHoldsAFifthOfWhatItHoldsOnHardpackBeforeTheAlignmentBonus) {
    const vec3 sideways = {0, 0, 3};  // square to the edge: no alignment bonus
    const auto ice = Contact(BoarderTest::Ice, 0.4f, sideways), hard = Contact(BoarderTest::Hardpack, 0.4f, sideways);
    EXPECT_FLOAT_EQ(ice.normalForce, 1000.0f) << "the leg's push";
    EXPECT_FLOAT_EQ(hard.normalForce, 1000.0f);
    // Fatal, because this value is the divisor of the next line.
    ASSERT_GT(hard.edgeLimit, 0.0f);
    EXPECT_NEAR(ice.edgeLimit / hard.edgeLimit, 0.2f, 1e-5f);
    const vec3 along = {3, 0, 0.3f};  // nearly along the edge: the bonus grows with the grip
    // Hardpack has the larger grip and so gains more from the bonus, which pushes the ratio below
    // the plain 0.2. The factor 0.99 puts the bound at 0.198, so rounding alone cannot satisfy it.
    const float bonusRatio = Contact(BoarderTest::Ice, 0.4f, along).edgeLimit / Contact(BoarderTest::Hardpack, 0.4f, along).edgeLimit;
    EXPECT_GT(bonusRatio, 0.0f);
    EXPECT_LT(bonusRatio, 0.2f * 0.99f);
}

TEST_F(BoarderPhysics, SoftSnowCarriesAFootThatSinksIntoItUpToItsLimit) {
    // The push fits 600 for each unit of sinking speed up to 2500: 2 gives 1200, while 5 would
    // give 3000 and is cut to the limit. A foot at rest or rising gets nothing, so the snow never
    // pulls it down.
    const struct {
        float down;
        float normal;
    } cases[] = {{5, 2500}, {2, 1200}, {0, 0}, {-2, 0}};
    for (const auto& c : cases) {
        // The foot is not grounded, so the leg's own 1000 must not show up in the result; what
        // remains comes from the snow.
        const auto contact = Contact(BoarderTest::Powder, 0, {0, -c.down, 0}, false);
        EXPECT_FLOAT_EQ(contact.normalForce, c.normal) << c.down;
    }
    EXPECT_FLOAT_EQ(Contact(BoarderTest::Hardpack, 0, {0, -5, 0}, false).normalForce, 0.0f) << "hard snow is not soft";
}

TEST_F(BoarderPhysics, ABodySunkBelowItsFootGetsNoPullFromTheSnowAndATorqueDemandStaysANumber) {
    // The body at the foot's height and below it, sliding, as after a hard landing.
    for (float below : {0.0f, 0.3f}) {
        // With the body level with the foot or below it, the line from body to foot no longer
        // points down, and a leg pushing along it cannot press on the snow. The slide of 12 along
        // z is square to the board, where the edge would resist.
        const ::BoarderPhysics::Body body = {{0, -below, 0}, {0, -4, 12}, ZeroVector, XAxis};
        BoarderFoot foot;
        foot.point = foot.contactPoint = {0.7f, 0, 0};
        foot.surfaceType = BoarderTest::Hardpack;
        foot.groundNormal = foot.boardNormal = YAxis;
        foot.legForce = 5000.0f;
        foot.grounded = true;
        // A contact without normal force invites a division by zero. The demand of zero covers 0 /
        // 0 and the demand of 300 covers a number over 0.
        for (const vec3& demand : {ZeroVector, vec3{300, 0, 0}}) {
            // A copy for each call, since the function may change the torque it is given and the
            // demand has to stay as it was.
            vec3 torque = demand;
            float submersion = 0.0f;
            const auto contact = ::BoarderPhysics::ContactOfFoot(
                body, foot, 1, ::BoarderPhysics::ParametersOf(BoarderTest::Hardpack), ZeroVector, torque, submersion, 0.005f);
            EXPECT_EQ(contact.normalForce, 0.0f) << below;
            EXPECT_FALSE(vec3::IsOutOfRange(torque)) << below;
            EXPECT_FALSE(vec3::IsOutOfRange(contact.torque)) << below;
            EXPECT_FALSE(vec3::IsOutOfRange(contact.force)) << below;
            // Friction may brake or do nothing; a positive product would mean that the contact
            // speeds the body up.
            EXPECT_LE(vec3::Dot(contact.force, body.velocity), 0.0f) << below << ": no push along the slide";
        }
    }
}

// The clocks are mostly pairs around a switch, and the new value applies from the switch itself:
// in mode 1, 6999 still gives -0.75 and 7000 gives 0.75. The input 0.33 occurs nowhere in the
// timetables, so getting it back shows that the input was passed through, as in modes 0 and 3.
TEST_F(BoarderPhysics, TheDebugSteeringFollowsItsTimetableAndLeavesTheInputAfterIt) {
    const struct {
        int mode, clock;
        float steer;
    } cases[] = {{1, 0, 0},        {1, 3999, 0},      {1, 4000, -0.75f},  {1, 6999, -0.75f}, {1, 7000, 0.75f},
                 {1, 9999, 0.75f}, {1, 10000, 0.33f}, {2, 0, -0.25f},    {2, 3000, 0.25f},  {2, 4999, 0.25f},
                 {2, 5000, -0.25f}, {2, 7000, 0.25f}, {2, 8999, 0.25f},   {2, 9000, 0.33f},  {0, 5000, 0.33f},
                 {3, 5000, 0.33f}};
    for (const auto& c : cases) {
        EXPECT_EQ(::BoarderPhysics::DebugSteering(c.mode, c.clock, 0.33f), c.steer) << c.mode << " at " << c.clock;
    }
}

TEST_F(BoarderPhysics, AShoulderWithinReachOfTheSnowCrashesTheBoarderAndPlayOnceTurnsToTheCrash) {
    // Registered by address and local to this test, which is why TearDown clears the handlers.
    EntryCounter crash;
    UI::RegisterModeHandler(UI::ModeShowCrash, &crash);
    // The reach is 0.2, bracketed by 0.01 on either side. In powder the snow is measured from 0.4
    // below the surface, so the limit lies at -0.4 + 0.2 = -0.2: -0.21 crashes and -0.19 does not.
    const struct {
        uint8_t surface;
        float shoulderAbove;  // the surface height
        bool crashes;
    } cases[] = {
        {BoarderTest::Hardpack, 0.19f, true},
        {BoarderTest::Hardpack, 0.21f, false},
        {BoarderTest::Powder, -0.21f, true},  // measured from the sink depth 0.4 below the surface
        {BoarderTest::Powder, -0.19f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shoulderAbove);
        LaySurface(c.surface);
        // The counter serves all the cases, so each starts it from zero.
        crash.entries = 0;
        Snowboarder* boarder = NewBoarder();
        // The expected shoulder height is 0.5 above the location, hence the subtraction.
        PlaceAt(*boarder, {0, GroundHeight + c.shoulderAbove - 0.5f, 0});
        // A short tick, in which a fall from rest covers about 0.00025, far less than the margin
        // of 0.01 in the cases.
        Tick(Sample(1000, 5));
        EXPECT_EQ(boarder->crashed, c.crashes);
        EXPECT_EQ(UI::GetModeForPlayer(0), c.crashes ? UI::ModeShowCrash : UI::ModePlaying);
        if (c.crashes) {
            EXPECT_EQ(boarder->crashTimer, Snowboarder::CrashDelay);
            // Another 19 ticks, about 300 ms, with the boarder still crashed. A crash reported
            // again on each tick would raise the count above one.
            for (int t = 1; t < 20; ++t) Tick(Sample(1000 + 16 * t, 16));
            EXPECT_EQ(crash.entries, 1);
        }
        Model::Clear();
        // Leaves the crash mode, so that the next case cannot find it already set.
        UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
    }
}

TEST_F(BoarderPhysics, ThePoseMovesTowardItsTargetsAtItsRateAndStaysInItsRange) {
    Snowboarder* boarder = NewBoarder();
    boarder->controller = std::make_unique<Boarder::CompositeController>();  // the targets stay the midpoints
    PlaceAt(*boarder, {0, GroundHeight + 20, 0});
    // Both values start far from their targets, so the one step is limited by the rate and not by
    // arrival: at 4 a second, 2.0 goes to 1.98, and at 8 a second, -1.4 goes to -1.36. One moves
    // down and the other up.
    boarder->pose[6] = 2.0f;    // 0.5
    boarder->pose[11] = -1.4f;  // toward 0.75
    boarder->Integrate(Sample(1000, 5));
    EXPECT_FLOAT_EQ(boarder->pose[6], 2.0f - 4 * 0.005f);
    EXPECT_FLOAT_EQ(boarder->pose[11], -1.4f + 8 * 0.005f);
    EXPECT_FLOAT_EQ(boarder->pose[17], 1500.0f) << "the leg force reaches its target at once";
}

TEST_F(BoarderPhysics, TheJetsPushAlongTheBoardOnlyWhilePlayingOnTheSnowWithTheirButtonAndSetting) {
    // Holds copies, so the numbers of one ride remain after its boarder has been cleared away.
    struct Result {
        vec3 acceleration, axis;
        float inverseMass;
    };
    // A step on the snow, then one with the jets' button as given.
    auto ride = [this](int mode, bool button, bool setting) {
        // Set before the boarder is made, so the value is in place whenever the boarder looks it
        // up.
        Config::SetInt("EnableJets", setting);
        Snowboarder* boarder = NewBoarder(0, mode);
        PlaceAt(*boarder, {0, GroundHeight + 0.6f, 0});
        // The first tick brings the feet into contact, which the jets depend on; the push is
        // measured in the second.
        Tick(Sample(1000, 5));
        EXPECT_NE(boarder->feet[0].surfaceType, -1) << "on the snow after a step";
        Result result;
        // Taken before the second tick, as the expected push follows the board as it lies when
        // that step begins. It points from foot 1 to foot 0.
        result.axis = boarder->feet[0].point - boarder->feet[1].point;
        vec3::Normalize(result.axis);
        InputSample sample = Sample(1005, 5);
        sample.state.button[ButtonShift] = button;
        Tick(sample);
        result.acceleration = boarder->lastAcceleration;
        vec3 offset;
        matrix33 inverseInertia;
        boarder->GetFigure()->GetMassProperties(offset, result.inverseMass, inverseInertia);
        Model::Clear();
        return result;
    };
    // The reference ride has neither button nor setting. The other rides start from the same
    // placing, so a difference in acceleration can be put down to the jets.
    const Result unpushed = ride(UI::ModePlaying, false, false);
    const struct {
        int mode;
        bool button, setting;
        bool pushes;
    } cases[] = {{UI::ModePlaying, true, true, true},
                 {UI::ModePlaying, false, true, false},
                 {UI::ModePlaying, true, false, false},
                 {UI::ModeCountdown, true, true, false}};
    for (const auto& c : cases) {
        const Result r = ride(c.mode, c.button, c.setting);
        // A force of 600 becomes an acceleration through the inverse mass: at 1/80 it would add
        // 7.5 along the board.
        const vec3 expected = c.pushes ? unpushed.acceleration + r.axis * (600.0f * r.inverseMass) : unpushed.acceleration;
        EXPECT_NEAR(r.acceleration.x, expected.x, 1e-3f) << c.mode << c.button << c.setting;
        EXPECT_NEAR(r.acceleration.y, expected.y, 1e-3f) << c.mode << c.button << c.setting;
        EXPECT_NEAR(r.acceleration.z, expected.z, 1e-3f) << c.mode << c.button << c.setting;
    }
}

// The first round records the turning on an undisturbed figure. The second repeats the same ride
// while the figure's pose is spoiled before each tick, and must give the same numbers.
TEST_F(BoarderPhysics, ABoarderOnAFigureAnotherHasPosedRidesAsOnAFigureOfItsOwn) {
    StickMan shared;
    std::vector<vec3> alone;
    for (int round = 0; round < 2; ++round) {
        Snowboarder* boarder = NewBoarder(0, UI::ModePlaying, &shared);
        PlaceAt(*boarder, {0, GroundHeight + 0.7f, 0});
        boarder->velocity = {3, 0, 1};
        // The boarder spins from the start, so its turning depends on its inertia and therefore on
        // its pose. A pose left by someone else would show here.
        boarder->angularVelocity = {0, 2, 0.5f};
        for (int t = 0; t < 30; ++t) {
            if (round == 1) {
                // Moves every part of the figure to the top of its range, as another boarder
                // sharing it might leave it.
                for (unsigned i = 0; i < StickMan::PoseCount; ++i) shared.SetPose(i, BoarderPose::Ranges[i].max);
            }
            Tick(Sample(1000 + 16 * t, 16));
            if (round == 0) {
                alone.push_back(boarder->angularVelocity);
            } else {
                // Exact equality is right here: the same arithmetic on the same inputs gives the
                // same bits, and a tolerance could hide a small influence of the foreign pose.
                ASSERT_EQ(boarder->angularVelocity.x, alone[t].x) << t;
                ASSERT_EQ(boarder->angularVelocity.y, alone[t].y) << t;
            }
        }
        Model::Clear();
    }
}

}  // namespace
