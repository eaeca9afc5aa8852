// The snow particles in the game loop's GL context: the image they need and the quad size it
// gives, one second of flight under gravity and drag, the fade over the last half second and the
// expiry, a clock that stands still at time scales 0 and −3, one move per frame however many
// viewports draw, counts from floats (not a number gives none) and the pool's limit, particles
// that keep while "Particles" is off, and the render-state cache told about the blending; a burst of
// spray from a boarder on Brenvale goes to the test output (spray_burst.ppm).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/RenderState.h"
#include "core/View.h"
#include "support/MountainView.h"
#include "support/TestEnvironment.h"
#include "support/TestWindow.h"
#include "terrain/Terrain.h"
#include "tools/lib/RideHarness.h"
#include "world/Model.h"
#include "world/BoarderTestSupport.h"
#include "world/Particle.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace {

using TestWindow::MountainView;

InputSample Step(int ms) {
    InputSample sample{};
    sample.step = ms;
    sample.stepSeconds = static_cast<float>(ms) * 0.001f;
    return sample;
}

EmitterState At(const vec3& position, const vec3& velocity = ZeroVector) { return {position, velocity, 0.0f, 0.0f}; }

class Particles : public MountainView {
protected:
    void SetUp() override {
        MountainView::SetUp();
        Config::SetInt("Particles", 1);
        GameLoop::SetTimeScale(1.0f);
        DrawFrame();  // the frame's viewport and projection for the views drawn here
        View::SetCamera(view, XAxis, YAxis, ZeroVector);
        View::SetFrustum(view, 90.0f, 640, 480, 640, 480);
        ExpireAll();
    }
    void TearDown() override {
        ExpireAll();
        GameLoop::SetTimeScale(1.0f);
        MountainView::TearDown();
    }

    void ExpireAll() {
        Config::SetInt("Particles", 1);
        Particle::Update(Step(Particle::Life + 1));
        Particle::Render(view);
        ASSERT_EQ(Particle::GetLiveCount(), 0);
    }
    Particle::LiveParticle Live(int index) {
        Particle::LiveParticle p{};
        EXPECT_TRUE(Particle::GetLive(index, &p)) << index;
        return p;
    }
    // The brightness of the screen's middle after drawing the particles alone on black, seen
    // through a perspective of 90 degrees across as the frame makes it (camera x to the left).
    int MiddleBrightness() {
        const float n = 0.3f, f = 100.0f;
        const GLfloat projection[16] = {-1, 0, 0, 0, 0, 640.0f / 480.0f, 0, 0, 0, 0, (n + f) / (f - n), 1,
                                        0, 0, -2 * n * f / (f - n), 0};
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Particle::Render(view);
        const TestWindow::Rgba p = TestWindow::PixelFromTop(320, 240);
        return p.r + p.g + p.b;
    }

    View view;
};

TEST_F(Particles, OpeningWithoutTheImageStopsNamingItAndTheImageSizesTheQuads) {
    Particle::Close();
    {
        TestEnvironment::TempDir empty;
        TestEnvironment::ScopedChdir inside(empty.Path());
        try {
            Particle::Open();
            ADD_FAILURE() << "opened without snow-particle.psd";
        } catch (const Error& error) {
            EXPECT_STREQ(error.Message(), "Particle::Open() - can't load snow-particle.psd");
        }
    }
    Particle::Open();
    EXPECT_FLOAT_EQ(Particle::GetQuadWidth(), Particle::QuadSize) << "the image has no resolution";
    EXPECT_FLOAT_EQ(Particle::GetQuadHeight(), Particle::QuadSize);
    EXPECT_EQ(Particle::GetLiveCount(), 0);
}

TEST_F(Particles, ASecondsStepLeavesAParticleFromRestFallingAt196AndThatMuchLower) {
    Particle::EmitPoint(At({2, 0, 0}), At({2, 0, 0}), 1, 16);
    ASSERT_EQ(Particle::GetLiveCount(), 1);
    EXPECT_EQ(Live(0).life, 1000);
    Particle::Update(Step(1000));
    Particle::Render(view);
    const Particle::LiveParticle p = Live(0);
    EXPECT_EQ(p.life, 0) << "drawn a last time, not yet expired";
    EXPECT_NEAR(p.velocity.y, -1.96f, 1e-5f);
    EXPECT_NEAR(p.position.y, -1.96f, 1e-5f);
    EXPECT_EQ(p.velocity.x, 0.0f);
    Particle::Update(Step(1));
    Particle::Render(view);
    EXPECT_EQ(Particle::GetLiveCount(), 0) << "below 0: gone";
}

