#pragma once
// Program entry: start-up, the main loop's event pump and shut-down.

#include <string>

union SDL_Event;

// The whole program; returns the exit status (0 normal quit, 1 after a fatal Error).
int ProgramMain(int argc, char** argv);

// The version label printed in the banner.
const char* GetVersionLabel();

// Prints the three banner lines.
void PrintBanner();

// The quit flag: once set the main loop ends after its current pass. Never cleared.
bool IsQuitRequested();
void RequestQuit();

// Moves the pointer to the middle of the video mode without the smoothing seeing a jump.
void WarpMouseToCenter();

// Arguments 1..argc-1, each followed by one blank; no arguments give the empty text.
std::string JoinCommandLine(int argc, char** argv);

// Hands one SDL event to the input module, the full-screen toggle or the quit flag.
void TranslateEvent(const SDL_Event& event);

// The F11 debounce: true, remembering now, when more than 250 ms passed since the last
// accepted toggle (the clock's first 250 ms never toggle).
bool AcceptFullscreenToggle(int now);

// One step of the mouse velocity filter at time now (ms), on a pass without an event.
void SmoothMouse(int now);

// Test hook: clears the quit flag, the full-screen debounce and the mouse smoothing state.
void ResetProgramState();
