#pragma once
// The weather's images: the sky colours of each kind of weather, the cloud canopy's texture and
// the snowflake. A sky image holds the weather's fifteen sky colours in its top row, from the
// horizon (also the fog colour) at the left to the zenith, each colour filling its column.

#include <memory>

#include "core/Bitmap.h"

namespace SkyImages {

constexpr int SkyColumns = 15;
constexpr int SkyRows = 8;
constexpr int CloudSide = 256;
constexpr int FlakeSide = 32;
constexpr float FlakeCentimetres = 4.0f;  // the flake's width and height in the world

// "skydome.psd": a clear day's sky, hazy at the horizon, deep blue above.
std::unique_ptr<bitmap32> ClearSky();
// "sunset_sky.psd": orange at the horizon through rose and violet to a dark blue.
std::unique_ptr<bitmap32> SunsetSky();
// "snowing_sky.psd": an overcast grey, a little darker upwards.
std::unique_ptr<bitmap32> SnowingSky();
// "whiteout_sky.psd": white, the horizon lost in it.
std::unique_ptr<bitmap32> WhiteoutSky();
// "cloud0.psd": CloudSide square, tiling; white clouds with greyer cores, their coverage in alpha.
std::unique_ptr<bitmap32> Clouds();
// "snowflake.psd": FlakeSide square; a soft white flake in alpha on transparent ground. Written
// with the resolution that makes it FlakeCentimetres wide and high.
std::unique_ptr<bitmap32> Snowflake();

}  // namespace SkyImages
