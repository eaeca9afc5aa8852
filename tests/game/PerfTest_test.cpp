// The performance test's path file and flight: points read back as written, poses between them,
// files refused whole, and a flight at a steady 60 views a second timed and reported.
#include "game/PerfTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/ProgramState.h"
#include "core/Utility.h"
#include "core/View.h"
#include "game/UserCamera.h"
#include "support/TestEnvironment.h"
#include "world/Model.h"

namespace {

using PerfTestPath::Point;
using TestEnvironment::TempDir;

// A quarter turn about y at each odd point, the points 10 units apart along x.
std::vector<Point> Line(int count) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        // 1.5707964 is a quarter turn in radians. Neighbouring points differ in x, y and
        // orientation, so a pose that blends any of these wrongly shows.
        quaternion q = i % 2 == 0 ? quaternion::Identity() : quaternion::FromAxisAngle(YAxis, 1.5707964f);
        points.push_back({{10.0f * i, 100.0f + i, -5.0f}, q});
    }
    return points;
}

// The file is closed when the function returns, so all its bytes are there for the reader. A
// failed assertion leaves this function only, and the test goes on.
void WritePath(const std::string& file, const std::vector<Point>& points) {
    Utility::FilePtr out(fopen(file.c_str(), "wb"));
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(PerfTestPath::Write(out.get(), points));
}

// Built from a range because the bytes contain zeros, at which a string made from a character
// pointer would end.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class PerfTestFile : public ::testing::Test {
protected:
    // PerfTestPath::Load takes no path and looks under the data prefix, so this points it at the
    // test's own directory.
    void SetUp() override { Utility::SetDataPrefix(directory.Path().c_str()); }
    void TearDown() override { Utility::SetDataPrefix(""); }
    TempDir directory;
};

TEST_F(PerfTestFile, PointsReadBackAsWrittenAndPosesBlendBetweenThem) {
    WritePath(directory.File("PerfTestPath.dat"), Line(3));
    const std::string bytes = directory.Read("PerfTestPath.dat");
    // Four bytes of count, then 28 for each point: three floats of position and four of
    // orientation. Three points make 88 bytes.
    ASSERT_EQ(bytes.size(), 4u + 3u * 28u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4)) << "a little-endian count";
    const PerfTestPath::Path path = PerfTestPath::Load();
    ASSERT_EQ(path.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(path.points[i].position.x, Line(3)[i].position.x);
        EXPECT_EQ(path.points[i].position.y, Line(3)[i].position.y);
        EXPECT_EQ(path.points[i].orientation.y, Line(3)[i].orientation.y);
    }
    // The whole part of p picks a point and the fraction blends towards the next. At 0.25 x is a
    // quarter of the way from 0 to 10, and the turn a quarter of 90 degrees. At 2.5 the last
    // point, x 20 and y 102, is blended halfway with the first, x 0 and y 100, which gives 10 and
    // 101.
    const struct {
        float p;
        float x, y;     // position
        float degrees;  // about y
    } cases[] = {
        {0.0f, 0.0f, 100.0f, 0.0f},    {0.25f, 2.5f, 100.25f, 22.5f}, {0.5f, 5.0f, 100.5f, 45.0f},
        {1.0f, 10.0f, 101.0f, 90.0f},  {1.5f, 15.0f, 101.5f, 45.0f},
        {2.5f, 10.0f, 101.0f, 0.0f},  // past the last point it blends toward the first
    };
    for (const auto& c : cases) {
        const Point pose = PerfTestPath::GetPoint(path, c.p);
        EXPECT_NEAR(pose.position.x, c.x, 1e-4f) << c.p;
        EXPECT_NEAR(pose.position.y, c.y, 1e-4f) << c.p;
        // A quaternion about y holds the sine and cosine of half the angle in y and w, hence the
        // doubling; 57.29578 turns radians into degrees.
        EXPECT_NEAR(2.0f * atan2f(pose.orientation.y, pose.orientation.w) * 57.29578f, c.degrees, 0.01f) << c.p;
    }
}

TEST_F(PerfTestFile, PathsWithoutAFlightOrShortOfTheirCountAreRefused) {
    // A flight needs two points, so one whole point is refused though its file is complete. The
    // others are short: three points promised and two given, the last byte of the second point
    // missing, or only two of the count's four bytes there.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no points", Bytes({0, 0, 0, 0})},
        {"one point", Bytes({1, 0, 0, 0}) + std::string(28, '\0')},
        {"a count past the end", Bytes({3, 0, 0, 0}) + std::string(2 * 28, '\0')},
        {"a point cut short", Bytes({2, 0, 0, 0}) + std::string(2 * 28 - 1, '\0')},
        {"a count no file holds", Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + std::string(2 * 28, '\0')},
        {"a count cut short", Bytes({2, 0})},
    };
    for (const auto& c : cases) {
        directory.Write("PerfTestPath.dat", c.bytes);
        try {
            PerfTestPath::Load();
            // Reached only when Load didn't throw. It records the failure without leaving the
            // loop, so the remaining cases are still tried.
            ADD_FAILURE() << c.what << " loaded";
        } catch (const Error& error) {
            EXPECT_STREQ(error.Message(), "Can't load PerfTestPath.dat") << c.what;
        }
    }
    // The last case left its file behind, and the next check needs none to be there.
    remove(directory.File("PerfTestPath.dat").c_str());
    EXPECT_THROW(PerfTestPath::Load(), Error) << "a missing file";
}

