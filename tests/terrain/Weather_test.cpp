// The sun: its direction from the settings, through the Lua function too. The sky colours and the
// visibility weather_reset takes, and the clouds' scrolling; the drawing is in Weather_gl_test.cpp.
#include "terrain/Weather.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Psd.h"
#include "support/TestEnvironment.h"

namespace {

// Checks the sun's direction, the fog colour and distance, and the cloud offsets against worked
// values, with no window open. The pattern is the same throughout: put numbers into Config, call
// Weather directly or through Lua, then read the result back. The sun and fog are read through
// pointers fetched once, so Weather has to update both in place. Config, the time scale and
// Weather itself are shared by the whole process, which is why the fixture sets them up again
// before its tests.
TEST(WeatherSun, TheSunFollowsItsElevationAndBearing) {
    Config::SetDefaults();
    Weather::Open();
    const vec3* sun = Weather::GetSunDirection();
    // With elevation phi and bearing theta the direction is (-cos phi cos theta, -sin phi, cos phi
    // sin theta). For 81 and 243 that is -0.156 * -0.454 = 0.071, then -0.988, then 0.156 * -0.891
    // = -0.139.
    EXPECT_NEAR(sun->x, 0.071f, 0.0005f) << "the defaults: SunPhi 81, SunTheta 243";
    EXPECT_NEAR(sun->y, -0.988f, 0.0005f);
    EXPECT_NEAR(sun->z, -0.139f, 0.0005f);
    EXPECT_NEAR(vec3::Magnitude(*sun), 1.0f, 1e-6f);

    struct Case {
        float phi, theta;
        vec3 direction;
    };
    const Case cases[] = {
        {90, 243, {0, -1, 0}},           // overhead
        {0, 0, {-1, 0, 0}},              // on the horizon in +x, shining towards -x
        {30, 90, {0, -0.5f, 0.866025f}}, // bearing 90: from -z
    };
    for (const Case& c : cases) {
        Config::SetFloat("SunPhi", c.phi);
        Config::SetFloat("SunTheta", c.theta);
        // The new angles are applied by this call, made after both settings are in place. ASSERT
        // stops here if the Lua function is not registered, as the checks below would then read
        // the previous direction.
        ASSERT_TRUE(Lua::DoString("weather_recalc_sun_direction()"));
        EXPECT_EQ(Weather::GetSunDirection(), sun) << "one direction for the whole run";
        EXPECT_NEAR(sun->x, c.direction.x, 1e-5f) << c.phi << ", " << c.theta;
        EXPECT_NEAR(sun->y, c.direction.y, 1e-5f) << c.phi << ", " << c.theta;
        EXPECT_NEAR(sun->z, c.direction.z, 1e-5f) << c.phi << ", " << c.theta;
    }
}

}  // namespace

namespace {

class WeatherState : public ::testing::Test {
protected:
    void SetUp() override {
        Config::SetDefaults();
        // Has to stand after SetDefaults, which would put the density back, and before Open.
        Config::SetFloat("SnowDensity", 0);  // no flakes: no snowflake texture without a window
        GameLoop::SetTimeScale(1);
        Weather::Open();
    }
    void TearDown() override {
        // A test that stops while it holds the time scale at 0 would otherwise leave the game time
        // frozen for the tests after it.
        GameLoop::SetTimeScale(1);
        Weather::Close();
    }

    // A sky image of one row in the working directory.
    static void WriteSky(const TestEnvironment::TempDir& directory, const char* name, const std::vector<uint32_t>& colours) {
        bitmap32 sky(static_cast<int>(colours.size()), 1);
        for (size_t i = 0; i < colours.size(); ++i) sky.pixels[i] = colours[i];
        ASSERT_TRUE(PSD::WriteBitmap(directory.File(name).c_str(), sky, false));
    }

