// The board placed on the terrain: a foot reaches the snow within its leg (grounded), hangs at
// full stretch keeping the surface type when the snow lies just beyond, touches nothing farther
// away, rests at the sink depth in powder (or on it when the board planes), starts above the hip
// plane when the hip is in the snow already; the board's pose keeps to its ranges; the feet's
// normals and contact points follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "terrain/Terrain.h"
#include "world/BoarderTestSupport.h"

namespace {

using BoarderTest::GroundHeight;

class BoardPlacement : public BoarderTest::Ground {
protected:
    // The boarder upright facing +x with its hip plane (through its centre of mass) above the
    // ground by height, both legs leg long, the board boardDepth below the hip plane (where the
    // feet are to end, so that the placement needs one pass and the plane stays).
    Snowboarder* Upright(float height, float leg, float boardDepth, float submersion = 0.0f) {
        Snowboarder* boarder = NewBoarder();
        PlaceAt(*boarder, ZeroVector);
        boarder->pose[4] = boardDepth;
        boarder->pose[BoarderPose::LegLength0] = boarder->pose[BoarderPose::LegLength0 + 1] = leg;
        for (int i = 0; i < BoarderPose::FigureCount; ++i) boarder->GetFigure()->SetPose(i, boarder->pose[i]);
        vec3 offset;
        boarder->GetFigure()->GetOffset(offset);
        boarder->SetLocation({0, GroundHeight + height - offset.y, 0});
        boarder->submersion = submersion;
        boarder->SetFeetOnBoard();
        return boarder;
    }
    // Where the hip plane ended up: through the figure's centre of mass in its final pose.
    static float HipPlane(const Snowboarder& boarder) {
        vec3 offset;
        boarder.GetFigure()->GetOffset(offset);
        return boarder.GetLocation().y + offset.y;
    }
    static void ExpectPoseInRange(const Snowboarder& boarder) {
        for (int i = 1; i <= 5; ++i) {
            EXPECT_GE(boarder.pose[i], BoarderPose::Ranges[i].min) << i;
            EXPECT_LE(boarder.pose[i], BoarderPose::Ranges[i].max) << i;
        }
    }
};

TEST_F(BoardPlacement, AFootReachesTheSnowWithinItsLegHangsJustBeyondAndTouchesNothingFarther) {
    const struct {
        float below;  // the ground under the hip plane
        bool grounded;
        int type;
        float footBelowHip;
    } cases[] = {
        {0.5f, true, BoarderTest::Hardpack, 0.5f},
        {0.98f, false, BoarderTest::Hardpack, 0.9f},  // the last probe reaches it: its type is kept
        {2.0f, false, -1, 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        Snowboarder* boarder = Upright(c.below, 0.9f, c.footBelowHip);
        boarder->PlaceBoard();
        const float hip = HipPlane(*boarder);
        for (const BoarderFoot& foot : boarder->feet) {
            EXPECT_EQ(foot.grounded, c.grounded);
            EXPECT_EQ(foot.surfaceType, c.type);
            EXPECT_NEAR(hip - foot.point.y, c.footBelowHip, 0.005f);
        }
        ExpectPoseInRange(*boarder);
        Model::Clear();
    }
}

TEST_F(BoardPlacement, InPowderTheBoardSinksUnlessItPlanes) {
    LaySurface(BoarderTest::Powder);
    const struct {
        float submersion;
        float belowSurface;
    } cases[] = {{0.0f, 0.4f}, {0.5f, 0.2f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.submersion);
        Snowboarder* boarder = Upright(0.5f, 0.95f, 0.5f + c.belowSurface, c.submersion);
        boarder->PlaceBoard();
        for (const BoarderFoot& foot : boarder->feet) {
            EXPECT_TRUE(foot.grounded);
            EXPECT_EQ(foot.surfaceType, BoarderTest::Powder);
            EXPECT_NEAR(GroundHeight - foot.point.y, c.belowSurface, 0.005f);
        }
        Model::Clear();
    }
}

TEST_F(BoardPlacement, AHipAlreadyInTheSnowPutsTheFootAboveItsPlane) {
    Snowboarder* boarder = Upright(-0.1f, 0.9f, 0.4f);
    boarder->PlaceBoard();
    const float hip = HipPlane(*boarder);
    for (const BoarderFoot& foot : boarder->feet) {
        EXPECT_TRUE(foot.grounded);
        EXPECT_NEAR(foot.point.y - hip, 0.2f, 0.01f) << "one probe step back from the hip";
    }
    ExpectPoseInRange(*boarder);
}

TEST_F(BoardPlacement, TheBoardsCentreKeepsToItsRangesWhateverTheFeetReach) {
    for (const float roll : {0.0f, 1.2f, -1.2f}) {
        SCOPED_TRACE(roll);
        Snowboarder* boarder = Upright(0.94f, 0.95f, 0.675f);
        boarder->matrix.R = matrix33::FromTwoColumns(XAxis, vec3{0, cosf(roll), sinf(roll)});
        boarder->PlaceBoard();
        ExpectPoseInRange(*boarder);
        Model::Clear();
    }
}

TEST_F(BoardPlacement, TouchingFeetTakeTheGroundsNormalTypeAndContactPointAndTheBoardsUp) {
    BuildGround([](float x, float) { return GroundHeight + 0.25f * std::clamp(x, -1000.0f, 1000.0f); });
    Snowboarder* boarder = Upright(0.5f, 0.95f, 0.5f);
    const vec3 staleNormal = boarder->feet[0].groundNormal;
    boarder->PlaceBoard();
    vec3 slope;
    Terrain::GetNormal(slope, boarder->feet[0].point);
    for (const BoarderFoot& foot : boarder->feet) {
        ASSERT_NE(foot.surfaceType, -1);
        EXPECT_NEAR(foot.groundNormal.x, slope.x, 1e-4f);
        EXPECT_EQ(foot.contactPoint.x, foot.point.x);
        EXPECT_EQ(foot.contactPoint.y, foot.point.y);
        EXPECT_NEAR(vec3::Dot(foot.boardNormal, boarder->feet[0].point - boarder->feet[1].point), 0.0f, 1e-4f)
            << "square to the board";
    }
    EXPECT_FLOAT_EQ(boarder->feet[0].alignment, (vec3::Dot(staleNormal, boarder->feet[0].boardNormal) + 1) * 0.5f)
        << "from the normal of the placement before";
}

}  // namespace
