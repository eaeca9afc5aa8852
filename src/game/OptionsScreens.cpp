/*
 * Turns menu actions on the option screens into changed settings. Opening a screen fills the menu
 * from a constant table starting at item 2, and an action on an item is turned back into a table
 * index by subtracting that 2. The sub-menus share a base class, which handles back itself and
 * passes other actions to Act. Settings live in Config, and the display and sound labels are
 * rebuilt from there after a change. The static handler objects are registered at start-up, and
 * the free Step functions hold the number rules.
 */
#include "game/OptionsScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Lua.h"
#include "core/Music.h"
#include "core/Render.h"
#include "core/RenderSettings.h"
#include "core/Sound.h"
#include "game/FrontEndMenus.h"
#include "game/UI.h"
#include "game/UIMenu.h"

namespace OptionsScreens {
namespace {

// Item 5 stands for index 3. The item enums below count from the same 2 and must move with it.
constexpr int FirstItem = 2;

// A menu of fixed items from item 2: each a text (id, fallback) and what choosing it does.
struct Choice {
    const char* id;
    const char* fallback;
    const char* value;  // the mode, language, script or mode index it stands for
};

void SetChoices(const Choice* choices, int count) {
    for (int i = 0; i < count; ++i) FrontEnd::SetTextItem(FirstItem + i, choices[i].id, choices[i].fallback);
    UI::SetMenuCursor(FirstItem);
}

// The choice under the cursor item, or null for an item without one.
const Choice* ChoiceAt(const Choice* choices, int count, int item) {
    int index = item - FirstItem;
    return index >= 0 && index < count ? &choices[index] : nullptr;
}

// Sub-menus leave to the top options menu on back.
class SubMenu : public UI::ModeHandler {
public:
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int item, int action, int time) override {
        if (action == UI::ActionBack) {
            UI::SetMode(UI::ModeOptions, time);
        } else {
            Act(item, action, time);
        }
    }

protected:
    // Gets each action but back, so left and right arrive here as well as select; an override that
    // ignores action treats them alike.
    virtual void Act(int item, int action, int time) = 0;
};

// Runs parallel to TopChoices: item 4 is index 2, the Language row, and opens ModeLanguageOptions.
// A row added to one needs its partner at the same index in the other, and TopCount raised.
const int TopModes[] = {UI::ModeDisplayOptions, UI::ModeSoundOptions, UI::ModeLanguageOptions, UI::ModeWeatherOptions,
                        UI::ModeResolutionsOptions};
const Choice TopChoices[] = {
    {"display", "Display", nullptr},   {"sound", "Sound", nullptr},
    {"language", "Language", nullptr}, {"weather", "Weather", nullptr},
    {"resolutions", "Resolutions", nullptr},
};
constexpr int TopCount = 5;

class Options : public UI::ModeHandler {
public:
    void Open(int) override {
        FrontEnd::SetTitle("options_menu", "OPTIONS");
        SetChoices(TopChoices, TopCount);
    }
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int item, int action, int time) override {
        if (action == UI::ActionBack) {
            UI::SetMode(UI::ModeMainMenu, time);
        } else if (ChoiceAt(TopChoices, TopCount, item) != nullptr) {
            UI::SetMode(TopModes[item - FirstItem], time);
        }
    }
};

// One labelled setting: the localised text followed by the setting's value, or what stands for
// an undefined one.
struct SettingItem {
    const char* id;
    const char* fallback;
    const char* setting;
};

// Rebuilds the labels from the current settings, so callers change Config first and then call
// this. The cursor is left where it is, and a label longer than MenuTextSize is cut by snprintf.
void SetSettingItems(const SettingItem* items, int count, const char* undefined) {
    for (int i = 0; i < count; ++i) {
        char value[UI::MenuTextSize];  // a setting's text lasts only until the next settings call
        const char* setting = Config::GetString(items[i].setting);
        snprintf(value, sizeof value, "%s", setting != nullptr ? setting : undefined);
        char label[UI::MenuTextSize];
        snprintf(label, sizeof label, "%s%s", UI::GetText(items[i].id, items[i].fallback), value);
        UI::SetMenuItem(FirstItem + i, label, true, FrontEnd::White);
    }
}

