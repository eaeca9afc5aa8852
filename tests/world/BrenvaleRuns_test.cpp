// Brenvale's runs ridden by the harness's autopilot from their starts to their finish rows, both
// placed from the runs file as the generator places them: every run is finished within its par and
// without a crash, and a boarder left to itself rides the guided course where a
// new player starts to its finish in under 30 s. Its chair lift, placed the same way, carries a boarder from
// its base to its top, from where it rides off down the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Utility.h"
#include "game/UI.h"
#include "support/RunObjectLoaders.h"
#include "support/TestEnvironment.h"
#include "tools/lib/Autopilot.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/RunObjects.h"
#include "tools/lib/RunsFile.h"
#include "world/FinishLine.h"
#include "world/Lift.h"
#include "world/LiftRide.h"
#include "world/Model.h"
#include "world/Snowboarder.h"

namespace {

// The speed the autopilot holds: slower on the steep face.
float PilotSpeed(RunsFile::Difficulty difficulty) { return difficulty == RunsFile::Difficulty::Advanced ? 9.0f : 12.0f; }

class BrenvaleRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RideHarness::LoadMountain(TestEnvironment::BuildDir() + "/data");
        runs = RideHarness::ReadRuns(TestEnvironment::BuildDir() + "/data");
        objects = RunObjects::Place(runs);
    }
    static void TearDownTestSuite() { RideHarness::UnloadMountain(); }
    void TearDown() override { RideHarness::ClearRiders(); }

    // Whether the boarder is within reach of a finish line of run number.
    static bool AtFinish(const Snowboarder& boarder, uint32_t number) {
        return std::any_of(objects.lines.begin(), objects.lines.end(), [&](const RunObjects::Line& line) {
            return line.runNumber == number && vec3::Magnitude(boarder.GetLocation() - line.location) < FinishLine::Reach;
        });
    }

    static std::vector<RunsFile::Run> runs;
    static RunObjects::Objects objects;
};
std::vector<RunsFile::Run> BrenvaleRuns::runs;
RunObjects::Objects BrenvaleRuns::objects;

TEST_F(BrenvaleRuns, TheAutopilotRidesTheRunsFromTheirStartsToTheirFinishRowsWithinPar) {
    for (size_t r = 0; r < runs.size(); ++r) {
        const RunsFile::Run& run = runs[r];
        const RunObjects::Start& start = objects.starts[r];
        RideHarness::ClearRiders();
        Snowboarder* boarder = RideHarness::AddBoarder(0, start.location.x, start.location.z, start.heading, 2.0f);
        Autopilot::Pilot pilot(run, PilotSpeed(run.difficulty));
        InputSample sample{};
        sample.step = 16;
        sample.stepSeconds = 0.016f;
        const int limit = static_cast<int>(start.par) * 1000;
        bool finished = false;
        while (sample.time < limit && !finished && !boarder->crashed) {
            sample.time += sample.step;
            sample.state = pilot.Steer(*boarder);
            RideHarness::UpdateWorld(sample);
            finished = AtFinish(*boarder, start.runNumber);
        }
        printf("%s: %s after %.1f s of a par of %u s\n", run.name.c_str(), finished ? "finished" : "not finished",
               sample.time / 1000.0f, start.par);
        EXPECT_TRUE(finished) << run.name << ": " << RideHarness::Describe(*boarder, sample.time);
        EXPECT_FALSE(boarder->crashed) << run.name;
        EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << run.name;
    }
}

TEST_F(BrenvaleRuns, LeftToItselfABoarderRidesTheGuidedCourseFromItsStartToItsFinishRowInUnderThirtySeconds) {
    // Run index 0, where a new player starts.
    const RunObjects::Start& start = objects.starts[0];
    Snowboarder* boarder = RideHarness::AddBoarder(0, start.location.x, start.location.z, start.heading, 2.0f);
    InputSample sample{};
    sample.step = 16;
    sample.stepSeconds = 0.016f;
    bool finished = false;
    while (sample.time < 30000 && !finished && !boarder->crashed) {
        sample.time += sample.step;
        RideHarness::UpdateWorld(sample);
        finished = AtFinish(*boarder, start.runNumber);
    }
    printf("%s with no input: %s after %.1f s\n", start.name.c_str(), finished ? "finished" : "not finished",
           sample.time / 1000.0f);
    EXPECT_TRUE(finished) << RideHarness::Describe(*boarder, sample.time);
    EXPECT_FALSE(boarder->crashed);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying);
}

TEST_F(BrenvaleRuns, TheLiftCarriesABoarderFromItsBaseToItsTopWhereItRidesOffDownTheRun) {
    RunObjects::Objects lift;
    lift.lift = objects.lift;
    Utility::FilePtr file(tmpfile());
    ASSERT_TRUE(Model::WriteObjectCount(file.get(), RunObjects::RecordCount(lift)) && RunObjects::Write(file.get(), lift, {}));
    rewind(file.get());
    Model::Open();
    RunObjectLoaders::AddObjectLoaders();
    UI::ClearModeHandlers();
    LiftRide::Register();
    LiftTable::Reset();
    Model::Load(file.get(), "lift.qvt");
    LiftTable::BuildChains();
    UI::MountainLoaded();

    const RunObjects::Station& base = objects.lift.base;
    Snowboarder* boarder = RideHarness::AddBoarder(0, base.location.x + 5.0f, base.location.z, 0.0f);
    InputSample sample{};
    sample.step = 16;
    sample.stepSeconds = 0.016f;
    sample.state.lean = 1.0f;  // the chair at its fastest
    do {
        sample.time += sample.step;
        RideHarness::UpdateWorld(sample);
    } while (UI::GetModeForPlayer(0) != UI::ModeRideLift && sample.time < 1000);
    ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModeRideLift);
    while (UI::GetModeForPlayer(0) == UI::ModeRideLift && sample.time < 120000) {
        sample.time += sample.step;
        RideHarness::UpdateWorld(sample);
    }
    ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << "at the top after " << sample.time / 1000.0f << " s";
    printf("up the lift in %.1f s\n", sample.time / 1000.0f);
    boarder->Suspend(true);  // as playing on releases it
    const vec3 top = objects.lift.top.location;
    sample.state = InputState{};
    for (const int end = sample.time + 4000; sample.time < end;) {
        sample.time += sample.step;
        RideHarness::UpdateWorld(sample);
    }
    EXPECT_FALSE(boarder->crashed) << RideHarness::Describe(*boarder, sample.time);
    EXPECT_LT(boarder->GetLocation().y, top.y - 3.0f) << "down the run";
    UI::MountainCleared();
    LiftTable::Clear();
    UI::ClearModeHandlers();
}

}  // namespace
