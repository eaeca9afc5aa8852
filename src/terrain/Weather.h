#pragma once
// The weather: the sun that lights the terrain and its shadows. The direction follows the
// settings "SunPhi" (the sun's elevation above the horizon, degrees) and "SunTheta" (its bearing
// about the vertical, degrees) whenever weather_recalc_sun_direction runs; lightmaps follow it
// only when they are relit.

#include "core/Geometry.h"

namespace Weather {

// Registers weather_recalc_sun_direction and computes the sun direction from the settings.
void Open();

// The normalised direction in which sunlight travels (from the sun towards the ground); (-2, -2,
// 1) before the first computation. The pointer stays valid for the whole run.
const vec3* GetSunDirection();

// The C side of weather_recalc_sun_direction: XAxis turned about ZAxis by "SunPhi", then about
// YAxis by "SunTheta" (right-handed), normalised and reversed.
void RecalcSunDirection();

}  // namespace Weather