// The row order is the DisplayItem order less 2. Act finds the toggles' settings by it, so Fog in
// row index 5 must stay item 7.
const SettingItem DisplayItems[] = {
    {"terrain_mesh_detail", "Terrain mesh detail: ", "TerrainMeshSlider"},
    {"texture_resolution", "Texture resolution: ", "TextureDetailSlider"},
    {"texture_build_limit", "Texture build limit: ", "SurfaceNodeBuildLimit"},
    {"detail_texturing", "Detail texturing: ", "DetailMapping"},
    {"clouds", "Clouds: ", "Clouds"},
    {"distance_haze", "Distance haze: ", "Fog"},
    {"display_frame_rate", "Display frame rate: ", "ShowFrameRate"},
    {"Light_Speed_Hack", "Light Speed Hack: ", "LightSpeedHack"},
};
constexpr int DisplayCount = 8;
// The unnamed items 6 to 8 are toggles like FirstToggle (5) and are handled by range;
// LightSpeedHack, the last row, also bounds that range.
enum DisplayItem { MeshDetail = 2, TextureResolution, TextureBuildLimit, FirstToggle, LightSpeedHack = 9 };

class DisplayOptions : public SubMenu {
public:
    void Open(int) override {
        FrontEnd::SetTitle("display_menu_caption", "DISPLAY");
        SetSettingItems(DisplayItems, DisplayCount, "<null>");
        UI::SetMenuCursor(FirstItem);
        Music::RampToLow();
    }
    // Writes each of the eight settings, changed or not; Act itself saves none.
    void Close() override {
        for (const SettingItem& item : DisplayItems) Config::Save(item.setting);
    }

protected:
    void Act(int item, int action, int) override {
        switch (item) {
        case MeshDetail:
            Config::SetFloat("TerrainMeshSlider", StepTerrainMeshDetail(Config::GetFloat("TerrainMeshSlider"), action));
            break;
        case TextureResolution:
            Config::SetInt("TextureDetailSlider", StepTextureResolution(Config::GetInt("TextureDetailSlider"), action));
            break;
        case TextureBuildLimit:
            Config::SetInt("SurfaceNodeBuildLimit", StepTextureBuildLimit(Config::GetInt("SurfaceNodeBuildLimit"), action));
            break;
        default:
            // Keeps the index below inside DisplayItems, and skips the redraw for items outside
            // the table.
            if (item < FirstToggle || item > LightSpeedHack) return;
            Config::Toggle(DisplayItems[item - FirstItem].setting);
            if (item == LightSpeedHack) Render::SetLightSpeedFlag(!Render::IsLightSpeed());
            break;
        }
        SetSettingItems(DisplayItems, DisplayCount, "<null>");
    }
};

struct SoundItem {
    SettingItem label;
    float undefinedValue;
    float step;
    float highest;
};

// Volumes run from 0 to 100 in steps of 5; the format row runs over 0, 1 and 2 by the same rule.
// Rows follow SoundItemIndex, which Act and ApplySound use to pick them.
const SoundItem SoundItems[] = {
    {{"master_volume", "Master Volume: ", "MasterVolume"}, 50, 5, 100},
    {{"sfx_volume", "SFX Volume: ", "SFXVolume"}, 50, 5, 100},
    {{"cd_audio_volume", "CD-Audio Volume: ", "CDAudioVolume"}, 50, 5, 100},
    {{"cd_audio files (OGG, MOD, XM)", "OGG=0 MOD=1 XM=2: ", "CDAudioFiles"}, 0, 1, 2},
};
constexpr int SoundCount = 4;
enum SoundItemIndex { MasterVolume = 2, SfxVolume, MusicVolume, MusicFormat };

// The labels are copied out because SetSettingItems walks a plain SettingItem array, while here
// each label sits inside a larger SoundItem.
void SetSoundItems() {
    SettingItem labels[SoundCount];
    for (int i = 0; i < SoundCount; ++i) labels[i] = SoundItems[i].label;
    SetSettingItems(labels, SoundCount, "---");
}

// A volume in percent as the mixer calls take it: 0..255.
int ByteVolume(float percent) { return static_cast<int>(percent * 2.55f); }

