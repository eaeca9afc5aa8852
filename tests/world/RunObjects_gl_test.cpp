// Brenvale's boarders, starts, finish lines and lift in the running game: the boarder's shadow
// darkens the ground under it with the sun high and low and nowhere without player 0's boarder,
// each boarder's silhouette is painted in its own pose, the render-state cache knows the blending
// the pass leaves on; pictures of a start, a finish banner and a ride up the lift go to the test
// output.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/RenderState.h"
#include "core/View.h"
#include "game/Game.h"
#include "game/UI.h"
#include "support/MountainView.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainMeshRender.h"
#include "terrain/Weather.h"
#include "world/BoarderShadow.h"
#include "world/Lift.h"
#include "world/LiftRide.h"
#include "world/Model.h"
#include "world/RunEndTrigger.h"
#include "world/Snowboarder.h"
#include "world/StartLocation.h"

namespace {

class BrenvaleRunObjects : public TestWindow::MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
    void SetUp() override {
        MountainView::SetUp();
        boarder = Snowboarder::GetPlayerBoarder(0);
        ASSERT_NE(boarder, nullptr) << "the first start made player 0's boarder";
        boarder->Suspend(false);  // it poses for the pictures
    }
    void TearDown() override {
        Config::SetBool("BoarderShadow", true);
        SetSunElevation(81);
        MountainView::TearDown();
    }

