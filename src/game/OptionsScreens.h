#pragma once
// The options area of the front end: the top menu (mode 20) and its five screens: display
// quality (21), sound volumes and music format (22), language (24), weather presets (25) and
// screen resolution (26). Each builds its menu when entered and changes settings as items are
// chosen; the display and sound screens save theirs to config.txt when left.

namespace OptionsScreens {

// The display screen's number rules: a setting's new value after action (UI::MenuAction) on it.
float StepTerrainMeshDetail(float value, int action);
int StepTextureResolution(int value, int action);
int StepTextureBuildLimit(int value, int action);
// The sound screen's rule: value stepped by step down (left) or up (select, right), clamped.
float StepSoundValue(float value, int action, float step, float highest);

// Registers modes 20 to 26 (the start-up init function).
void RegisterScreens();

}  // namespace OptionsScreens
