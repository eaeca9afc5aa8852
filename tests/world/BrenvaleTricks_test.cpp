// Boarders with their controllers ridden by the harness over Brenvale: released on the easiest
// run it rides down no faster than the height it lost allows and comes to rest on the run-out,
// standing; steering turns the travel toward its side; a jump leaves the snow and lands; the
// park's kickers on the West Shoulder give one to three seconds of air and its bonus at the
// speeds riders bring to them, and a grab, a spin and a flip off one are paid; a ride with
// jumps, flips and a grab is the same beside a second boarder on the same figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "game/UI.h"
#include "support/TestEnvironment.h"
#include "terrain/Terrain.h"
#include "tools/lib/Autopilot.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"
#include "world/Model.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace {

constexpr float Degrees = 57.29578f;
constexpr float Gravity = 9.8f;

// Where a run's centre line is at a distance along it, and its heading there (degrees, 0 along
// +x turning toward -z).
struct OnLine {
    float x, z, heading;
};
OnLine At(const RunsFile::Run& run, float along) {
    const std::vector<RunProfile::Sample> samples = RunProfile::SampleLine(run, [](float, float) { return 0.0f; }, 1.0f);
    size_t i = 0;
    while (i + 2 < samples.size() && samples[i + 1].along < along) ++i;
    const RunProfile::Sample &a = samples[i], &b = samples[i + 1];
    return {a.x, a.z, atan2f(-(b.z - a.z), b.x - a.x) * Degrees};
}

float Speed(const Snowboarder& boarder) { return vec3::Magnitude(boarder.velocity); }

float HorizontalHeading(const vec3& v) { return atan2f(-v.z, v.x); }

class BrenvaleTricks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RideHarness::LoadMountain(TestEnvironment::BuildDir() + "/data");
        runs = RideHarness::ReadRuns(TestEnvironment::BuildDir() + "/data");
    }
    static void TearDownTestSuite() { RideHarness::UnloadMountain(); }
    void TearDown() override { RideHarness::ClearRiders(); }

    Snowboarder* Start(const RunsFile::Run& run, float along, float speed, StickMan* figure = nullptr, int player = 0) {
        const OnLine p = At(run, along);
        return RideHarness::AddBoarder(player, p.x, p.z, p.heading, speed, UI::ModePlaying, figure);
    }
    static RideHarness::Script ScriptOf(const char* text) {
        RideHarness::Script script;
        std::string reason;
        EXPECT_TRUE(RideHarness::ParseScript(text, &script, &reason)) << reason;
        return script;
    }

    static std::vector<RunsFile::Run> runs;
};
std::vector<RunsFile::Run> BrenvaleTricks::runs;

TEST_F(BrenvaleTricks, ReleasedOnTheEasiestRunItRidesDownNoFasterThanItsDropAllowsAndStopsOnTheRunOutOnItsFeet) {
    const RunsFile::Run& run = *RunsFile::Find(runs, "Valley Trail");
    const RunProfile::Profile profile = RunProfile::Measure(run, [](float x, float z) { return Terrain::GetHeight(x, z); });
    Snowboarder* boarder = Start(run, profile.length - 250.0f, 2.0f);
    const float startSpeed = Speed(*boarder), startHeight = boarder->GetLocation().y;
    const RideHarness::Script neutral;
    RideHarness::Ride ride(neutral);
    float fastest = 0.0f;
    int stoppedAt = -1;
    while (ride.GetSample().time < 60000 && stoppedAt < 0) {
        const int time = ride.Tick().time;
        ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << RideHarness::Describe(*boarder, time);
        const float drop = startHeight - boarder->GetLocation().y;
        const float allowed = sqrtf(std::max(startSpeed * startSpeed + 2 * Gravity * drop, 0.0f));
        ASSERT_LE(Speed(*boarder), allowed * 1.05f + 0.05f) << RideHarness::Describe(*boarder, time);
        fastest = std::max(fastest, Speed(*boarder));
        if (time > 5000 && Speed(*boarder) < 0.3f) stoppedAt = time;
    }
    EXPECT_GT(fastest, 8.0f) << "it rode down";
    ASSERT_GE(stoppedAt, 0) << RideHarness::Describe(*boarder, ride.GetSample().time);
    // Stopped, it stays on its feet.
    while (ride.GetSample().time < stoppedAt + 5000) ride.Tick();
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << RideHarness::Describe(*boarder, ride.GetSample().time);
    EXPECT_GT(boarder->matrix.R.Y.y, 0.9f) << RideHarness::Describe(*boarder, ride.GetSample().time);
    EXPECT_LT(Speed(*boarder), 0.3f) << RideHarness::Describe(*boarder, ride.GetSample().time);
}

