#pragma once
// Program entry: start-up, the main loop's event pump and shut-down. The quit flag and the mouse
// filter the modules reach live below, in core/ProgramState.h.

#include <string>

union SDL_Event;

// The whole program; returns the exit status (0 normal quit, 1 after a fatal Error).
int ProgramMain(int argc, char** argv);

// The version label printed in the banner.
const char* GetVersionLabel();

// Prints the three banner lines.
void PrintBanner();

// The settings and the render driver's share of them (read at open, "Fullscreen" saved at close),
// as start-up and shut-down run them around the game loop.
void OpenSettings(const char* commandLine);
void CloseSettings();

// Arguments 1..argc-1, each followed by one blank; no arguments give the empty text.
std::string JoinCommandLine(int argc, char** argv);

// Hands one SDL event to the input module, the full-screen toggle or the quit flag.
void TranslateEvent(const SDL_Event& event);

// The F11 debounce: true, remembering now, when more than 250 ms passed since the last
// accepted toggle (the clock's first 250 ms never toggle).
bool AcceptFullscreenToggle(int now);

// Test hook: clears the full-screen debounce.
void ResetEventTranslation();
