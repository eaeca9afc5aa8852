/*
 * Keeps the render driver's start-up choices in file-level variables that ReadSettings fills from
 * Config and the accessors hand out or change. One flag pairs ReadSettings with SaveSettings: a
 * second read does nothing until a save has cleared it, and a save with no read before it does
 * nothing either.
 */
#include "core/RenderSettings.h"

#include "core/Config.h"
#include "core/ConsoleOutput.h"

#include "formats/Assert.h"

namespace Render {
namespace {

bool fullscreen = true;
int driverIndex = 0;
int modeIndex = 2;
bool lightSpeed = false;
bool settingsRead = false;

bool IsModeIndex(int index) { return index >= 0 && index < VideoModeCount; }

}  // namespace

void ReadSettings() {
    if (settingsRead) return;
    // A bool alone can't tell an unset entry from false, so the null test comes first and lets the
    // current value stand.
    if (Config::GetString("Fullscreen") != nullptr) fullscreen = Config::GetBool("Fullscreen");
    driverIndex = Config::GetInt("OGLDriverIndex");
    const int mode = Config::GetInt("OGLModeIndex");
    // With modeIndex at 2, a setting of 16 fails the range test and 2 stays.
    if (IsModeIndex(mode)) modeIndex = mode;
    else Console::Printf("OGLModeIndex %d is not a video mode (0..%d); using %d.", mode, VideoModeCount - 1, modeIndex);
    lightSpeed = Config::GetBool("LightSpeedHack");
    settingsRead = true;
}

void SaveSettings() {
    if (!settingsRead) return;
    Config::Save("Fullscreen");
    settingsRead = false;
}

bool IsFullscreen() { return fullscreen; }
void SetFullscreenFlag(bool on) { fullscreen = on; }
int GetDriverIndex() { return driverIndex; }
void SetDriverIndex(int index) { driverIndex = index; }
int GetModeIndex() { return modeIndex; }

void SetModeIndex(int index) {
    KESTRUNE_ASSERT(IsModeIndex(index), "Render::SetModeIndex: pass an index into the video mode table (0..15)");
    modeIndex = index;
}

bool IsLightSpeed() { return lightSpeed; }
void SetLightSpeedFlag(bool on) { lightSpeed = on; }

}  // namespace Render
