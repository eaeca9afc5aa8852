// Brenvale's starts, finish rows and chair lift as the generator places them on the built ground
// from the runs file: a start per run down its line with its texts and par, finish rows that no
// rider on a corridor can pass by, no more end triggers than the registry holds, and a lift whose
// top lies on its run, well away from its base, and whose base a finishing rider meets only after
// the finish row.
#include "tools/lib/RunObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Utility.h"
#include "game/Game.h"
#include "game/MountainFile.h"
#include "support/TestEnvironment.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Topography.h"
#include "tools/lib/Ground.h"
#include "tools/lib/RunMeshes.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"
#include "world/FinishLine.h"
#include "world/Lift.h"

namespace {

std::string DataFile(const char* name) { return TestEnvironment::BuildDir() + "/data/Brenvale/" + name; }

class BrenvaleRunObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Utility::FilePtr file(fopen(DataFile("Brenvale.qvt").c_str(), "rb"));
        ASSERT_NE(file, nullptr);
        MountainFile::ReadHeader(file.get(), "Brenvale.qvt");
        TerrainMesh::Load(file.get(), "Brenvale.qvt");
        std::string reason;
        ASSERT_TRUE(RunsFile::Read(DataFile("Brenvale.runs"), &runs, &reason)) << reason;
        objects = RunObjects::Place(runs);
    }
    static void TearDownTestSuite() { TerrainMesh::Clear(); }

    static float HorizontalDistance(const vec3& a, const vec3& b) { return hypotf(a.x - b.x, a.z - b.z); }

    static std::vector<RunsFile::Run> runs;
    static RunObjects::Objects objects;
};
std::vector<RunsFile::Run> BrenvaleRunObjects::runs;
RunObjects::Objects BrenvaleRunObjects::objects;

TEST_F(BrenvaleRunObjects, EveryRunStartsAtItsFirstPointFacingDownItsLineWithItsTextsAndPar) {
    ASSERT_EQ(objects.starts.size(), runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        const RunObjects::Start& start = objects.starts[r];
        const RunsFile::Run& run = runs[r];
        EXPECT_EQ(start.runNumber, r + 1);
        EXPECT_EQ(start.name, run.name);
        EXPECT_FALSE(start.description.empty()) << run.name;
        EXPECT_GT(start.par, 0u) << run.name;
        EXPECT_EQ(start.par, static_cast<uint32_t>(run.par));
        EXPECT_LT(HorizontalDistance(start.location, {float(run.centre[0].x), 0, float(run.centre[0].z)}), 1.0f);
        EXPECT_NEAR(start.location.y - Ground::Height(start.location.x, start.location.z), RunMeshes::StandingHeight, 1e-3f);
        const float h = start.heading / 57.29578f;
        const vec3 along = {cosf(h), 0, -sinf(h)};
        const vec3 ahead = start.location + 40.0f * along;
        EXPECT_LT(Ground::Height(ahead.x, ahead.z), start.location.y - 3.0f) << run.name << " falls ahead of its start";
    }
}

TEST_F(BrenvaleRunObjects, NoRiderOnACorridorPassesItsRunOutFarFromAFinishLine) {
    for (size_t r = 0; r < runs.size(); ++r) {
        const RunsFile::Run& run = runs[r];
        const RunProfile::Profile profile = RunProfile::Measure(run, Ground::Height);
        std::vector<vec3> lines;
        for (const RunObjects::Line& line : objects.lines)
            if (line.runNumber == r + 1) lines.push_back(line.location);
        ASSERT_FALSE(lines.empty()) << run.name;
        const RunObjects::Line& middle = *std::find_if(objects.lines.begin(), objects.lines.end(), [&](const RunObjects::Line& l) {
            return l.runNumber == r + 1 && l.banner;
        });
        EXPECT_LT(HorizontalDistance(middle.location, {profile.lowestX, 0, profile.lowestZ}), 1.0f) << run.name;
        // A rider crossing the row anywhere between the corridor's edges, at its standing height.
        const float heading = middle.heading / 57.29578f;
        const vec3 side = {sinf(heading), 0, cosf(heading)};
        for (float offset = -0.5f * run.width; offset <= 0.5f * run.width; offset += 1.0f) {
            vec3 rider = middle.location + offset * side;
            rider.y = Ground::Height(rider.x, rider.z) + RunMeshes::StandingHeight;
            float nearest = 1e9f;
            for (const vec3& line : lines) nearest = std::min(nearest, vec3::Magnitude(rider - line));
            EXPECT_LT(nearest, FinishLine::Reach) << run.name << " at " << offset << " across";
        }
    }
    const long heliDrop = std::count_if(objects.lines.begin(), objects.lines.end(), [](const RunObjects::Line& l) { return l.runNumber == 0; });
    EXPECT_EQ(heliDrop, RunObjects::HeliDropLines);
    EXPECT_LE(objects.lines.size(), static_cast<size_t>(Game::MaxEndTriggers));
}

TEST_F(BrenvaleRunObjects, TheLiftClimbsItsRunFromBeyondTheFinishToASpotOnTheCorridorBelowTheStart) {
    const RunObjects::Lift& lift = objects.lift;
    ASSERT_GE(lift.towers.size(), 10u);
    const auto run = std::find_if(runs.begin(), runs.end(), [](const RunsFile::Run& r) { return r.name == RunObjects::LiftRun; });
    ASSERT_NE(run, runs.end());
    const uint32_t number = static_cast<uint32_t>(run - runs.begin()) + 1;
    EXPECT_GT(vec3::Magnitude(lift.top.location - lift.base.location), 2 * Lift::TriggerRadius);
    EXPECT_GT(lift.top.location.y, lift.base.location.y + 500.0f);
    for (const RunObjects::Line& line : objects.lines) {
        if (line.runNumber != number) continue;
        EXPECT_GT(vec3::Magnitude(line.location - lift.base.location), Lift::TriggerRadius + FinishLine::Reach);
    }
    // The top's spot is on the corridor, on the snow, and the way off it leads down.
    float nearest = 1e9f;
    for (const RunsFile::Point& p : run->centre) nearest = std::min(nearest, HorizontalDistance(lift.top.location, {float(p.x), 0, float(p.z)}));
    EXPECT_LT(nearest, 0.5f * run->width - 5.0f);
    const float h = lift.base.heading / 57.29578f;
    const vec3 away = lift.top.location + 20.0f * vec3{cosf(h), 0, -sinf(h)};
    EXPECT_LT(Ground::Height(away.x, away.z), lift.top.location.y - 2.0f);
    // Each tower stands on the ground, up the line from the one before.
    vec3 previous = lift.base.location;
    for (const RunObjects::Station& tower : lift.towers) {
        EXPECT_NEAR(tower.location.y, Ground::Height(tower.location.x, tower.location.z), 1e-3f);
        EXPECT_GT(tower.location.y, previous.y);
        previous = tower.location;
    }
}

}  // namespace