TEST_F(BrenvaleTricks, SteeringTurnsTheTravelTowardItsSideWithinThreeSeconds) {
    for (float steer : {1.0f, -1.0f}) {
        Model::Clear();
        Snowboarder* boarder = Start(*RunsFile::Find(runs, "Valley Trail"), 600.0f, 8.0f);
        const float before = HorizontalHeading(boarder->velocity);
        const RideHarness::Script script = ScriptOf(steer > 0 ? "0 steer=1\n" : "0 steer=-1\n");
        RideHarness::Ride ride(script);
        float turned = 0.0f;
        while (ride.GetSample().time < 3000) {
            ride.Tick();
            turned = remainderf(HorizontalHeading(boarder->velocity) - before, 2 * 3.14159265f) * Degrees;
            if (fabsf(turned) >= 30.0f) break;
        }
        // +1 toward travel × up, the screen's right: a heading turning toward -z·x... clockwise from above.
        EXPECT_LE(turned * steer, -30.0f) << steer;
        EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << steer;
    }
}

TEST_F(BrenvaleTricks, AJumpHeldAndReleasedLeavesTheSnowAndLandsWithoutACrash) {
    Snowboarder* boarder = Start(*RunsFile::Find(runs, "Valley Trail"), 600.0f, 8.0f);
    const RideHarness::Script script = ScriptOf("1000 b0=1\n1600 b0=0\n");
    RideHarness::Ride ride(script);
    int airborneTicks = 0, landedAt = -1;
    while (ride.GetSample().time < 5000) {
        const int time = ride.Tick().time;
        const bool free = boarder->feet[0].surfaceType == -1 && boarder->feet[1].surfaceType == -1;
        if (time > 1600 && free) ++airborneTicks;
        if (airborneTicks > 0 && !free && landedAt < 0) landedAt = time;
    }
    EXPECT_GT(airborneTicks, 3) << "off the snow";
    EXPECT_GT(landedAt, 0);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << "no crash";
    EXPECT_FALSE(boarder->crashed);
}

// Ridden straight at a kicker from 80 units before it, at the speeds a rider carries there.
struct KickerRide {
    size_t kicker;
    float speed;
    const char* script;
};

TEST_F(BrenvaleTricks, AParkKickerGivesOneToThreeSecondsOfAirAtTheSpeedsRidersBringAndItsBonus) {
    const KickerRide rides[] = {{0, 8, ""}, {0, 12, ""}, {0, 16, ""}, {1, 8, ""}, {1, 12, ""}, {1, 16, ""}};
    for (const KickerRide& r : rides) {
        const RunsFile::Run& park = *RunsFile::Find(runs, "West Shoulder");
        ASSERT_LT(r.kicker, park.kickers.size()) << park.name;
        RideHarness::ClearRiders();
        Snowboarder* boarder = Start(park, static_cast<float>(park.kickers[r.kicker].from) - 80.0f, r.speed);
        const RideHarness::Script neutral;
        RideHarness::Ride ride(neutral);
        int longest = 0, flight = 0;
        while (ride.GetSample().time < 14000) {
            const InputSample& sample = ride.Tick();
            const bool free = boarder->feet[0].surfaceType == -1 && boarder->feet[1].surfaceType == -1;
            flight = free ? flight + sample.step : 0;
            longest = std::max(longest, flight);
        }
        const std::string what = "kicker " + std::to_string(r.kicker) + " at " + std::to_string(static_cast<int>(r.speed));
        EXPECT_GE(longest, 1000) << what;
        EXPECT_LE(longest, 3000) << what;
        EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << what << ": landed";
        ASSERT_FALSE(RideHarness::GetBonuses().empty()) << what;
        const bool nice = longest >= 2000;
        EXPECT_EQ(RideHarness::GetBonuses()[0].text, nice ? "nice air +100" : "air +50") << what << ", " << longest << " ms";
        EXPECT_EQ(RideHarness::GetBonuses()[0].sound, nice ? "ding2.wav" : "ding1.wav") << what;
    }
}