    // Brenvale's own setting holds while it is loaded.
    static void SetSunElevation(float degrees) {
        ASSERT_TRUE(Lua::DoString(("Brenvale.SunPhi = " + std::to_string(degrees)).c_str()));
        Weather::RecalcSunDirection();
    }
    // The camera at the boarder's offset looking at it.
    static void LookAt(const vec3& target, const vec3& offset) { Look(target + offset, -offset); }
    // The camera at position looking along direction, its up square to it.
    static void Look(const vec3& position, vec3 direction) {
        vec3::Normalize(direction);
        vec3 up = vec3::Cross(vec3::Cross(direction, YAxis), direction);
        vec3::Normalize(up);
        PlaceCamera(position, direction, up);
    }
    // The channels' sums of the last scene's pixels about the middle, where the boarder stands.
    static std::vector<int> Brightness() {
        std::vector<int> sums;
        for (int y = 160; y < 400; ++y)
            for (int x = 180; x < 460; ++x) {
                const TestWindow::Rgba p = ScenePixel(x, y);
                sums.push_back(p.r + p.g + p.b);
            }
        return sums;
    }
    // Pixels darker with the shadow than without it, and brighter ones.
    static void ShadowDifference(long* darker, long* brighter) {
        Config::SetBool("BoarderShadow", false);
        DrawFrame();
        const std::vector<int> without = Brightness();
        Config::SetBool("BoarderShadow", true);
        DrawFrame();
        const std::vector<int> with = Brightness();
        *darker = *brighter = 0;
        for (size_t i = 0; i < with.size(); ++i) {
            *darker += with[i] < without[i] - 30;
            *brighter += with[i] > without[i] + 30;
        }
    }
    // The shadow texture as the pass left it bound: alpha per texel.
    static std::vector<uint8_t> ShadowAlpha() {
        std::vector<uint8_t> rgba(BoarderShadow::TextureSize * BoarderShadow::TextureSize * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> alpha;
        for (size_t i = 3; i < rgba.size(); i += 4) alpha.push_back(rgba[i]);
        return alpha;
    }
    static void ShadowPass() {
        View view{};
        BoarderShadow::Render(view);
    }

    Snowboarder* boarder = nullptr;
};

TEST_F(BrenvaleRunObjects, TheShadowDarkensTheGroundUnderTheBoarderWithTheSunHighAndLow) {
    LookAt(boarder->GetLocation(), {-2.5f, 2.2f, 1.5f});
    for (float phi : {81.0f, 25.0f}) {
        SetSunElevation(phi);
        long darker = 0, brighter = 0;
        ShadowDifference(&darker, &brighter);
        EXPECT_GT(darker, 300) << "sun at " << phi;
        EXPECT_LT(brighter, darker / 10) << "sun at " << phi << ": only falling snow differs";
        if (phi > 80) SaveScene("boarder_shadow_high_sun.png");
        else SaveScene("boarder_shadow_low_sun.png");
    }
}

TEST_F(BrenvaleRunObjects, WithoutPlayerZerosBoarderNoPlayerHasAShadow) {
    SetPlayerCount(2);
    const int before = TerrainMesh::GetTriangleCount();
    ShadowPass();
    EXPECT_GT(TerrainMesh::GetTriangleCount(), before) << "player 0's shadow";
    Snowboarder::ClearPlayerTable();
    const int after = TerrainMesh::GetTriangleCount();
    ShadowPass();
    EXPECT_EQ(TerrainMesh::GetTriangleCount(), after);
}

TEST_F(BrenvaleRunObjects, EachBoardersSilhouetteIsPaintedInItsOwnPoseAndTheCacheKnowsTheBlending) {
    const vec3 at = boarder->GetLocation();
    std::vector<uint8_t> alone[2];
    for (int pose = 0; pose < 2; ++pose) {
        boarder->pose[0] = pose == 0 ? 0.0f : 1.4f;  // the board flat, then on its edge
        boarder->pose[6] = pose == 0 ? 0.0f : 1.8f;  // the upper body turned
        ShadowPass();
        alone[pose] = ShadowAlpha();
    }
    ASSERT_NE(alone[0], alone[1]) << "the poses cast different silhouettes";

    SetPlayerCount(2);
    SetCurrentPlayer(1);
    Snowboarder* second = Snowboarder::Make(1);
    second->visual = boarder->visual;
    Model::AddDynamicObject(second);
    SetCurrentPlayer(0);
    second->Place(at + vec3{6, 0, 0}, boarder->matrix.R.X, ZeroVector);
    second->matrix.R = boarder->matrix.R;
    std::copy(std::begin(boarder->pose), std::end(boarder->pose), second->pose);
    second->pose[0] = 0.0f;
    second->pose[6] = 0.0f;
    Render::DisableAdditiveBlend();
    Render::ApplyState();
    ShadowPass();  // boarder 0 in the second pose, then boarder 1 in the first
    EXPECT_EQ(ShadowAlpha(), alone[0]) << "the last silhouette in its own boarder's pose";
    Render::DisableAdditiveBlend();
    Render::ApplyState();
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the cache knew the pass left blending on";
}

TEST_F(BrenvaleRunObjects, PicturesOfAStartAFinishAndARideUpTheLift) {
    Config::SetBool("BoarderShadow", true);
    const RunStarter* start = Game::GetRunStarter(0);
    ASSERT_NE(start, nullptr);
    LookAt(start->GetLocation(), start->matrix.R.X * -6.0f + vec3{0, 2.5f, 0} + start->matrix.R.Z * 2.0f);
    DrawFrame();
    SaveScene("run_start.png");

    // The banner over the first run's finish row, seen from up the run.
    const RunEndTrigger* banner = nullptr;
    for (int i = 0; i < Game::GetEndTriggerCount(); ++i) {
        const RunEndTrigger* t = Game::GetEndTrigger(i);
        if (Game::GetEndTriggerRunIndex(i) == 0 && t->visual != nullptr) banner = t;
    }
    ASSERT_NE(banner, nullptr);
    const vec3 finish = banner->GetLocation();
    LookAt(finish + vec3{0, 2.5f, 0}, banner->matrix.R.X * -22.0f + vec3{0, 3.0f, 0});
    DrawFrame();
    SaveScene("run_finish.png");
    float x, y;
    long blue = 0;
    EXPECT_TRUE(FindColoured({0x1f, 0x4f, 0xa8, 0xff}, 40, &x, &y, &blue)) << "the banner's blue";
    EXPECT_GT(blue, 200);

    // Up the lift: the base with its tower, then the view from the chair halfway.
    const LiftTable::Entry& lift = LiftTable::Get(0);
    ASSERT_NE(lift.base, nullptr);
    ASSERT_NE(lift.top, nullptr);
    ASSERT_GT(lift.cableLength, 500.0f);
    const vec3 base = lift.base->GetLocation();
    vec3 upHill = lift.top->GetLocation() - base;
    upHill.y = 0;
    vec3::Normalize(upHill);
    const vec3 across = vec3::Cross(upHill, YAxis);
    LookAt(base + vec3{0, 4, 0}, upHill * -24.0f + across * 14.0f + vec3{0, 9.0f, 0});
    DrawFrame();
    SaveScene("lift_base.png");

    LiftRider* rider = LiftRide::GetRider();
    ASSERT_NE(rider, nullptr);
    LiftRide::SetNextLift(0);
    UI::SetModeForPlayer(UI::ModeRideLift, 0, 0);
    InputSample sample{};
    sample.step = 100;
    sample.stepSeconds = 0.1f;
    sample.state.lean = 1.0f;
    for (int tick = 0; tick < 200 && rider->distance < lift.cableLength * 0.5f; ++tick) rider->Update(sample);
    Look(rider->GetLocation(), rider->matrix.R.X - vec3{0, 0.25f, 0});
    DrawFrame();
    SaveScene("lift_ride.png");
    UI::SetModeForPlayer(UI::ModeIdle, 0, 0);
}

}  // namespace
