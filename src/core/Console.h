#pragma once
// The drop-down Lua console's edit side: the edit line with its keys and history, running a
// line as Lua, the watch text. Its output ring, the channel for warnings, is ConsoleOutput.h;
// the program draws it (app/ConsoleRender.h).

namespace Console {

constexpr int EditLength = 79;    // characters of the edit line
constexpr int HistoryCount = 10;  // history lines, the edit line among them
constexpr int MaxArguments = 40;  // of print

// Clears the output and history, installs print, _ALERT and debug_watch, prints the title and
// sets "ConsoleHeight" to 10. The Lua state must be open (Config::Open). Output lines no longer
// go to stderr until Close.
void Open();
// Frees the watch text; output lines go to stderr again.
void Close();
bool IsOpen();

// Handles the tick's typed keys (first step of every tick).
void HandleKeys();
// Handles one typed key code (HandleKeys' step; tests drive it directly).
void HandleKey(int code);

// --- What the console's drawing shows --------------------------------------------

// The edit text from the cursor on (the "_" cursor is drawn before it on the display line).
const char* GetTextFromCursor();
// The lines to show: "ConsoleHeight" clamped to 1..20.
int GetShownLineCount();
// Runs the watch chunk and gives its first result as text ("nil" when it returns none or no
// string or number); null when there is no watch or the chunk failed (its error went to _ALERT).
// The text is valid until the next call. Only called while the console is closed.
const char* EvaluateWatch();

}  // namespace Console
