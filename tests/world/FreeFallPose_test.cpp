// Tricks over flights flown by hand: a boarder launched along +x, turning about its up axis for a
// spin or about the flight's side for a flip, lands and is paid 400 ms later (or not, after a
// crash; or at once, when it flies again first); the grabs and their guards; the points'
// tables with their saturation and rounding; a rewind mid back flip paying what the flight paid.
#include "world/FreeFallPose.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/Input.h"
#include "core/Sound.h"
#include "game/Score.h"
#include "world/BoarderControllers.h"
#include "world/BoarderTestSupport.h"
#include "world/Snowboarder.h"

namespace {

using BoarderTest::Sample;
using Boarder::FreeFallPose;

constexpr float Pi = 3.14159265f;
// Milliseconds per update. Times in these tests are multiples of it, so a limit can be met to the
// step: 395 ms is 79 updates and 400 ms is 80.
constexpr int Step = 5;

// One bonus as the score's hook received it. The strings are copied out of the hook's pointers,
// and equality includes the pan, which differs between the grabs.
struct Paid {
    std::string text;
    int points;
    std::string sound;
    float pan;
    bool operator==(const Paid& o) const { return text == o.text && points == o.points && sound == o.sound && pan == o.pan; }
};
// A global because the hook is a plain function with no object to write to. It grows until
// cleared, so a test that has been paid once clears it before the next flight it checks.
std::vector<Paid> paid;
// Volume, pitch and loop are checked here because Paid does not keep them; a wrong value fails
// whichever test is flying.
void Record(const char* text, int points, const char* sound, const SoundParams& params) {
    paid.push_back({text, points, sound, params.pan});
    EXPECT_EQ(params.volume, 1.0f);
    EXPECT_EQ(params.pitch, 1.0f);
    EXPECT_FALSE(params.loop);
}

std::ostream& operator<<(std::ostream& out, const Paid& p) { return out << p.text << " " << p.points << " " << p.sound; }

// The trick watcher over a boarder flown by hand: in the air both feet are free and the body turns
// at omega (world frame; its angular momentum points the same way).
class Flight : public ::testing::Test {
protected:
    void SetUp() override {
        paid.clear();
        Game::SetBonusMessageHook(Record);
        context.inverseMass = 0.0125f;
        // Take-off runs along +x with y up, so the flight's side is (1, 0, 0) × (0, 1, 0) = +z.
        // The flip tests therefore turn about z and the spin test about y.
        context.velocity = {6, 4, 0};
        context.boardAxis = XAxis;
        context.boardAcross = ZAxis;
        context.boardUp = YAxis;
        motion.landingEstimate = 0.0f;
    }
    void TearDown() override { Game::SetBonusMessageHook(nullptr); }

    // The watcher is updated before the body turns, so the first step of a flight still sees the
    // orientation at take-off. At 2 pi radians a second a step turns 1.8 degrees, and 550 ms make
    // 198 degrees.
    void Fly(int ms, const vec3& omega) {
        for (BoarderFoot& foot : boarder.feet) foot.surfaceType = -1;
        context.crashed = false;
        context.angularVelocity = omega;
        boarder.angularVelocity = omega * 30.0f;
        for (int t = 0; t < ms; t += Step) {
            Update();
            const float angle = vec3::Magnitude(omega) * Step * 0.001f;
            // A straight flight passes a zero omega, which has no direction to normalize.
            if (angle > 0) {
                vec3 axis = omega;
                vec3::Normalize(axis);
                // The three axes turn by the same angle about one world axis, so they stay
                // perpendicular. The right side is built from the old R before it is assigned.
                matrix33& R = boarder.matrix.R;
                R = {vec3::RotateAboutAxis(R.X, axis, angle), vec3::RotateAboutAxis(R.Y, axis, angle),
                     vec3::RotateAboutAxis(R.Z, axis, angle)};
            }
        }
    }
    // The body keeps the orientation the flight left it in and stops turning. Calls add up:
    // Land(395) and then Land(5) reach 400 ms on the ground.
    void Land(int ms, bool crashed = false) {
        for (BoarderFoot& foot : boarder.feet) foot.surfaceType = 3;
        context.crashed = crashed;
        context.angularVelocity = ZeroVector;
        for (int t = 0; t < ms; t += Step) Update();
    }
    void Update() {
        // The watcher writes into the targets, so they start from zero weight at each step. After
        // Fly the tests therefore read what the last step alone asked for.
        for (PoseTarget& target : targets) target = {0.0f, 0.0f};
        tricks.Update(boarder, sample, context, pose, boarder.feet, targets);
    }

