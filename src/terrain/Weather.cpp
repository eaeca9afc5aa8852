#include "terrain/Weather.h"

#include "core/Config.h"
#include "core/Lua.h"

namespace Weather {
namespace {

constexpr float RadiansPerDegree = 0.017453294f;

vec3 sunDirection = {-2.0f, -2.0f, 1.0f};

int RecalcSunDirectionFromLua() {
    RecalcSunDirection();
    return 0;
}

}  // namespace

void Open() {
    // weather_reset's registration joins here
    Lua::Register("weather_recalc_sun_direction", RecalcSunDirectionFromLua);
    RecalcSunDirection();
    // the sky's reset, the dome and the opened flag join here
}

const vec3* GetSunDirection() { return &sunDirection; }

void RecalcSunDirection() {
    const vec3 raised = vec3::RotateAboutAxis(XAxis, ZAxis, Config::GetFloat("SunPhi") * RadiansPerDegree);
    vec3 turned = vec3::RotateAboutAxis(raised, YAxis, Config::GetFloat("SunTheta") * RadiansPerDegree);
    vec3::Normalize(turned);
    sunDirection = -turned;
}

}  // namespace Weather
