#pragma once
// What the program's main loop shares with the modules below it: the quit flag, and the mouse
// velocity filter, which a warp of the pointer must not see as a jump.

// The quit flag: once set the main loop ends after its current pass. Never cleared.
bool IsQuitRequested();
void RequestQuit();

// Moves the pointer to the middle of the video mode without the smoothing seeing a jump.
void WarpMouseToCenter();

// One step of the mouse velocity filter at time now (ms), on a pass without an event.
void SmoothMouse(int now);

// Test hook: clears the quit flag and the mouse smoothing state.
void ResetProgramState();
