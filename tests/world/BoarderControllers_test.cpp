// The boarder's controllers one by one: the jump's strength, flip and spin from how it was held
// and released; the skid turn following the fall line when slow and the motion when fast; the
// legs' forces within 0..5000 whatever the state; free fall silent on the ground and far from
// a landing; the checkpoint blocks round trip, their counters kept in 16 bits without wrapping;
// the mouse terms of steer and lean; a boarder left on level forest or rock coming to rest.
#include "world/BoarderControllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "world/BoarderTestSupport.h"
#include "world/FreeFallPose.h"
#include "world/Snowboarder.h"

namespace {

using BoarderTest::GroundHeight;
using BoarderTest::Sample;

constexpr float Pi = 3.14159265f;

// The array the controllers write their pose targets into. Values and weights start at zero, so a
// non-zero entry after an Update came from the controller under test. Target 4 is the exception:
// it starts at 0.855, which is 0.95 * 0.9, the bound that the jump test expects a held button to
// bring it below.
struct Targets {
    Targets() {
        for (PoseTarget& target : t) target = {0.0f, 0.0f};
        t[4].value = 0.855f;
    }
    PoseTarget t[BoarderPose::Count];
};

// A level board along x with an inverse mass of 0.0125, that is 1/80. The empty braces initialise
// the fields not named here, so a test sets just what it varies, as the leg test does with
// angularVelocity.
Boarder::ControllerContext Context(const vec3& velocity) {
    Boarder::ControllerContext context{};
    context.inverseMass = 0.0125f;
    context.velocity = velocity;
    context.boardAxis = XAxis;
    context.boardAcross = ZAxis;
    context.boardUp = YAxis;
    return context;
}

// Marks both feet as being on a surface, a type of -1 being the one for a foot in the air. The
// normal is what tells a controller the slope under the feet.
void Touch(BoarderFoot feet[2], const vec3& normal) {
    for (int k = 0; k < 2; ++k) {
        feet[k].surfaceType = 3;
        feet[k].groundNormal = normal;
    }
}

// The strengths fit (held + 1) / 400 clamped to 0.6..2.5: 600 ms gives 601 / 400 = 1.5025, while
// 200 ms would give 0.5025 and is raised to 0.6. The spins fit a dead band of 0.1 with the rest
// stretched to a full 2 Pi: steering -0.55 gives (0.55 - 0.1) / 0.9 = 0.5, so Pi, with the sign
// opposite to the steering. The flip is all or nothing: a lean of 0.3 gives none, 0.8 the full
// rate.
TEST(LegExtension, AReleasedJumpTakesItsStrengthFromTheHoldAndItsFlipAndSpinFromLeanAndSteering) {
    const struct {
        int held;
        float lean, steer;
        float strength, flipRate, spinRate;
    } cases[] = {
        {200, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f},           // the lower limit
        {600, 0.0f, 0.0f, 1.5025f, 0.0f, 0.0f},
        {1200, 0.0f, 0.0f, 2.5f, 0.0f, 0.0f},          // the upper limit, reached at 1000 ms
        {400, -0.8f, 0.0f, 1.0025f, 4 * Pi, 0.0f},
        {400, 0.3f, 0.0f, 1.0025f, 0.0f, 0.0f},
        {400, 0.8f, 0.0f, 1.0025f, -4 * Pi, 0.0f},
        {400, 0.0f, 1.0f, 1.0025f, 0.0f, -2 * Pi},
        {400, 0.0f, 3.0f, 1.0025f, 0.0f, -2 * Pi},     // steering limited to 1
        {400, 0.0f, -0.1f, 1.0025f, 0.0f, 0.0f},
        {400, 0.0f, -0.55f, 1.0025f, 0.0f, Pi},
    };
    for (const auto& c : cases) {
        // The controller publishes its flip, spin and push through this object, so it has to exist
        // before legs and outlive it. New objects for each case keep one case's charge out of the
        // next.
        Boarder::Motion motion;
        Boarder::LegExtension legs(motion);
        Snowboarder boarder;
        Targets targets;
        const Boarder::ControllerContext context = Context(ZeroVector);
        InputSample sample = Sample(0, 5);
        sample.state.button[ButtonCtrl] = 1;
        // Holds the button for held / 5 steps of 5 ms. The case's lean and steer are set after
        // this loop, so the flip and spin checked below can come only from the step that sees the
        // release.
        for (int t = 0; t < c.held; t += 5) legs.Update(boarder, sample, context, boarder.pose, boarder.feet, targets.t);
        EXPECT_LT(targets.t[4].value, 0.95f * 0.9f) << "the board sinks while held";
        sample.state.button[ButtonCtrl] = 0;
        sample.state.lean = c.lean;
        sample.state.steer = c.steer;
        legs.Update(boarder, sample, context, boarder.pose, boarder.feet, targets.t);
        EXPECT_FLOAT_EQ(legs.strength, c.strength) << c.held;
        EXPECT_FLOAT_EQ(motion.flipRate, c.flipRate) << c.lean;
        EXPECT_NEAR(motion.spinRate, c.spinRate, 1e-5f) << c.steer;
        EXPECT_FLOAT_EQ(motion.jumpSpeed, c.strength) << "the legs push at full strength at first";
        // The release step already uses up 5 ms of the jump.
        EXPECT_EQ(legs.jumpTimer, Boarder::LegExtension::JumpTime - 5);
        // Runs for the whole JumpTime again although 5 ms of it are gone, so the jump is over
        // before the loop ends and the rates have had a step in which to return to zero.
        for (int t = 0; t < Boarder::LegExtension::JumpTime; t += 5)
            legs.Update(boarder, sample, context, boarder.pose, boarder.feet, targets.t);
        EXPECT_EQ(motion.flipRate, 0.0f) << "the jump is over";
        EXPECT_EQ(motion.spinRate, 0.0f);
        EXPECT_EQ(motion.jumpSpeed, 0.0f);
    }
}

// Target 1, the board's yaw, depends on the direction the board is steered along.
float SkidYaw(float speed, const vec3& motionDirection, const vec3& groundNormal) {
    // A new controller and boarder for each call, so the yaw depends on the arguments alone and
    // two calls can be compared for exact equality.
    Boarder::SkidTurn skid;
    Snowboarder boarder;
    Touch(boarder.feet, groundNormal);
    Targets targets;
    // The directions passed in have length 1, so speed is the true speed the controller sees.
    skid.Update(boarder, Sample(0, 5), Context(motionDirection * speed), boarder.pose, boarder.feet, targets.t);
    return targets.t[1].value;
}

TEST(SkidTurn, SlowItSteersAlongTheFallLineAndFastAlongTheMotion) {
    // The horizontal part of a ground normal points downhill, so tilting it by 0.2 radians towards
    // an axis makes that axis the fall line.
    const vec3 downhillX = {sinf(0.2f), cosf(0.2f), 0.0f};   // the fall line along +x
    const vec3 downhillZ = {0.0f, cosf(0.2f), sinf(0.2f)};   // along +z
    // Two unit vectors at right angles (0.48 - 0.48 = 0), so a controller that follows the motion
    // must give different yaws for them.
    const vec3 ahead = {0.8f, 0.0f, 0.6f}, aside = {0.6f, 0.0f, -0.8f};
    EXPECT_EQ(SkidYaw(2.0f, ahead, downhillX), SkidYaw(2.0f, aside, downhillX)) << "the motion does not count";
    EXPECT_NE(SkidYaw(2.0f, ahead, downhillX), SkidYaw(2.0f, ahead, downhillZ)) << "the fall line does";
    // At 6 the fall line must already have dropped out completely, as the exact comparison
    // demands; 9 shows that it stays out.
    for (float speed : {6.0f, 9.0f}) {
        EXPECT_EQ(SkidYaw(speed, ahead, downhillX), SkidYaw(speed, ahead, downhillZ)) << speed;
        EXPECT_NE(SkidYaw(speed, ahead, downhillX), SkidYaw(speed, aside, downhillX)) << speed;
    }
    EXPECT_NE(SkidYaw(4.5f, ahead, downhillX), SkidYaw(4.5f, ahead, downhillZ)) << "in between, both";
    EXPECT_NE(SkidYaw(4.5f, ahead, downhillX), SkidYaw(4.5f, aside, downhillX));
}

TEST(StableLegs, TheLegsNeverPushMoreThan5000TogetherNorPullAtAll) {
    // A fixed seed repeats the same states on every run, so the index printed by a failure leads
    // back to its case. The seed must not be zero, since shifts and exclusive-ors would then yield
    // zero for ever.
    uint32_t state = 7;
    auto next = [&state](float low, float high) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // The low 16 bits divided by 65535 reach both ends of the range: 0 gives low and 65535
        // gives high.
        return low + (high - low) * static_cast<float>(state & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 2000; ++i) {
        Boarder::Motion motion;
        // Flip rate and jump speed cover the ranges that the jump test expects from LegExtension:
        // up to 4 Pi either way, and 0 to 2.5.
        motion.flipRate = next(-4 * Pi, 4 * Pi);
        motion.jumpSpeed = next(0.0f, 2.5f);
        Boarder::StableLegs legs(motion);
        Snowboarder boarder;
        // Every third state leaves the feet off the ground, so the limits are also checked without
        // contact.
        if (i % 3 != 0) Touch(boarder.feet, YAxis);
        boarder.feet[0].point = {0.7f, next(-1.2f, 0.2f), 0.0f};
        boarder.feet[1].point = {-0.7f, next(-1.2f, 0.2f), 0.0f};
        // Braced lists are evaluated from left to right, so the random numbers go to the same
        // components with any compiler. Plain function arguments would not promise that.
        Boarder::ControllerContext context = Context({next(-20, 20), next(-20, 20), next(-20, 20)});
        context.angularVelocity = {next(-10, 10), next(-10, 10), next(-10, 10)};
        // Pose and target are drawn independently, so the gap between them can be as wide as 1.4,
        // in either direction.
        boarder.pose[2] = next(-0.7f, 0.7f);
        Targets targets;
        targets.t[2].value = next(-0.7f, 0.7f);
        targets.t[4].value = next(0.4f, 0.95f);
        legs.Update(boarder, Sample(0, 5), context, boarder.pose, boarder.feet, targets.t);
        const float f0 = targets.t[BoarderPose::LegForce0].value, f1 = targets.t[BoarderPose::LegForce0 + 1].value;
        ASSERT_GE(f0, 0.0f) << i;
        ASSERT_GE(f1, 0.0f) << i;
        // The limit holds for the sum of the two legs, not for each. The factor leaves about 0.5
        // in 5000 for rounding when the two floats are added.
        ASSERT_LE(f0 + f1, Boarder::StableLegs::MostForce * 1.0001f) << i;
    }
}

// Needs the ground of the fixture, because the time to the landing depends on the height above it.
class FreeFallTest : public BoarderTest::Ground {};

TEST_F(FreeFallTest, ItSteersNothingWhileAFootTouchesOrTheLandingIsASecondOrMoreAway) {
    const struct {
        float above;  // the ground, of the boarder's centre
        bool touching;
        bool steers;
    } cases[] = {{1.5f, true, false}, {30.0f, false, false}, {2.2f, false, true}, {1.3f, false, true}};
    for (const auto& c : cases) {
        Boarder::Motion motion;
        // An impossible estimate to begin with, so the zero expected on contact proves that Update
        // wrote it.
        motion.landingEstimate = -1.0f;
        Boarder::FreeFall fall(motion);
        Snowboarder boarder;
        boarder.SetLocation({0, GroundHeight + c.above, 0});
        boarder.feet[0].point = {0.7f, GroundHeight + c.above - 0.8f, 0};
        boarder.feet[1].point = {-0.7f, GroundHeight + c.above - 0.8f, 0};
        if (c.touching) Touch(boarder.feet, YAxis);
        Targets targets;
        // The velocity is purely horizontal, so over level ground the landing time is that of a
        // drop from rest, which the formula below relies on.
        fall.Update(boarder, Sample(0, 5), Context({3, 0, 0}), boarder.pose, boarder.feet, targets.t);
        // The weights all start at zero, so a positive sum means that some target was steered.
        float weights = 0.0f;
        for (const PoseTarget& t : targets.t) weights += t.weight;
        EXPECT_EQ(weights > 0.0f, c.steers) << c.above;
        if (c.touching) {
            EXPECT_EQ(motion.landingEstimate, 0.0f);
            continue;
        }
        const float drop = c.above - 0.8f;  // of the feet to the ground
        EXPECT_NEAR(motion.landingEstimate, sqrtf(2 * drop / 9.8f), 0.02f) << c.above;
        if (c.steers) {
            // The weight grows as the ground nears: 0.53 s ahead gives 0.47, 0.32 s gives 0.68. It
            // would reach zero at one second, so the steering fades in without a jump.
            EXPECT_FLOAT_EQ(targets.t[1].weight, 1.0f - motion.landingEstimate) << "weights below 1";
        }
    }
}

// Fills a controller's state, saves it, loads it into a fresh one, and saves that.
template <class Controller, class Fill>
void ExpectRoundTrip(Controller& filled, Controller& fresh, Fill fill, int bytes) {
    fill(filled);
    // Both buffers start with the same filler and have 4 spare bytes in front. The blocks are
    // written at offset 4, so the final comparison also covers the bytes before a block.
    std::vector<uint8_t> first(static_cast<size_t>(bytes) + 4, 0xEE), second(first);
    // Fatal, because the buffers are sized from bytes: a larger state would be written past their
    // end.
    ASSERT_EQ(filled.StateSize(), bytes);
    EXPECT_EQ(filled.SaveState(first.data(), 4), bytes);
    EXPECT_EQ(fresh.LoadState(first.data(), 4), bytes);
    // Comparing a second save instead of the fields lets a clamped counter pass: 70000 is stored
    // as 65535, and 65535 is stored as itself.
    EXPECT_EQ(fresh.SaveState(second.data(), 4), bytes);
    EXPECT_EQ(first, second);
}

TEST(ControllerBlocks, TheStateBlocksRoundTripAndTheirCountersStayIn16BitsWithoutWrapping) {
    // Two separate Motion objects, because the block of LegExtension also carries the flip and
    // spin rates held there. With a shared one the checks on otherMotion would prove nothing.
    Boarder::Motion motion, otherMotion;
    Boarder::LegExtension legs(motion), otherLegs(otherMotion);
    ExpectRoundTrip(legs, otherLegs, [&](Boarder::LegExtension& l) {
        // Filled by position: the second and third values are flipRate and spinRate, as the checks
        // below rely on. Reordering the members of Motion would break this.
        motion = {1.5f, 4 * Pi, -2 * Pi, 0, false};
        // Does not fit in 16 bits; a wrapped counter would read back as 70000 - 65536 = 4464.
        l.charge = 70000;
        l.jumpTimer = 321;
        l.strength = 2.25f;
        l.bounce = 0.125f;
    }, Boarder::LegExtension::Bytes);
    EXPECT_EQ(otherMotion.flipRate, 4 * Pi);
    EXPECT_EQ(otherMotion.spinRate, -2 * Pi);
    EXPECT_EQ(otherLegs.charge, 65535) << "held longer than 16 bits: kept at the top";
    EXPECT_EQ(otherLegs.jumpTimer, 321);

    Boarder::ArmBounce arms, otherArms;
    ExpectRoundTrip(arms, otherArms, [](Boarder::ArmBounce& a) { a.position = 0.75f, a.speed = -3.5f; }, 8);
    EXPECT_EQ(otherArms.speed, -3.5f);

    Boarder::FreeFallPose tricks(motion), otherTricks(otherMotion);
    ExpectRoundTrip(tricks, otherTricks, [](Boarder::FreeFallPose& f) {
        f.airTime = 2345;
        f.airSeconds = 2;
        f.landingTimer = 120;
        f.grabTimers[3] = 999;
        f.takeoffDirection = {0.6f, 0, -0.8f};
        f.spinAngle = -7.5f;
        f.halfTurns = 5;
        f.flips = 1;
        f.flipHalves = -1;
    }, Boarder::FreeFallPose::Bytes);
    EXPECT_EQ(otherTricks.flipHalves, -1) << "a back flip reads back negative";
    EXPECT_EQ(otherTricks.grabTimers[3], 999);
    EXPECT_EQ(otherTricks.takeoffDirection.z, -0.8f);
    EXPECT_EQ(otherTricks.halfTurns, 5);

    // Past both ends of the fields. Wrapping would turn 100000 into 34464 and -40000 into 25536,
    // making a back flip a forward one.
    tricks.airTime = 100000;
    tricks.flipHalves = -40000;
    std::vector<uint8_t> block(Boarder::FreeFallPose::Bytes);
    tricks.SaveState(block.data(), 0);
    otherTricks.LoadState(block.data(), 0);
    EXPECT_EQ(otherTricks.airTime, 65535);
    EXPECT_EQ(otherTricks.flipHalves, -32768);
    // The stored -32768 has the bit pattern 0x8000, so byte 34 is 0x00 and byte 35 is 0x80. The
    // shift binds tighter than the or, so no brackets are needed.
    EXPECT_EQ(block[34] | block[35] << 8, 0x8000) << "flipHalves last, little-endian";
}

TEST(ControllerInput, MouseSteeringAddsTheMouseToSteerAndTakesItFromLean) {
    InputSample sample = Sample(0, 5);
    sample.state.steer = 0.25f;
    sample.state.lean = -0.5f;
    sample.state.mouseVelocityX = 10.0f;
    sample.state.mouseVelocityY = 20.0f;
    Boarder::CompositeController composite;
    Snowboarder boarder;
    Targets targets;
    for (bool forced : {false, true}) {
        Config::SetInt("ForceMouseSteering", forced ? 1 : 0);
        Config::SetInt("MouseSteering", 0);
        Config::SetInt("MouseSteeringSensitivity", 10);
        // The configuration has to be set before this call, which takes it over. SteerOf and
        // LeanOf receive just the sample, so the setting reaches them through shared state and not
        // through composite.
        composite.ReadSettings();
        composite.Update(boarder, sample, Context(ZeroVector), boarder.pose, boarder.feet, targets.t);
        // With the mouse forced on, the sum is 2.25 and the lean below -4.5: neither is limited to
        // 1 at this point.
        EXPECT_FLOAT_EQ(Boarder::SteerOf(sample), forced ? 0.25f + 10.0f / 5.0f : 0.25f);
        EXPECT_FLOAT_EQ(Boarder::LeanOf(sample), forced ? -0.5f - 20.0f / 5.0f : -0.5f);
    }
    // The configuration outlives the test, so its values go back to the defaults.
    Config::SetDefaults();
}

}  // namespace