TEST_F(Particles, AParticleShowsWhollyForHalfItsLifeAndFadesOverTheRest) {
    int brightness[4];
    const int ages[4] = {100, 400, 600, 900};
    for (int i = 0; i < 4; ++i) {
        ExpireAll();
        // Thrown up so that after the one step of its age it is back in the middle at rest.
        Particle::EmitPoint(At({2, 0, 0}, {0, 9.8f * ages[i] * 0.001f, 0}), At({2, 0, 0}, {0, 9.8f * ages[i] * 0.001f, 0}), 1, 0);
        Particle::Update(Step(ages[i]));
        brightness[i] = MiddleBrightness();
        EXPECT_NEAR(Live(0).position.y, 0.0f, 1e-4f);
    }
    ASSERT_GT(brightness[0], 300) << "white snow in the middle";
    EXPECT_NEAR(brightness[1], brightness[0], 12) << "at 600 ms of life left";
    EXPECT_NEAR(brightness[2], 0.8f * brightness[0], 25) << "at 400 ms";
    EXPECT_NEAR(brightness[3], 0.2f * brightness[0], 25) << "at 100 ms";
}

TEST_F(Particles, AtTimeScalesZeroAndMinusThreeTheParticlesStandStill) {
    for (float scale : {0.0f, -3.0f}) {
        ExpireAll();
        Particle::EmitPoint(At({2, 1, 0}, {1, 0, 0}), At({2, 1, 0}, {1, 0, 0}), 1, 0);
        GameLoop::SetTimeScale(scale);
        Particle::Update(Step(100));
        Particle::Render(view);
        const Particle::LiveParticle p = Live(0);
        EXPECT_EQ(p.life, 1000) << scale;
        EXPECT_EQ(p.position.x, 2.0f) << scale;
        EXPECT_EQ(p.velocity.x, 1.0f) << scale;
        GameLoop::SetTimeScale(1.0f);
    }
}

TEST_F(Particles, TheFirstViewOfAFrameMovesTheParticlesAndTheNextOnlyDrawThem) {
    Particle::EmitPoint(At({2, 1, 0}), At({2, 1, 0}), 1, 0);
    Particle::Update(Step(60));
    Particle::Update(Step(40));
    Particle::Render(view);
    const Particle::LiveParticle first = Live(0);
    Particle::Render(view);
    const Particle::LiveParticle second = Live(0);
    EXPECT_EQ(first.life, 900);
    EXPECT_EQ(second.life, 900);
    EXPECT_EQ(second.position.y, first.position.y);
}

TEST_F(Particles, CountsComeFromFloatsWithinThePoolAndAFullPoolDropsTheRest) {
    const struct {
        float count;
        int particles;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0},
                 {-5.0f, 0},
                 {0.9f, 0},
                 {3.9f, 3},
                 {1e20f, Particle::PoolSize},
                 {std::numeric_limits<float>::infinity(), Particle::PoolSize}};
    for (const auto& c : cases) EXPECT_EQ(Particle::CountOf(c.count), c.particles) << c.count;
    Particle::EmitPoint(At({2, 0, 0}), At({2, 0, 0}), Particle::CountOf(std::numeric_limits<float>::quiet_NaN()), 16);
    EXPECT_EQ(Particle::GetLiveCount(), 0) << "not a number emits none";
    Particle::EmitEdge(At({2, 0, 0}), At({2, 0, 1}), At({3, 0, 0}), At({3, 0, 1}), Particle::PoolSize - 10, 16);
    Particle::EmitPoint(At({2, 0, 0}), At({2, 0, 0}), 30, 16);
    EXPECT_EQ(Particle::GetLiveCount(), Particle::PoolSize);
}

TEST_F(Particles, ABandOfSprayLiesBetweenItsEmittersBeforeAndAfterTheStep) {
    // a sweeps from (2, 0, 0) to (2, 0, 1), b from (2, 2, 0) to (2, 2, 1) in a step of 100 ms.
    Particle::EmitEdge(At({2, 0, 0}), At({2, 0, 1}, {0, 0, 10}), At({2, 2, 0}), At({2, 2, 1}, {0, 0, 10}), 200, 100);
    ASSERT_EQ(Particle::GetLiveCount(), 200);
    float lowest = 9, highest = -9;
    for (int i = 0; i < 200; ++i) {
        const Particle::LiveParticle p = Live(i);
        EXPECT_EQ(p.position.x, 2.0f);
        lowest = std::min(lowest, p.position.y);
        highest = std::max(highest, p.position.y);
        const float s = p.velocity.z / 10.0f;  // its time in the step
        EXPECT_NEAR(p.position.z, s + p.velocity.z * s * 0.1f, 1e-4f) << "moved on for the rest of its step";
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 1.8f);
}

