#include "core/ConsoleOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Console {
namespace {

const char Prompt[] = "> ";
constexpr int PromptLength = sizeof Prompt - 1;
constexpr int DisplayedEditLength = 78;
// Every ring line can hold the display line: the prompt, 78 characters and the terminator.
constexpr int LineSize = PromptLength + DisplayedEditLength + 1;

char output[LineCount][LineSize];
int writeIndex = 0;

int Wrap(int index, int count) { return ((index % count) + count) % count; }

void AddLine(const char* text) {
    snprintf(output[writeIndex], LineSize, "%.*s", LineLength, text);
    writeIndex = (writeIndex + 1) % LineCount;
    snprintf(output[writeIndex], LineSize, "%s", Prompt);
}

}  // namespace

void Print(const char* text) { AddLine(text); }

void Printf(const char* format, ...) {
    char line[DisplayedEditLength + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    AddLine(line);
}

const char* GetLine(int stepsBack) { return output[Wrap(writeIndex - stepsBack, LineCount)]; }

void ShowDisplayLine(const char* editText) {
    snprintf(output[writeIndex], LineSize, "%s%.*s", Prompt, DisplayedEditLength, editText);
}

void KeepDisplayLine() { writeIndex = (writeIndex + 1) % LineCount; }

void ClearOutput() {
    memset(output, 0, sizeof output);
    writeIndex = 0;
}

}  // namespace Console
