// The boarder's records of run recordings on byte buffers: the body record round trips and
// interpolates (the heading the shorter way across 0), slow motion records no heading, floats
// out of their fields' ranges saturate (pose bytes, spray offsets at ±2, jitters, the rate) and
// none becomes an integer unclamped; the spray record needs its tag.
#include "world/BoarderRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using BoarderRecord::Body;
using BoarderRecord::Spray;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A poseFraction of 0 puts each pose value at the bottom of its range and 1 at the top.
Body MakeBody(const vec3& location, float headingRadians, float poseFraction) {
    Body body;
    body.location = location;
    body.orientation = quaternion::FromAxisAngle(YAxis, 0.5f);
    for (int i = 0; i < BoarderPose::FigureCount; ++i) {
        const BoarderPose::Range& r = BoarderPose::Ranges[i];
        body.pose[i] = r.min + (r.max - r.min) * poseFraction;
    }
    // Turning the x axis about y gives (cos, 0, -sin), which is why the tests recover the heading
    // with atan2f(-z, x). The speed of 7 differs from the 2 a reader returns, showing that the
    // speed is not recorded.
    body.velocity = vec3::RotateAboutAxis(XAxis, YAxis, headingRadians) * 7.0f;
    body.boardLoose = true;
    return body;
}

TEST(BoarderRecord, ABodyRoundTripsWithItsPoseInBytesAndItsVelocityAsAHeadingAtTwoUnitsASecond) {
    uint8_t record[BoarderRecord::BodyBytes];
    const Body written = MakeBody({-1200.5f, 980.25f, 433.125f}, 1.0f, 0.5f);
    BoarderRecord::WriteBody(record, written);
    EXPECT_EQ(record[BoarderRecord::BodyBytes - 1], 1) << "the loose board";
    // Reading takes two records and a fraction between them; the same record twice at 0 gives back
    // a single one.
    const Body read = BoarderRecord::ReadBody(record, record, 0.0f);
    EXPECT_EQ(read.location.x, written.location.x);
    EXPECT_EQ(read.location.y, written.location.y);
    EXPECT_EQ(read.location.z, written.location.z);
    EXPECT_NEAR(read.orientation.w, written.orientation.w, 1e-6f);
    EXPECT_NEAR(read.orientation.y, written.orientation.y, 1e-6f);
    for (int i = 0; i < BoarderPose::FigureCount; ++i) {
        const BoarderPose::Range& r = BoarderPose::Ranges[i];
        // The tolerance is one step of a byte across the range. Half the range falls between the
        // steps 127 and 128, so the value cannot return exactly.
        EXPECT_NEAR(read.pose[i], written.pose[i], (r.max - r.min) / 255.0f) << i;
    }
    EXPECT_NEAR(vec3::Magnitude(read.velocity), 2.0f, 1e-5f);
    EXPECT_NEAR(atan2f(-read.velocity.z, read.velocity.x), 1.0f, 1e-3f);
    EXPECT_TRUE(read.boardLoose);
    EXPECT_EQ(BoarderRecord::BodyLocation(record).x, written.location.x);
}

TEST(BoarderRecord, TwoBodiesInterpolateAndTheHeadingTurnsTheShorterWayAcrossZero) {
    uint8_t a[BoarderRecord::BodyBytes], b[BoarderRecord::BodyBytes];
    BoarderRecord::WriteBody(a, MakeBody({0, 0, 0}, -0.1f, 0.0f));
    BoarderRecord::WriteBody(b, MakeBody({10, 20, -4}, 0.1f, 1.0f));
    // A heading of -0.1 is stored as about 64492 and one of 0.1 as about 1043. Their plain average
    // would be 32767, half a turn, and would send the velocity backwards.
    EXPECT_GT(BoarderRecord::Heading(MakeBody({}, -0.1f, 0).velocity), 64000) << "just below a whole turn";
    const Body half = BoarderRecord::ReadBody(a, b, 0.5f);
    EXPECT_NEAR(half.location.x, 5.0f, 1e-5f);
    EXPECT_NEAR(half.location.y, 10.0f, 1e-5f);
    EXPECT_NEAR(half.location.z, -2.0f, 1e-5f);
    EXPECT_NEAR(half.velocity.x, 2.0f, 1e-4f) << "heading 0, not half a turn";
    EXPECT_NEAR(half.velocity.z, 0.0f, 1e-3f);
    EXPECT_NEAR(half.pose[4], BoarderPose::Midpoint(4), 0.002f);
    const Body quarter = BoarderRecord::ReadBody(a, b, 0.25f);
    // A quarter of the way from -0.1 to 0.1 is -0.05, so the turn is even and not just right in
    // the middle.
    EXPECT_NEAR(atan2f(-quarter.velocity.z, quarter.velocity.x), -0.05f, 1e-3f);
}