    // Ticks of 20 ms adding up to ms.
    static void Tick(int ms) {
        // A remainder still costs a whole tick: 300 ms is 15 ticks, but 30 ms would be 2 ticks, or
        // 40 ms. Keep ms a multiple of 20 where the exact offset matters.
        for (int left = ms; left > 0; left -= 20) {
            InputSample sample{};
            sample.step = 20;
            sample.stepSeconds = 0.02f;
            Weather::UpdateClouds(sample);
        }
    }
    static float LayerU(int layer) {
        float u, v;
        Weather::GetCloudOffset(layer, &u, &v);
        return u;
    }
};

TEST_F(WeatherState, SkyImagesSetTheFogColourAndEveryResetTakesTheVisibility) {
    TestEnvironment::TempDir directory;
    // Sky images are looked up by plain name in the working directory, so the empty directory
    // guarantees that no skydome.psd is found at first.
    TestEnvironment::ScopedChdir inside{directory.Path()};
    const float* fog = Weather::GetFogColor();
    EXPECT_NEAR(fog[0], 206 / 255.0f, 1e-6f) << "the built-in horizon while no skydome.psd is there";
    EXPECT_NEAR(fog[2], 227 / 255.0f, 1e-6f);
    EXPECT_EQ(fog[3], 1.0f);

    // The fog takes the first of the four pixels: 0x33, 0x66 and 0x99 are 51, 102 and 153, which
    // over 255 give 0.2, 0.4 and 0.6. The other three differ from it, so picking the wrong pixel
    // would show.
    ASSERT_NO_FATAL_FAILURE(WriteSky(directory, "dusk.psd", {0x336699FF, 0x112233FF, 0x445566FF, 0x778899FF}));
    Config::SetFloat("FogDistance", 4321);
    ASSERT_TRUE(Lua::DoString("weather_reset('dusk.psd')"));
    EXPECT_NEAR(fog[0], 0x33 * 0.003921569f, 1e-6f);
    EXPECT_NEAR(fog[1], 0x66 * 0.003921569f, 1e-6f);
    EXPECT_NEAR(fog[2], 0x99 * 0.003921569f, 1e-6f);
    EXPECT_EQ(Weather::GetFogDistance(), 4321);

    Config::SetFloat("FogDistance", 900);
    // Three ways to get no new image: a file that is not there, a name with a directory in it, and
    // no name while skydome.psd is still missing. In each case the script itself must succeed.
    for (const char* reset : {"weather_reset('missing.psd')", "weather_reset('../dusk.psd')", "weather_reset()"}) {
        SCOPED_TRACE(reset);
        ASSERT_TRUE(Lua::DoString(reset));
        EXPECT_NEAR(fog[0], 0x33 * 0.003921569f, 1e-6f) << "the colours stay";
        EXPECT_EQ(Weather::GetFogDistance(), 900) << "the visibility is taken all the same";
    }
    EXPECT_EQ(std::string(Console::GetLine(1)), "Sky image '../dusk.psd' is not a plain file name.");

    ASSERT_NO_FATAL_FAILURE(WriteSky(directory, "skydome.psd", {0x010203FF}));
    Weather::Reset();
    EXPECT_NEAR(fog[2], 3 * 0.003921569f, 1e-6f) << "the mountain load's reset reads skydome.psd";
}

TEST_F(WeatherState, CloudsScrollByTheirSpeedAndRepeatInGameTimeAndWrap) {
    // The offset grows by speed * repeat * 0.00002 a second: 10 * 3 * 0.00002 = 0.0006.
    Config::SetFloat("Cloud0XSpeed", 10);
    Config::SetFloat("Cloud0UVRepeat", 3);
    Tick(1000);
    EXPECT_NEAR(LayerU(0), 0.0006f, 1e-6f) << "0.0006 a second";
    EXPECT_EQ(LayerU(1), 0.0f) << "layer 1 has no speed";
    Tick(1000);
    EXPECT_NEAR(LayerU(0), 0.0012f, 1e-6f);

    GameLoop::SetTimeScale(0);
    Tick(5000);
    EXPECT_NEAR(LayerU(0), 0.0012f, 1e-6f) << "frozen while the game time stands";
    GameLoop::SetTimeScale(1);

    Config::SetFloat("Cloud0XSpeed", 50000);  // 3 copies a second
    // 50000 * 3 * 0.00002 is 3 a second, so 0.3 seconds add 0.9 to the 0.0012 already there.
    Tick(300);
    EXPECT_GE(LayerU(0), 0.0f);
    EXPECT_LE(LayerU(0), 1.0f) << "wrapped";
    EXPECT_NEAR(LayerU(0), 0.9012f, 1e-3f) << "0.0012 + 0.9: one wrap";
    Config::SetFloat("Cloud1ZSpeed", -50000);
    Config::SetFloat("Cloud1UVRepeat", 1);
    // Layer 1 moves by -50000 * 1 * 0.00002 = -1 a second, so one tick takes v from 0 to -0.02,
    // which wraps to 0.98.
    Tick(20);
    float u, v;
    Weather::GetCloudOffset(1, &u, &v);
    EXPECT_NEAR(v, 0.98f, 1e-4f) << "below 0 it gains 1";
}

}  // namespace
