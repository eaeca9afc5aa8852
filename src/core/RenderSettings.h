#pragma once
// The settings half of the render driver: the module state that the settings "Fullscreen",
// "OGLDriverIndex", "OGLModeIndex" and "LightSpeedHack" fill at start-up, and saving
// "Fullscreen" at exit. The rest of the driver builds on these accessors.

namespace Render {

constexpr int VideoModeCount = 16;

// Once per Open/Save cycle: fullscreen from "Fullscreen" when that is set (else it stays),
// driver index, mode index and the light-speed flag from their settings. A mode index outside
// 0..15 keeps the current one and prints why. Start-up calls it right after Config::Open.
void ReadSettings();
// After ReadSettings: Config::Save of "Fullscreen", and ReadSettings may run again. Shut-down
// calls it right before Config::Close.
void SaveSettings();

bool IsFullscreen();                    // initially true
void SetFullscreenFlag(bool fullscreen);
int GetDriverIndex();                   // initially 0; stored and saved, no other effect
void SetDriverIndex(int index);
int GetModeIndex();                     // 0..15, initially 2
void SetModeIndex(int index);           // index must be 0..15
bool IsLightSpeed();                    // the "LightSpeedHack" flag, initially false
void SetLightSpeedFlag(bool on);

}  // namespace Render