TEST_F(BrenvaleTricks, OffAKickerAGrabASpinAndAFlipArePaidAndTheRiderLands) {
    const struct {
        KickerRide ride;
        std::vector<std::string> paid;
    } cases[] = {
        // The grabs held from the lip and let go once they connected.
        {{1, 16, "6850 b1=1 steer=0.6\n7350 b1=0 steer=0\n"}, {"toe side grab +100", "nice air +100"}},
        {{1, 16, "6850 b1=1 lean=-0.8\n7700 b1=0 lean=0\n"}, {"tail grab +100", "nice air +100"}},
        // The jump let go on the ramp steering hard: a spin and a half.
        {{1, 14, "6000 b0=1\n6650 b0=0 steer=-1\n6900 steer=0\n"}, {"nice air +100", "540 degrees +300"}},
        // The jump let go on the ramp leaning back: over once and onto the landing.
        {{1, 12, "6200 b0=1\n6800 b0=0 lean=0.8\n7200 lean=0\n"}, {"air +50", "flip x1 +200"}},
    };
    for (const auto& c : cases) {
        const RunsFile::Run& park = *RunsFile::Find(runs, "West Shoulder");
        RideHarness::ClearRiders();
        Snowboarder* boarder = Start(park, static_cast<float>(park.kickers[c.ride.kicker].from) - 80.0f, c.ride.speed);
        const RideHarness::Script script = ScriptOf(c.ride.script);
        RideHarness::Ride ride(script);
        while (ride.GetSample().time < 13000) {
            const int time = ride.Tick().time;
            ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << c.ride.script << RideHarness::Describe(*boarder, time);
        }
        std::vector<std::string> paid;
        for (const RideHarness::Bonus& bonus : RideHarness::GetBonuses()) paid.push_back(bonus.text);
        EXPECT_EQ(paid, c.paid) << c.ride.script;
    }
}

TEST_F(BrenvaleTricks, ARideWithJumpsFlipsAndAGrabIsTheSameBesideASecondBoarderOnTheSameFigure) {
    // A hop, off the kicker a jump with a toe side grab in the air, then a jump leaning into a flip.
    const RideHarness::Script script =
        ScriptOf("0 steer=0.15\n1500 steer=-0.15\n2000 b0=1\n2500 b0=0 steer=0\n6300 b0=1\n6900 b0=0\n"
                 "7000 b1=1 steer=0.6\n8300 b1=0 steer=0\n9000 b0=1\n9600 b0=0 lean=-0.8\n10000 lean=0\n");
    StickMan figure;
    auto ride = [&](bool beside) {
        Model::Clear();
        const RunsFile::Run& park = *RunsFile::Find(runs, "West Shoulder");
        Snowboarder* boarder = Start(park, static_cast<float>(park.kickers[1].from) - 80.0f, 8.0f, &figure);
        if (beside) Start(*RunsFile::Find(runs, "Valley Trail"), 900.0f, 9.0f, &figure, 1);
        RideHarness::ClearBonuses();
        std::vector<uint64_t> hashes;
        RideHarness::Ride r(script);
        while (r.GetSample().time < 11000) {
            r.Tick();
            hashes.push_back(RideHarness::StateHash(*boarder));
        }
        std::vector<std::string> paid;
        for (const RideHarness::Bonus& bonus : RideHarness::GetBonuses())
            if (bonus.player == 0) paid.push_back(bonus.text);
        return std::make_pair(hashes, paid);
    };
    const auto alone = ride(false);
    const auto together = ride(true);
    ASSERT_EQ(alone.first.size(), together.first.size());
    for (size_t i = 0; i < alone.first.size(); ++i) ASSERT_EQ(alone.first[i], together.first[i]) << "tick " << i;
    EXPECT_EQ(alone.second, together.second);
}

TEST_F(BrenvaleTricks, TheAutopilotKeepsABoarderInsideTheCorridorFromItsStartToTheRunOut) {
    for (size_t r : {size_t{0}, size_t{2}}) {
        const RunsFile::Run& run = runs[r];
        const float runOut = RunProfile::Measure(run, [](float x, float z) { return Terrain::GetHeight(x, z); }).length;
        RideHarness::ClearRiders();
        Snowboarder* boarder = Start(run, 0.0f, 2.0f);
        Autopilot::Pilot pilot(run, 12.0f);
        InputSample sample{};
        sample.step = 16;
        sample.stepSeconds = 0.016f;
        float widest = 0.0f, fastest = 0.0f;
        while (sample.time < 900000 && !(pilot.GetAlong() > runOut && Speed(*boarder) < 2.0f)) {
            sample.time += sample.step;
            sample.state = pilot.Steer(*boarder);
            RideHarness::UpdateWorld(sample);
            widest = std::max(widest, pilot.GetOffLine());
            fastest = std::max(fastest, Speed(*boarder));
            ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << run.name << ": " << RideHarness::Describe(*boarder, sample.time);
            ASSERT_LT(pilot.GetOffLine(), run.width * 0.5f) << run.name << ": " << RideHarness::Describe(*boarder, sample.time);
        }
        printf("%s: %.0f s to the run-out, %.1f units off the line at most, %.1f units/s at most\n", run.name.c_str(),
               sample.time / 1000.0f, widest, fastest);
        EXPECT_GT(pilot.GetAlong(), runOut) << run.name;
    }
}

}  // namespace
