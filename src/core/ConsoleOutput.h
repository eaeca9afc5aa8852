#pragma once
// The console's output: a ring of 20 lines, the program's channel for warnings and non-fatal
// errors. The line at the write index is the display line: "> " and the start of the edit text
// (the console's edit side, Console.h, keeps it up to date). While the console cannot be shown
// (before Console::Open, after Console::Close: start-up, a failed start, shut-down) each line
// also goes to stderr whole, so that nothing printed then is lost.

namespace Console {

constexpr int LineCount = 20;   // output ring
constexpr int LineLength = 79;  // characters of an output line

// Adds one output line (its first 79 characters); the display line after it shows only "> ".
void Print(const char* text);
// printf-style; one output line of at most 78 characters.
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether lines also go to stderr (initially they do); Console::Open turns it off, Close on.
void SetEchoToStderr(bool echo);

// The output line stepsBack lines before the write index; 0 is the display line. stepsBack is
// taken modulo 20.
const char* GetLine(int stepsBack);

// Shows "> " and the first 78 characters of editText as the display line.
void ShowDisplayLine(const char* editText);
// Keeps the display line as output (a command was entered); the next line becomes the display line.
void KeepDisplayLine();
// Empties every line.
void ClearOutput();

}  // namespace Console