// The handler over a path in a temporary data directory, with the tester among the moving objects.
class PerfTestFlight : public PerfTestFile {
protected:
    // The handler and the camera let go of the tester before Model::Clear frees the moving
    // objects, so neither is left with a pointer to it. The data prefix is put back last, by the
    // base class.
    void TearDown() override {
        PerfTest::Handler().MountainCleared();
        UserCamera::SetTarget(nullptr);
        Model::Clear();
        Config::SetBool("PerfTestExit", false);
        ResetProgramState();
        PerfTestFile::TearDown();
    }

    // Ticks and views at a steady rate from fromMs until the tester is done or the time
    // runs out; gives the time the report came at.
    static int Fly(int viewsPerSecond, int untilMs, int fromMs = 1000) {
        PerfTest::PerfTester* tester = PerfTest::GetTester();
        InputSample sample{};
        for (int view = 0;; ++view) {
            // Each time is worked out from the view's number, so the rounding to whole
            // milliseconds doesn't add up: at 60 views a second it gives 1000, 1016, 1033, 1050.
            sample.time = fromMs + view * 1000 / viewsPerSecond;
            if (sample.time > untilMs) return -1;
            tester->Update(sample);
            // Checked before the view is drawn, so the time returned is that of the update that
            // ended the flight.
            if (tester->done) return sample.time;
            View drawn{};
            // Every view gets a new counter, as in the running game, so that it counts as a view
            // of its own.
            drawn.viewCounter = GameLoop::NextViewCounter();
            PerfTest::Handler().Render(drawn);
        }
    }
};

TEST_F(PerfTestFlight, FourHundredFiftyPointsAtSixtyViewsASecondTakeAbout22SecondsAndReportSixty) {
    WritePath(directory.File("PerfTestPath.dat"), Line(450));
    Config::SetBool("PerfTestExit", true);
    // Creates the tester from the path file and makes it the camera's target, so the file must be
    // written and the exit setting made before it.
    PerfTest::Handler().MountainLoaded();
    PerfTest::PerfTester* tester = PerfTest::GetTester();
    ASSERT_NE(tester, nullptr);
    EXPECT_EQ(UserCamera::GetTarget(), tester);
    EXPECT_EQ(UserCamera::GetMode(), 0);
    EXPECT_EQ(UserCamera::GetViewMode(), 1);

    testing::internal::CaptureStdout();
    const int reported = Fly(60, 60000);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_GT(reported, 0) << "the flight never ended";
    // Fly starts its clock at 1000 ms and the tester stands still for WaitMs, so both are taken
    // off to leave the flight alone.
    const float flight = (reported - 1000 - PerfTest::WaitMs) / 1000.0f;
    // The first step after the wait puts the position at 0.1 and each view adds 0.33, up to the
    // last point, 449. That is 448.9 / 0.33, about 1360 views, or 22.7 seconds at 60 a second.
    EXPECT_NEAR(flight, (449.0f - 0.1f) / 0.33f / 60.0f, 0.1f) << "about 22.7 s after the wait";
    EXPECT_TRUE(PerfTest::IsResultShown());
    EXPECT_NEAR(PerfTest::GetResult(), 60.0f, 0.3f);
    EXPECT_EQ(printed.rfind("Average FPS: ", 0), 0u) << printed;
    EXPECT_TRUE(IsQuitRequested()) << "PerfTestExit quits";
    // The last point is at x 4490. One view moves 0.33 of a point, 3.3 units, which is how far
    // short the flight may stop.
    EXPECT_NEAR(tester->GetLocation().x, 4490.0f, 10.0f * PerfTest::PointsPerView) << "a view short of the last point";
}

TEST_F(PerfTestFlight, TheFlightWaitsTwoSecondsAtTheFirstPointAndReportsOnce) {
    WritePath(directory.File("PerfTestPath.dat"), Line(2));
    PerfTest::Handler().MountainLoaded();
    PerfTest::PerfTester* tester = PerfTest::GetTester();
    InputSample sample{};
    // The wait counts from the first update, at 1000. At 3000 exactly two seconds have passed and
    // the tester still waits; one millisecond later it moves.
    const struct {
        int time;
        float position;  // after the update
    } waits[] = {{1000, 0.0f}, {2000, 0.0f}, {3000, 0.0f}, {3001, 0.1f}};
    for (const auto& w : waits) {
        sample.time = w.time;
        tester->Update(sample);
        EXPECT_FLOAT_EQ(tester->position, w.position) << w.time;
    }
    EXPECT_FALSE(IsQuitRequested());
    // Goes on from after 3001, so the time never runs backwards. Only about three views are needed
    // from 0.1 to the last point, 1.
    EXPECT_GT(Fly(60, 10000, 3020), 0);
    EXPECT_GT(PerfTest::GetResult(), 0.0f);
    EXPECT_FALSE(IsQuitRequested()) << "without PerfTestExit the game goes on";
    const float result = PerfTest::GetResult();
    // This sample still stands at 3001, as Fly uses its own, so the update comes at 8001, well
    // after the report.
    sample.time += 5000;
    tester->Update(sample);
    EXPECT_EQ(PerfTest::GetResult(), result) << "reported once";

    PerfTest::Handler().MountainCleared();
    EXPECT_EQ(PerfTest::GetTester(), nullptr) << "the unload's store frees it: nothing of it is kept";
    View drawn{};
    drawn.viewCounter = GameLoop::NextViewCounter();
    PerfTest::Handler().Render(drawn);  // between mountains
}

TEST(PerfTestScreen, BackQuitsTheProgram) {
    ResetProgramState();
    PerfTest::Handler().MenuAction(0, UI::ActionSelect, 0);
    // Selecting must leave the program running, which shows that the quit below comes from the
    // back action.
    EXPECT_FALSE(IsQuitRequested());
    PerfTest::Handler().MenuAction(0, UI::ActionBack, 0);
    EXPECT_TRUE(IsQuitRequested());
    ResetProgramState();
}

}  // namespace