// Passes a stepped value on to the running audio: a master volume of 50 percent arrives as 127
// (127.5 cut). The default case is the music format, since Act lets only the four items through;
// it also starts track 1.
void ApplySound(int item, float value) {
    switch (item) {
    case MasterVolume: Sound::SetMasterVolume(ByteVolume(value)); break;
    case SfxVolume: Sound::SetSFXVolume(ByteVolume(value)); break;
    case MusicVolume: Music::SetVolume(ByteVolume(value)); break;
    default:
        Sound::SetMusicFormat(static_cast<int>(value));
        Sound::PlayMusicTrack(1);
        break;
    }
}

class SoundOptions : public SubMenu {
public:
    void Open(int) override {
        FrontEnd::SetTitle("sound_menu", "SOUND");
        SetSoundItems();
        UI::SetMenuCursor(FirstItem);
        Music::RampToFull();
    }
    void Close() override {
        // MasterVolume can still be undefined if it was never stepped, and is then not saved; the
        // other three are saved in any case.
        if (Config::GetString("MasterVolume") != nullptr) Config::Save("MasterVolume");
        Config::Save("SFXVolume");
        Config::Save("CDAudioVolume");
        Config::Save("CDAudioFiles");
    }

protected:
    void Act(int item, int action, int) override {
        if (item < MasterVolume || item > MusicFormat) return;
        const SoundItem& sound = SoundItems[item - FirstItem];
        const char* name = sound.label.setting;
        // Gives an undefined setting its start value before the step: MasterVolume becomes 50, a
        // select makes it 55, and ApplySound sends 140.
        if (Config::GetString(name) == nullptr) Config::SetFloat(name, sound.undefinedValue);
        Config::SetFloat(name, StepSoundValue(Config::GetFloat(name), action, sound.step, sound.highest));
        ApplySound(item, Config::GetFloat(name));
        Sound::Play("ding.wav", SoundParams{1.0f, 0.0f, 1.0f, false});
        SetSoundItems();
    }
};

const Choice LanguageChoices[] = {
    {"en", "English", "en"}, {"it", "Italian", "it"}, {"pl", "Polish", "pl"},
    {"de", "German", "de"},  {"fr", "Francais", "fr"},
};
constexpr int LanguageCount = 5;

class LanguageOptions : public SubMenu {
public:
    void Open(int) override {
        FrontEnd::SetTitle("language_menu", "LANGUAGE");
        SetChoices(LanguageChoices, LanguageCount);
    }

protected:
    void Act(int item, int, int time) override {
        const Choice* choice = ChoiceAt(LanguageChoices, LanguageCount, item);
        if (choice == nullptr) return;
        Config::SetString("Language", choice->value);
        Config::Save("Language");
        // Runs after the setting is stored, so a script that asks for the language gets the new
        // one.
        Lua::DoFile("preload.lua");
        UI::SetMode(UI::ModeMainMenu, time);
    }
};

const Choice WeatherChoices[] = {
    {"clear", "Clear", "clear.lua"},   {"partly_cloudy", "Partly cloudy", "cloudy.lua"}, {"sunset", "Sunset", "sunset.lua"},
    {"snowing", "Snowing", "snowing.lua"}, {"whiteout", "Whiteout", "whiteout.lua"},
};
constexpr int WeatherCount = 5;

class WeatherOptions : public SubMenu {
public:
    void Open(int) override {
        FrontEnd::SetTitle("weather_menu", "WEATHER");
        SetChoices(WeatherChoices, WeatherCount);
    }

protected:
    // Runs the preset's script and stays on this screen, so several can be tried in turn; nothing
    // is stored in Config here.
    void Act(int item, int, int) override {
        const Choice* choice = ChoiceAt(WeatherChoices, WeatherCount, item);
        if (choice != nullptr) Lua::DoFile(choice->value);
    }
};

struct Resolution {
    Choice choice;
    int width, height;
};

