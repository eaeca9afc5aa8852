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
// What stderr gets of a Printf line: the reasons of failed saves name whole paths.
constexpr int EchoSize = 1024;

char output[LineCount][LineSize];
int writeIndex = 0;
bool echoToStderr = true;

int Wrap(int index, int count) { return ((index % count) + count) % count; }

// The whole text as one line of stderr (a line feed of its own at the end is not doubled).
void Echo(const char* text) {
    const size_t length = strlen(text);
    const int shown = static_cast<int>(length > 0 && text[length - 1] == '\n' ? length - 1 : length);
    fprintf(stderr, "%.*s\n", shown, text);
}

// Adds the first width characters of text as an output line; stderr gets all of it.
void AddLine(const char* text, int width) {
    if (echoToStderr) Echo(text);
    snprintf(output[writeIndex], LineSize, "%.*s", width, text);
    writeIndex = (writeIndex + 1) % LineCount;
    snprintf(output[writeIndex], LineSize, "%s", Prompt);
}

}  // namespace

void Print(const char* text) { AddLine(text, LineLength); }

void Printf(const char* format, ...) {
    char text[EchoSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    AddLine(text, DisplayedEditLength);
}

void SetEchoToStderr(bool echo) { echoToStderr = echo; }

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
