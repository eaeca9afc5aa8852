// The level of detail in the game loop's frame over Brenvale: every viewport updates the mesh
// around its camera before its passes, and the statistics read "active nodes" and "nudge".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/FrameStatistics.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "support/MountainView.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshUpdate.h"
#include "tools/lib/RunsFile.h"

namespace {

using TestWindow::MountainView;

class FrameLevelOfDetail : public MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
    void TearDown() override {
        Config::SetFloat("TerrainMeshSlider", 6);
        MountainView::TearDown();
    }

    // A point on Brenvale's easiest run, from its runs file.
    static vec3 OnTheFirstRun() {
        std::vector<RunsFile::Run> runs;
        std::string reason;
        EXPECT_TRUE(RunsFile::Read(ProgramPath() + "/data/Brenvale/Brenvale.runs", &runs, &reason)) << reason;
        const RunsFile::Run* valley = RunsFile::Find(runs, "Valley Trail");
        if (valley == nullptr) return ZeroVector;
        const RunsFile::Point& p = valley->centre[valley->centre.size() / 2];
        return {static_cast<float>(p.x) + 0.5f, 40.0f, static_cast<float>(p.z) - 0.5f};
    }
};

TEST_F(FrameLevelOfDetail, EachViewportUpdatesTheMeshAroundItsCameraAndTheStatisticsShowIt) {
    const int fileNodes = TerrainMesh::GetSquareCount();
    const vec3 at = OnTheFirstRun();
    PlaceCamera(at, XAxis);
    DrawFrame();
    const GameLoop::RenderCounters counters = GameLoop::ReadRenderCounters();
    EXPECT_GT(counters.activeNodes, 100);
    EXPECT_EQ(counters.activeNodes, TerrainMesh::GetActiveNodeCount());
    EXPECT_GT(counters.totalNodes, fileNodes) << "nodes made around the camera";
    EXPECT_EQ(counters.nudge, 1.0f);
    EXPECT_EQ(TerrainMesh::GetViewerX(), static_cast<int>(nearbyintf(at.x)));
    EXPECT_EQ(TerrainMesh::GetViewerZ(), static_cast<int>(nearbyintf(at.z)));
    EXPECT_EQ(TerrainMesh::GetUpdateViewCounter(), GameLoop::GetViewCounter());

    // Two players: two updates a frame, the last one the second viewport's.
    SetPlayerCount(2);
    Config::SetFloat("TerrainMeshSlider", 10);
    const int builds = TerrainMesh::GetThresholdBuildCount();
    const int before = GameLoop::GetViewCounter();
    DrawFrame();
    EXPECT_EQ(GameLoop::GetViewCounter(), before + 2);
    EXPECT_EQ(TerrainMesh::GetUpdateViewCounter(), before + 2);
    EXPECT_EQ(TerrainMesh::GetThresholdBuildCount(), builds + 1) << "once for the slider's change";
    EXPECT_FLOAT_EQ(GameLoop::ReadRenderCounters().nudge, 1.4f);
}

}  // namespace