    // Declared before the watcher, which is constructed from it: members are initialised in
    // declaration order. The tests set landingEstimate here and read airborne back.
    Boarder::Motion motion;
    FreeFallPose tricks{motion};
    Snowboarder boarder;
    Boarder::ControllerContext context{};
    InputSample sample = Sample(0, Step);
    float pose[BoarderPose::Count] = {};
    PoseTarget targets[BoarderPose::Count];
};

const vec3 Spin360In(float seconds) { return {0, 2 * Pi / seconds, 0}; }

TEST_F(Flight, ShortAirPaysNothingAndLongerAirWithASpinPaysAirThenDegrees400MsAfterTheLanding) {
    Fly(900, ZeroVector);
    Land(1000);
    EXPECT_TRUE(paid.empty()) << "0.9 s";

    // 2.5 s count as two whole seconds, hence AirPoints(2) = 100, and one full turn is two half
    // turns, hence SpinPoints(2) = 200.
    Fly(2500, Spin360In(2.5f));
    EXPECT_TRUE(motion.airborne);
    Land(395);
    EXPECT_FALSE(motion.airborne);
    EXPECT_TRUE(paid.empty()) << "not before 400 ms";
    Land(5);
    EXPECT_EQ(paid, (std::vector<Paid>{{"nice air +100", 100, "ding2.wav", 0.0f},
                                       {"360 degrees +200", 200, "deedoodeedoo.wav", 0.0f}}));
    paid.clear();
    Fly(5200, ZeroVector);
    Land(400);
    EXPECT_EQ(paid, (std::vector<Paid>{{"tremendous air +800", 800, "ding4.wav", 0.0f}}));
}

TEST_F(Flight, AFlipCountsPastUpsideDownACrashBeforeThePayDropsItAndANewFlightPaysAtOnce) {
    const vec3 forward = {0, 0, 2 * Pi};  // about the flight's side, k = take-off × up
    // 600 ms make 216 degrees, past the 180 where the body is upside down; the next 500 ms bring
    // it to 396.
    Fly(600, forward);                    // past upside down: one flip already
    EXPECT_EQ(tricks.flips, 1);
    Fly(500, forward);
    EXPECT_EQ(tricks.flipHalves, 2) << "upright again";
    // The 200 ms upright and the 300 ms crashed together exceed the 400 ms wait, so the empty list
    // comes from the crash and not from a wait still running.
    Land(200);
    Land(300, true);
    EXPECT_TRUE(paid.empty()) << "crashed within 400 ms";

    Fly(1100, forward);
    Land(200);
    // Only 200 ms on the ground have passed, so the pay can come from nothing but the new
    // take-off. The counters then start afresh: 20 steps of 5 ms give an airTime of 100.
    Fly(100, ZeroVector);
    EXPECT_EQ(paid, (std::vector<Paid>{{"air +50", 50, "ding1.wav", 0.0f}, {"flip x1 +200", 200, "doodooding.wav", 0.0f}}))
        << "paid as the new flight begins";
    EXPECT_EQ(tricks.flipHalves, 0);
    EXPECT_EQ(tricks.airTime, 100);
}

TEST_F(Flight, ARewindToACheckpointTakenMidBackFlipPaysWhatThatFlightPaid) {
    const vec3 backward = {0, 0, -2 * Pi};
    Fly(550, backward);
    ASSERT_EQ(tricks.flipHalves, -1);
    uint8_t block[FreeFallPose::Bytes];
    tricks.SaveState(block, 0);
    // The orientation belongs to the boarder and not to the watcher, so the test keeps it itself.
    // Without putting it back the second run would go on from 396 degrees instead of 198.
    const matrix33 orientation = boarder.matrix.R;
    Fly(550, backward);
    Land(400);
    const std::vector<Paid> first = paid;
    EXPECT_EQ(first, (std::vector<Paid>{{"air +50", 50, "ding1.wav", 0.0f}, {"flip x1 +200", 200, "doodooding.wav", 0.0f}}));

    paid.clear();
    tricks.LoadState(block, 0);
    boarder.matrix.R = orientation;
    Fly(550, backward);
    Land(400);
    EXPECT_EQ(paid, first);
}

TEST_F(Flight, TheTailGrabPaysOnceAgainAfterASecondHeldAndNeverWithinAFifthOfASecondOfLanding) {
    // The grab point (a unit behind the board's middle) where the boarder is: the hand reaches it.
    boarder.feet[0].point = {1.7f, 0, 0};
    // The middle of the feet is at x = (1.7 + 0.3) / 2 = 1, and a unit behind it is x = 0.
    boarder.feet[1].point = {0.3f, 0, 0};
    sample.state.button[ButtonShift] = 1;
    sample.state.lean = -0.8f;
    motion.landingEstimate = 2.0f;
    // One step short of a second: 199 updates, the first of which pays. The second payment has to
    // wait for the two steps flown below.
    Fly(995, ZeroVector);
    EXPECT_EQ(paid, (std::vector<Paid>{{"tail grab +100", 100, "ching0.wav", -1.0f}}));
    EXPECT_EQ(targets[2].value, -1.0f) << "the tail up";
    EXPECT_EQ(targets[2].weight, 1000000.0f) << "the board held pitched";
    // The board's pitch in the air follows the legs: the back one drawn in.
    EXPECT_LT(targets[16].value, targets[15].value);
    EXPECT_EQ(targets[16].weight, 10.0f);
    EXPECT_EQ(targets[4].weight, 10.0f);
    Fly(10, ZeroVector);
    EXPECT_EQ(paid.size(), 2u) << "held a second";

    paid.clear();
    // Just under the 0.2 s guard. Button and lean are still held, so two seconds of flight would
    // pay again if the guard did not stop it.
    motion.landingEstimate = 0.19f;
    Fly(2000, ZeroVector);
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(targets[4].weight, 0.0f) << "no grab pose either";
}

TEST_F(Flight, SteeringBeatsLeanForTheGrabAndEachGrabUsesItsOwnGuard) {
    const struct {
        float steer, lean;
        FreeFallPose::Grab grab;
    } cases[] = {{0.5f, -0.8f, FreeFallPose::ToeSide}, {-0.5f, -0.8f, FreeFallPose::HeelSide},
                 {0.0f, 0.8f, FreeFallPose::NoGrab},   {0.3f, -0.5f, FreeFallPose::NoGrab},
                 {0.0f, -0.51f, FreeFallPose::Tail},   {-0.31f, 0.0f, FreeFallPose::HeelSide}};
    // Steering has to pass 0.3 and leaning back has to pass 0.5: exactly 0.3 and -0.5 give no
    // grab, while -0.31 and -0.51 do. Leaning forward gives none.
    for (const auto& c : cases) EXPECT_EQ(Boarder::GrabOf(c.steer, c.lean), c.grab) << c.steer << " " << c.lean;

    boarder.feet[0].point = {0.7f, 0, -0.15f};  // the toe side's point at the boarder
    boarder.feet[1].point = {-0.7f, 0, -0.15f};
    sample.state.button[ButtonShift] = 1;
    sample.state.steer = 0.8f;
    // This lean alone would be a tail grab; the steering decides first.
    sample.state.lean = -0.8f;
    motion.landingEstimate = 2.0f;
    Fly(20, ZeroVector);
    EXPECT_EQ(paid, (std::vector<Paid>{{"toe side grab +100", 100, "ching0.wav", 1.0f}}));
    // The first of the four updates pays and starts the timer, and the other three take off 5 ms
    // each.
    EXPECT_EQ(tricks.grabTimers[FreeFallPose::ToeSide], FreeFallPose::GrabRepeat - 15);
}

TEST(TrickPoints, SpinsFlipsAndAirPayByTheirTablesSaturatingAndHalfTurnsRoundUp) {
    // The argument counts half turns, so 4 stands for 720 degrees.
    EXPECT_EQ(Boarder::SpinPoints(1), 50);
    EXPECT_EQ(Boarder::SpinPoints(2), 200);
    EXPECT_EQ(Boarder::SpinPoints(4), 800) << "720 degrees";
    EXPECT_EQ(Boarder::SpinPoints(5), 1000) << "900 degrees";
    EXPECT_EQ(Boarder::FlipPoints(2), 800);
    EXPECT_EQ(Boarder::FlipPoints(4), 3200);
    // From the first second on the points double: 50 << (seconds - 1), so 5 s pay 50 << 4 = 800.
    // At 26 s that is 1677721600; doubled once more it would pass INT_MAX, so 27 s and longer stay
    // at the limit.
    const struct {
        int seconds, points;
    } air[] = {{0, 0}, {1, 50}, {2, 100}, {3, 200}, {5, 800}, {26, 50 << 25}, {27, INT_MAX}, {40, INT_MAX}, {65535, INT_MAX}};
    for (const auto& a : air) EXPECT_EQ(Boarder::AirPoints(a.seconds), a.points) << a.seconds;
    const float Degree = Pi / 180.0f;
    // A half turn counts from 45 degrees short of it, 135 for the first and 315 for the second,
    // whichever way the body turns.
    EXPECT_EQ(Boarder::HalfTurnsOf(134 * Degree), 0);
    EXPECT_EQ(Boarder::HalfTurnsOf(135 * Degree), 1);
    EXPECT_EQ(Boarder::HalfTurnsOf(-135 * Degree), 1);
    EXPECT_EQ(Boarder::HalfTurnsOf(315 * Degree), 2);
    EXPECT_EQ(Boarder::HalfTurnsOf(720 * Degree), 4);
}

TEST_F(Flight, FortySecondsOfAirPayTheWholeIntRange) {
    // 8000 updates. The saturated points must come through the payment and its text as a positive
    // number.
    Fly(40000, ZeroVector);
    Land(400);
    EXPECT_EQ(paid, (std::vector<Paid>{{"tremendous air +2147483647", INT_MAX, "ding4.wav", 0.0f}}));
}

}  // namespace