// A whole turn is 65535 steps, so a quarter is 16383.75. The vertical speed does not count: the
// first case falls at 5 but has only 0.08 as its squared horizontal speed, below 0.1, whereas the
// second reaches 0.1061.
TEST(BoarderRecord, HeadingsOfSlowAndOfEveryDirectionStayInTheirField) {
    const struct {
        vec3 velocity;
        int heading;
    } cases[] = {
        {{0.2f, 5, 0.2f}, 0},                  // slower than √0.1 in the horizontal plane
        {{0.31f, 0, -0.1f}, 3254},             // just fast enough
        {{0, 0, -3}, 16383},                   // a quarter turn
        {{-1, 0, -1e-7f}, 32767},              // half a turn, from above
        {{1, 0, 1e-7f}, 65535},                // a whole turn but for rounding: never 65536
        {{NaN, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(BoarderRecord::Heading(c.velocity), c.heading, 1)
            << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
    }
}

TEST(BoarderRecord, PoseBytesSaturateAndANotANumberIsTheRangesLowEnd) {
    uint8_t record[BoarderRecord::BodyBytes];
    Body body = MakeBody({}, 0, 0.5f);
    body.pose[0] = 99.0f;
    body.pose[1] = -99.0f;
    body.pose[2] = NaN;
    body.pose[3] = 0.25f;  // the range's top
    BoarderRecord::WriteBody(record, body);
    // The pose bytes start at byte 28, one for each value, so pose[3] is in byte 31. The exact top
    // of the range must give 255 and not run over into 256.
    EXPECT_EQ(record[28], 255);
    EXPECT_EQ(record[29], 0);
    EXPECT_EQ(record[30], 0);
    EXPECT_EQ(record[31], 255);
}

TEST(BoarderRecord, SprayEmittersRoundTripRelativeToTheBodyAndSaturateBeyondTwoUnits) {
    const vec3 location = {100, 50, -20};
    Spray written;
    written.rate = 1234;
    // All offsets and velocities here are whole steps of their fields, 1/64 and 1/2: 0.5 is 32
    // steps and -1.5 is -3. They come back unchanged, while the jitters are rounded and need a
    // tolerance.
    written.emitters[0] = {location + vec3{0.5f, -0.25f, 1.0f}, {3.0f, -1.5f, 0.5f}, 0.07f, 2.6f};
    // Each value is chosen beyond its field. A signed byte ends at 127 and -128, so offsets stop
    // at 127 / 64 = 1.984 and -2, and velocities at 63.5 and -64.
    written.emitters[1] = {location + vec3{5.0f, -3.0f, 2.0f}, {80.0f, -90.0f, NaN}, -0.5f, 1e9f};
    uint8_t record[BoarderRecord::SprayBytes];
    BoarderRecord::WriteSpray(record, written, location);
    EXPECT_EQ(record[0], BoarderRecord::SprayTag);
    Spray read;
    ASSERT_TRUE(BoarderRecord::ReadSpray(record, location + vec3{1, 0, 0}, &read));
    EXPECT_EQ(read.rate, 1234);
    const EmitterState& e = read.emitters[0];
    EXPECT_FLOAT_EQ(e.position.x, location.x + 1.5f) << "relative to the location given to the reader";
    EXPECT_FLOAT_EQ(e.position.y, location.y - 0.25f);
    EXPECT_FLOAT_EQ(e.velocity.x, 3.0f);
    EXPECT_FLOAT_EQ(e.velocity.y, -1.5f);
    EXPECT_NEAR(e.positionJitter, 0.07f, 0.02f);
    // The velocity jitter is stored on a logarithmic scale: 50 * ln(3.6) is about 64, and exp(64 /
    // 50) - 1 gives 2.597.
    EXPECT_NEAR(e.velocityJitter, 2.6f, 0.05f);
    const EmitterState& far = read.emitters[1];
    EXPECT_FLOAT_EQ(far.position.x - location.x - 1.0f, 127.0f / 64.0f);
    EXPECT_FLOAT_EQ(far.position.y - location.y, -2.0f);
    EXPECT_FLOAT_EQ(far.velocity.x, 63.5f);
    EXPECT_FLOAT_EQ(far.velocity.y, -64.0f);
    EXPECT_FLOAT_EQ(far.velocity.z, -64.0f) << "not a number: the low end";
    EXPECT_FLOAT_EQ(far.positionJitter, 0.0f);
    // The largest byte stands for about 163, which is what the jitter of 1e9 is cut down to.
    EXPECT_FLOAT_EQ(far.velocityJitter, expf(255.0f / 50.0f) - 1.0f);
}

TEST(BoarderRecord, ASprayRecordWithoutItsTagIsNotRead) {
    uint8_t record[BoarderRecord::SprayBytes] = {2};
    // A recognisable rate, so the last check can tell that a refused record leaves the caller's
    // data untouched.
    Spray read = {77, {}};
    EXPECT_FALSE(BoarderRecord::ReadSpray(record, ZeroVector, &read));
    EXPECT_EQ(read.rate, 77);
}

TEST(BoarderRecord, TheSprayRateIsPerSecondWithinItsFieldAndZeroWithoutTime) {
    // 30 in 50 ms make 600 in a second.
    EXPECT_EQ(BoarderRecord::SprayRate(30, 50), 600);
    EXPECT_EQ(BoarderRecord::SprayRate(30, 0), 0);
    EXPECT_EQ(BoarderRecord::SprayRate(30, -5), 0);
    // Scaled to a second this passes through 5,000,000 * 1000, more than a 32-bit integer holds,
    // before it is cut to the 16-bit field.
    EXPECT_EQ(BoarderRecord::SprayRate(5000000, 50), 65535);
    uint8_t record[BoarderRecord::SprayBytes];
    // A negative rate is stored as 0; wrapped into 16 bits, -3 would read back as 65533.
    BoarderRecord::WriteSpray(record, {-3, {}}, ZeroVector);
    Spray read;
    ASSERT_TRUE(BoarderRecord::ReadSpray(record, ZeroVector, &read));
    EXPECT_EQ(read.rate, 0);
}

}  // namespace
