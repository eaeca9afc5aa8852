#pragma once
// The drop-down Lua console and the program's channel for non-fatal warnings.

struct View;

namespace Console {

constexpr int LineCount = 20;     // output ring
constexpr int LineLength = 79;    // characters of an output line
constexpr int EditLength = 79;    // characters of the edit line
constexpr int HistoryCount = 10;  // history lines, the edit line among them
constexpr int MaxArguments = 40;  // of print

// Clears the output and history, installs print, _ALERT and debug_watch, prints the title and
// sets "ConsoleHeight" to 10. The Lua state must be open (Config::Open).
void Open();
// Frees the watch text.
void Close();
bool IsOpen();

// Handles the tick's typed keys (first step of every tick).
void HandleKeys();
// Handles one typed key code (HandleKeys' step; tests drive it directly).
void HandleKey(int code);

// Draws the console or the watch text into the current viewport.
void Render(View& view);

// Adds one output line (its first 79 characters).
void Print(const char* text);
// printf-style; one output line of at most 78 characters.
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- What Render draws ------------------------------------------------------------

// The output line stepsBack lines before the write index; 0 is the display line ("> " and the
// first 78 characters of the edit text). stepsBack is taken modulo 20.
const char* GetLine(int stepsBack);
// The edit text from the cursor on (the "_" cursor is drawn before it on the display line).
const char* GetTextFromCursor();
// The lines to show: "ConsoleHeight" clamped to 1..20.
int GetShownLineCount();
// Runs the watch chunk and gives its first result as text ("nil" when it returns none or no
// string or number); null when there is no watch or the chunk failed (its error went to _ALERT).
// The text is valid until the next call. Only called while the console is closed.
const char* EvaluateWatch();

}  // namespace Console