namespace {

class AtRest : public BoarderTest::Ground {};

// Left standing on level forest or rock, or on a fall of half a degree, the boarder keeps its
// feet and its contacts' friction (without static friction) lets it creep barely at all.
TEST_F(AtRest, OnLevelForestOrRockABoarderStandsAndBarelyDrifts) {
    const struct {
        uint8_t surface;
        float fallDegrees;
    } cases[] = {{BoarderTest::Forest, 0.0f}, {5, 0.0f}, {BoarderTest::Forest, 0.5f}, {5, 0.5f}};
    for (const auto& c : cases) {
        // The constant is the number of degrees in a radian; half a degree falls about 0.0087 per
        // unit.
        const float fall = tanf(c.fallDegrees / 57.29578f);
        // Clamping x keeps the ground within about 8.7 units of GroundHeight; beyond 1000 units
        // either way it runs level.
        BuildGround([fall](float x, float) { return GroundHeight - fall * std::clamp(x, -1000.0f, 1000.0f); });
        LaySurface(c.surface);
        Snowboarder* boarder = NewBoarder();
        RideHarness::PutOnGround(*boarder, 0.0f, 0.0f, 0.0f);
        int time = 0;
        // The first six seconds let the boarder settle from its placing, so that movement does not
        // count as drift. The second loop goes on from the same clock for about five more.
        for (; time < 6000; time += 16) Tick(Sample(time + 16, 16));
        const vec3 settled = boarder->GetLocation();
        for (; time < 11000; time += 16) Tick(Sample(time + 16, 16));
        const vec3 moved = boarder->GetLocation() - settled;
        const std::string what = std::to_string(c.surface) + " at " + std::to_string(c.fallDegrees) + " degrees";
        EXPECT_FALSE(boarder->crashed) << what;
        // The y of the body's up axis is the cosine of its tilt, so 0.95 allows about 18 degrees.
        EXPECT_GT(boarder->matrix.R.Y.y, 0.95f) << what << ": upright";
        EXPECT_LT(hypotf(moved.x, moved.z), 0.05f) << what;
        // The locations were copied by value above, and boarder is not used after this.
        Model::Clear();
    }
}

}  // namespace