TEST_F(Particles, WithParticlesOffTheyAreKeptButNeitherAgeNorMove) {
    Config::SetInt("Particles", 0);
    Particle::EmitPoint(At({2, 1, 0}), At({2, 1, 0}), 5, 0);
    EXPECT_EQ(Particle::GetLiveCount(), 5);
    Particle::Update(Step(300));
    Particle::Render(view);
    EXPECT_EQ(Live(0).life, 1000);
    Config::SetInt("Particles", 1);
    Particle::Update(Step(20));
    Particle::Render(view);
    EXPECT_EQ(Live(0).life, 980) << "the clock of the time off was dropped";
}

TEST_F(Particles, TheRenderStateCacheKnowsTheBlendingTheParticlesLeaveOff) {
    Particle::EmitPoint(At({2, 0, 0}), At({2, 0, 0}), 1, 0);
    Render::EnableAdditiveBlend();
    Render::ApplyState();
    ASSERT_TRUE(TestWindow::IsEnabled(GL_BLEND));
    Particle::Render(view);
    EXPECT_FALSE(TestWindow::IsEnabled(GL_BLEND));
    Render::ApplyState();  // the cache wants additive blending still: it must send it again
    EXPECT_TRUE(TestWindow::IsEnabled(GL_BLEND));
    EXPECT_EQ(TestWindow::GetInteger(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(TestWindow::GetInteger(GL_BLEND_DST), GL_ONE);
    EXPECT_EQ(TestWindow::GetInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
    Render::DisableAdditiveBlend();
    Render::ApplyState();
}

class SprayOnBrenvale : public MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
};

// The table's figure, carving on the first run's slope, throws up snow from its board's edge.
TEST_F(SprayOnBrenvale, ABurstOfSprayFromACarvingBoarderGoesToTheTestOutput) {
    StickMan* figure = BoarderTest::TableFigure();
    ASSERT_NE(figure, nullptr) << "Brenvale's table names the figure";
    Config::SetInt("Particles", 1);
    Snowboarder* boarder = Snowboarder::Make(0);
    boarder->visual = figure;
    Model::AddDynamicObject(boarder);
    const vec3 site = {-2700, Terrain::GetHeight(-2700, 451), 451};
    RideHarness::PutOnGround(*boarder, site.x, site.z, 9.0f);
    boarder->running = false;  // posed, not riding
    boarder->pose[0] = 0.6f;   // on its edge
    boarder->pose[14] = 0.5f;
    boarder->SetFeetOnBoard();
    const vec3 camera = site + vec3{-1.2f, 1.5f, 3.2f};
    vec3 forward = site + vec3{0, 0.9f, 0} - camera;
    vec3::Normalize(forward);
    vec3 up = YAxis - forward * forward.y;
    vec3::Normalize(up);
    View view;
    View::SetCamera(view, forward, up, camera);
    View::SetFrustum(view, 90.0f, 640, 480, 640, 480);
    // The spray leaves the board's downhill edge sideways and up, as the physics throws it.
    const vec3 across = vec3::Cross(boarder->feet[0].point - boarder->feet[1].point, boarder->feet[0].boardNormal);
    vec3 out = across;
    vec3::Normalize(out);
    const vec3 throwVelocity = out * 4.0f + vec3{0, 3.0f, 0};
    for (int burst = 0; burst < 6; ++burst) {
        const float lift = 0.05f * static_cast<float>(burst);
        const EmitterState front = {boarder->feet[0].point + vec3{0, lift, 0}, throwVelocity, 0.07f, 2.2f};
        const EmitterState back = {boarder->feet[1].point + vec3{0, lift, 0}, throwVelocity, 0.07f, 2.2f};
        Particle::EmitEdge(front, front, back, back, 120, 20);
        Particle::Update(Step(40));
        Particle::Render(view);  // the spray flies on between the bursts; the frame clears this
    }
    GameLoop::SetTimeScale(0.0f);  // the frame's own ticks leave the spray as it is
    PlaceCamera(camera, forward, up);
    Config::SetInt("Particles", 0);  // kept, undrawn
    DrawFrame();
    std::vector<TestWindow::Rgba> bare;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) bare.push_back(ScenePixel(x, y));
    Config::SetInt("Particles", 1);
    DrawFrame();
    long changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const TestWindow::Rgba p = ScenePixel(x, y), q = bare[static_cast<size_t>(y) * 640 + x];
            changed += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b) > 30;
        }
    EXPECT_GT(changed, 2000) << "the spray shows over the figure, the snow and the sky";
    SaveScene("spray_burst.ppm");
    Render::EnableAdditiveBlend();
    Render::ApplyState();
    EXPECT_TRUE(TestWindow::IsEnabled(GL_BLEND)) << "the cache's blending is GL's after the frame";
    Render::DisableAdditiveBlend();
    Render::ApplyState();
    EXPECT_FALSE(TestWindow::IsEnabled(GL_BLEND));
    GameLoop::SetTimeScale(1.0f);
    Particle::Update(Step(Particle::Life + 1));
    Particle::Render(view);
}

}  // namespace
