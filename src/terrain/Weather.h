#pragma once
// The weather: the sun that lights the terrain and its shadows; the sky, a dome of fifteen
// coloured rings round the viewer whose horizon colour is also the fog colour, under two
// scrolling cloud canopies; and falling snow, camera-facing flakes in a 14-unit cube that
// travels with the viewer while the flakes stay put in the world.
//
// The sun follows the settings "SunPhi" (its elevation above the horizon, degrees) and "SunTheta"
// (its bearing about the vertical, degrees) whenever weather_recalc_sun_direction runs; lightmaps
// follow it only when they are relit. weather_reset ([image]) loads the sky colours from the top
// row of a PSD image ("skydome.psd" by default, the mountain's own first), takes "FogDistance"
// and rebuilds the flakes for "SnowDensity" (flakes per cubic unit) from "snowflake.psd".

#include "core/Geometry.h"

struct InputSample;
struct View;

namespace Weather {

constexpr int SkyColourCount = 15;  // 0 the horizon and fog colour, 14 the zenith
constexpr int MaxFlakes = 10000;
constexpr float SnowCubeSide = 14.0f;
constexpr float DomeRadius = 20000.0f;

// Registers weather_reset and weather_recalc_sun_direction, computes the sun direction, runs
// "weather_reset('skydome.psd')" and the dome's vertices.
void Open();
// Takes back what Open set up: the flakes and the cloud and snowflake textures go (the GL
// context ends after the loop closes), and the next sky drawn opens the weather again.
void Close();
// The mountain load's reset: "weather_reset('skydome.psd')".
void Reset();

// The normalised direction in which sunlight travels (from the sun towards the ground); (-2, -2,
// 1) before the first computation. The pointer stays valid for the whole run.
const vec3* GetSunDirection();
// The C side of weather_recalc_sun_direction: XAxis turned about ZAxis by "SunPhi", then about
// YAxis by "SunTheta" (right-handed), normalised and reversed.
void RecalcSunDirection();

// Sky colour 0 as red, green, blue and alpha (0..1): the fog's and the cleared frame's colour.
const float* GetFogColor();
// The visibility: 25000 until the first weather_reset, then "FogDistance" as it read it.
float GetFogDistance();

// Once per tick: collects the sample's milliseconds for the snow and scrolls the cloud layers by
// their speeds ("Cloud0XSpeed", "Cloud0ZSpeed", "Cloud1XSpeed", "Cloud1ZSpeed", units per second
// of game time) times their repeats ("Cloud0UVRepeat", "Cloud1UVRepeat") over the 50000 units a
// canopy spans, wrapped to 0..1.
void UpdateClouds(const InputSample& sample);
// The texture offset (u, v) of cloud layer 0 or 1.
void GetCloudOffset(int layer, float* u, float* v);

// In the far pass of each view, before anything else: the dome round the camera, scaled about it
// to fit inside the view's far plane, with depth test and writes off; then GL fog on again when
// "Fog" is set; then the cloud layers "Clouds" asks for (0, 1 or 2), fogged. Opens the weather
// first when it is closed; "F4Pressed" reloads the sky colours.
void RenderSky(const View& view);
// After each view's passes, while "Snowfall" is set: the flakes round the camera, moved by the
// game time since the last advance (only when advance is set: the first view of a frame) and by
// the camera's movement, so they stay in the world and fall a unit a second. Builds the flakes on
// its first call and whenever "F4Pressed" is set; throws Error "Can't open snowflake.psd" when
// there are flakes and no image. Adds the flake count to the model triangles.
void RenderSnow(const View& view, bool advance);
// The flakes there are (0: no snow is drawn).
int GetFlakeCount();

// Where the snow counts its flakes: the world's model triangle counter, which is a layer above
// and sets it at start-up (none until then).
using TriangleCounter = void (*)(int count);
void SetTriangleCounter(TriangleCounter counter);

}  // namespace Weather
