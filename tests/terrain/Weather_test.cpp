// The sun: its direction from the settings, through the Lua function too.
#include "terrain/Weather.h"

#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/Lua.h"

namespace {

TEST(WeatherSun, TheSunFollowsItsElevationAndBearing) {
    Config::SetDefaults();
    Weather::Open();
    const vec3* sun = Weather::GetSunDirection();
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
        ASSERT_TRUE(Lua::DoString("weather_recalc_sun_direction()"));
        EXPECT_EQ(Weather::GetSunDirection(), sun) << "one direction for the whole run";
        EXPECT_NEAR(sun->x, c.direction.x, 1e-5f) << c.phi << ", " << c.theta;
        EXPECT_NEAR(sun->y, c.direction.y, 1e-5f) << c.phi << ", " << c.theta;
        EXPECT_NEAR(sun->z, c.direction.z, 1e-5f) << c.phi << ", " << c.theta;
    }
}

}  // namespace