// The value is the mode index, which is not the row number: there is no 5, so the fifth row (item
// 6) stands for mode 6 and the last for mode 15.
const Resolution Resolutions[] = {
    {{"1", "640x480 16bits", "1"}, 640, 480},          {{"2", "800x600 16bits", "2"}, 800, 600},
    {{"3", "1024x768 16bits", "3"}, 1024, 768},        {{"4", "1280x1024 16bits", "4"}, 1280, 1024},
    {{"6", "640x480 32bits", "6"}, 640, 480},          {{"7", "800x600 32bits", "7"}, 800, 600},
    {{"8", "1024x768 32bits", "8"}, 1024, 768},        {{"9", "1280x1024 32bits", "9"}, 1280, 1024},
    {{"10", "1366x768 32bits", "10"}, 1366, 768},      {{"11", "1440x900 32bits", "11"}, 1440, 900},
    {{"12", "1600x900 32bits", "12"}, 1600, 900},      {{"13", "1680x1050 32bits", "13"}, 1680, 1050},
    {{"14", "1920x1080 32bits", "14"}, 1920, 1080},    {{"15", "3840x2160 32bits", "15"}, 3840, 2160},
};
constexpr int ResolutionCount = 14;

class ResolutionsOptions : public SubMenu {
public:
    void Open(int) override {
        FrontEnd::SetTitle("resolutions_menu", "RESOLUTIONS");
        for (int i = 0; i < ResolutionCount; ++i) {
            FrontEnd::SetTextItem(FirstItem + i, Resolutions[i].choice.id, Resolutions[i].choice.fallback);
        }
        UI::SetMenuCursor(FirstItem);
    }

protected:
    void Act(int item, int, int time) override {
        int index = item - FirstItem;
        if (index < 0 || index >= ResolutionCount) return;
        const Resolution& resolution = Resolutions[index];
        // Item 6 gives index 4, so OGLModeIndex becomes 6 and the video mode 640x480. Only width
        // and height go to SetVideoMode; the 16 and 32 bit rows of one size differ in the saved
        // index.
        Config::SetInt("OGLModeIndex", atoi(resolution.choice.value));
        Config::Save("OGLModeIndex");
        UI::SetMode(UI::ModeMainMenu, time);
        Render::SetVideoMode(resolution.width, resolution.height);
    }
};

Options options;
DisplayOptions displayOptions;
SoundOptions soundOptions;
LanguageOptions languageOptions;
WeatherOptions weatherOptions;
ResolutionsOptions resolutionsOptions;

// The initialiser runs during static initialisation and hands over RegisterScreens; the comma
// expression only gives the call a value to store.
const bool registered = (GameLoop::RegisterInitFunction(RegisterScreens), true);

}  // namespace

// Left and right stop at the ends, while select wraps: 9 goes to 10, and 10 goes back to 1.
// Testing for above 9 makes a fraction such as 9.5 wrap too.
float StepTerrainMeshDetail(float value, int action) {
    if (action == UI::ActionLeft) value -= 1.0f;
    if (action == UI::ActionSelect) value = value > 9.0f ? 1.0f : value + 1.0f;
    if (action == UI::ActionRight) value += 1.0f;
    return std::max(1.0f, std::min(value, 10.0f));
}

// Select wraps from 10 to 1; left at 1 gives 0, which is raised to 1. A stored value outside the
// range is brought back by the next action: select on 14 gives 15, then 10.
int StepTextureResolution(int value, int action) {
    if (action == UI::ActionLeft) value -= 1;
    if (action == UI::ActionSelect) value = value + 1 == 11 ? 1 : value + 1;
    if (action == UI::ActionRight) value += 1;
    if (value > 10) value = 10;
    return value <= 0 ? 1 : value;
}

// Any action but left steps up, and select does not wrap: 16 stays 16, and left at 3 stays 3.
int StepTextureBuildLimit(int value, int action) {
    value += action == UI::ActionLeft ? -1 : 1;
    return std::max(3, std::min(value, 16));
}

// A volume of 98 stepped up by 5 gives 103 and is cut to 100; the music format at 2 stays 2.
float StepSoundValue(float value, int action, float step, float highest) {
    value += action == UI::ActionLeft ? -step : step;
    return std::max(0.0f, std::min(value, highest));
}

void RegisterScreens() {
    UI::RegisterModeHandler(UI::ModeOptions, &options);
    UI::RegisterModeHandler(UI::ModeDisplayOptions, &displayOptions);
    UI::RegisterModeHandler(UI::ModeSoundOptions, &soundOptions);
    UI::RegisterModeHandler(UI::ModeLanguageOptions, &languageOptions);
    UI::RegisterModeHandler(UI::ModeWeatherOptions, &weatherOptions);
    UI::RegisterModeHandler(UI::ModeResolutionsOptions, &resolutionsOptions);
}

}  // namespace OptionsScreens
