#pragma once
// Loading a mountain: a directory of its own under data/ with the mountain file "<name>.qvt", its
// lightmap cache "<name>.dat" and the scripts "preload.lua" and "postload.lua". The load shows the
// loading screen, points file lookup and the settings scope at the mountain, runs its scripts and
// the per-mountain functions, and hands each section of the mountain file to the module that
// owns it. Clear unloads it again.

namespace Game {

// Loads the mountain of that name (the steps are listed in MountainLoad.cpp). Throws Error on a
// fatal problem; the input thread is paused throughout and resumed also when an Error passes.
// Nothing is cleared first: the caller clears the previous mountain.
void LoadMountain(const char* name);
// Unloads the mountain: player saves, the clear functions, every module's mountain data and the
// run state; the mountain name is forgotten.
void Clear();
// The loaded mountain's name; null when none is loaded.
const char* GetMountainName();

// Sets the loading screen's step caption and redraws the screen at once; nothing outside a load.
void SetLoadingCaption(const char* caption);
// Redraws the loading screen when forced or when 100 ms have passed since the last redraw;
// nothing outside a load. Long load steps call it (unforced) as they progress.
void UpdateLoadingScreen(bool force);
// Points the terrain's loading-progress seam at UpdateLoadingScreen (unforced); an init function
// calls it at start-up.
void ConnectLoadProgress();

}  // namespace Game
