/*
 * Edits one line of text from typed key codes, runs it as Lua on Enter and evaluates the watch
 * chunk. Codes pass from HandleKeys through HandleKey to HandleEditKey, which changes the edit
 * line and cursor; HandleKey then refreshes the display line. The edit line is itself a slot of
 * the history ring, so Enter keeps it by advancing current, and browsing copies an older slot over
 * it. Open comes first, as it clears this state and registers the Lua functions that print and set
 * the watch.
 */
#include "core/Console.h"

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "formats/Assert.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Console {
namespace {

// Control characters of the edit line; the cursor keys come as Input's TypedKey codes.
enum Key {
    KeyCtrlA = 1, KeyCtrlB = 2, KeyCtrlD = 4, KeyCtrlE = 5, KeyCtrlF = 6, KeyBackspace = 8,
    KeyEnter = 13, KeyCtrlN = 14, KeyCtrlP = 16, KeyBackquote = 96
};

char history[HistoryCount][EditLength + 1];
int current = 0;  // the edit line is history[current]
// Slots back from current that browsing last copied: 0 when not browsing, at most HistoryCount.
int browseOffset = 0;
int cursor = 0;
bool isOpen = false;
bool hasWatch = false;
std::string watch;
std::string watchResult;

char* EditLine() { return history[current]; }
int EditLineLength() { return static_cast<int>(strlen(EditLine())); }

// The second remainder handles negative indexes, as % keeps the sign: -1 of 10 gives -1, then 9.
int Wrap(int index, int count) { return ((index % count) + count) % count; }

void ShowEditLine() { ShowDisplayLine(EditLine()); }

void Clear() {
    ClearOutput();
    memset(history, 0, sizeof history);
    current = 0;
    browseOffset = 0;
    cursor = 0;
}

// --- Editing ------------------------------------------------------------------------

void InsertCharacter(char c) {
    if (cursor > EditLength - 1) return;
    char* line = EditLine();
    const int length = EditLineLength();
    // A full line drops its last character.
    const size_t kept = static_cast<size_t>(length < EditLength ? length : EditLength - 1);
    const size_t at = static_cast<size_t>(cursor);
    // With length 5 and cursor 2, three characters shift right and the terminator goes to index 6.
    // In a full line kept is 78, so the terminator stays at index 79, the last byte.
    if (kept > at) memmove(line + at + 1, line + at, kept - at);
    line[at] = c;
    line[kept + 1] = '\0';
    ++cursor;
}

// The count, strlen from position, takes in the terminator: deleting index 1 of "abc" moves "c"
// and its terminator.
void DeleteAt(int position) {
    char* line = EditLine();
    memmove(line + position, line + position + 1, strlen(line + position));
}

// Overwrites whatever was being typed. Offset 10 wraps round to the edit line itself, so source
// and destination can be the same memory, which memmove allows.
void CopyHistoryIntoEditLine(int offset) {
    const char* source = history[Wrap(current - offset, HistoryCount)];
    memmove(EditLine(), source, strlen(source) + 1);
    cursor = EditLineLength();
}

void BrowseBack() {
    if (browseOffset >= HistoryCount) return;
    ++browseOffset;
    CopyHistoryIntoEditLine(browseOffset);
}

// Stepping from offset 1 to 0 copies the edit line onto itself and leaves its text; the next step
// empties it.
void BrowseForward() {
    if (browseOffset > 0) {
        --browseOffset;
        CopyHistoryIntoEditLine(browseOffset);
        return;
    }
    EditLine()[0] = '\0';
    cursor = 0;
}

// The display line stays as output; the command's own output follows it.
void RunEditLine() {
    char command[EditLength + 1];
    snprintf(command, sizeof command, "%s", EditLine());
    KeepDisplayLine();
    // The slot just left becomes the newest history line and the oldest is emptied for reuse. This
    // precedes the command, so the edit state is ready even if the command fails.
    current = (current + 1) % HistoryCount;
    EditLine()[0] = '\0';
    cursor = 0;
    browseOffset = 0;
    KESTRUNE_ASSERT(Lua::IsOpen(), "Console: open the Lua state (Config::Open) before running commands");
    Lua::DoString(command, nullptr, "=console");
}

// Handles a key of an open console; false for a key it ignores.
bool HandleEditKey(int code) {
    switch (code) {
        case KeyCtrlA: case TypedHome: cursor = 0; return true;
        case KeyCtrlB: case TypedLeft: if (cursor > 0) --cursor; return true;
        case KeyCtrlE: case TypedEnd: cursor = EditLineLength(); return true;
        case KeyCtrlF: case TypedRight: if (cursor < EditLineLength()) ++cursor; return true;
        case KeyCtrlD: case TypedDelete: if (cursor < EditLineLength()) DeleteAt(cursor); return true;
        case KeyBackspace:
            if (cursor > 0) DeleteAt(--cursor);
            return true;
        case KeyEnter: RunEditLine(); return true;
        case KeyCtrlP: case TypedUp: case TypedPageUp: BrowseBack(); return true;
        case KeyCtrlN: case TypedDown: case TypedPageDown: BrowseForward(); return true;
        default:
            if (code < 32 || code > 126) return false;
            InsertCharacter(static_cast<char>(code));
            return true;
    }
}

// --- Lua functions --------------------------------------------------------------------

int PrintFunction() {
    const int count = Lua::ArgCount();
    if (count > MaxArguments) throw Lua::ArgumentError(MaxArguments + 1, "too many arguments");
    for (int i = 1; i <= count; ++i) {
        // Numbers read as the settings show them ("5", not Lua 5.4's "5.0").
        if (Lua::TypeOf(i) == Lua::Type::Number) {
            Print(Lua::NumberToText(Lua::ToNumber(i)).c_str());
            continue;
        }
        // Restores the stack at the end of each pass, so results do not pile up over many
        // arguments.
        Lua::StackBlock block;
        Lua::PushGlobal("tostring");
        Lua::PushValue(i);
        if (!Lua::CallQuietly(1, 1)) throw Error("error in `tostring' called by `print'");
        const Lua::Type type = Lua::TypeOf(-1);
        // tostring is looked up as a global, which a script may have replaced, so its result is
        // checked.
        if (type != Lua::Type::String && type != Lua::Type::Number) throw Error("`tostring' must return a string to `print'");
        Print(Lua::ToString(-1));
    }
    Print("\n");
    return 0;
}

int AlertFunction() {
    const char* message = Lua::ToString(1);
    Print(message != nullptr ? message : "(error object is not a string)");
    return 0;
}

int DebugWatchFunction() {
    if (Lua::TypeOf(1) == Lua::Type::Nil || Lua::TypeOf(1) == Lua::Type::None) {
        hasWatch = false;
        watch.clear();
        return 0;
    }
    watch = Lua::CheckString(1);
    hasWatch = true;
    return 0;
}

}  // namespace

void Open() {
    SetEchoToStderr(false);  // the console shows its lines from now on
    Clear();
    isOpen = false;
    Lua::Register("print", PrintFunction);
    Lua::Register("_ALERT", AlertFunction);
    Lua::Register("debug_watch", DebugWatchFunction);
    Print("Kestrune console");
    Config::SetInt("ConsoleHeight", 10);
}

void Close() {
    SetEchoToStderr(true);
    hasWatch = false;
    watch.clear();
    watch.shrink_to_fit();
}

bool IsOpen() { return isOpen; }

void HandleKeys() {
    char keys[EditLength + 1];
    const int count = Input::GetTypedKeys(keys, sizeof keys);
    // char may be signed; without the cast, codes above 127 would arrive negative.
    for (int i = 0; i < count; ++i) HandleKey(static_cast<unsigned char>(keys[i]));
}

void HandleKey(int code) {
    // The backquote toggles the console in either state, so it cannot be typed into the line.
    if (code == KeyBackquote) isOpen = !isOpen;
    else if (!isOpen || !HandleEditKey(code)) return;
    ShowEditLine();
}

const char* GetTextFromCursor() { return EditLine() + cursor; }

int GetShownLineCount() {
    const int height = Config::GetInt("ConsoleHeight");
    return height < 1 ? 1 : height > LineCount ? LineCount : height;
}

const char* EvaluateWatch() {
    if (!hasWatch) return nullptr;
    Lua::StackBlock block;
    // Results lie above the old top: with 3 values on the stack, "return 7, 8" leaves 7 at index
    // 4. The text is copied into watchResult because block restores the stack on return.
    const int base = Lua::GetTop();
    int results = 0;
    if (!Lua::DoString(watch.c_str(), &results, "=watch")) return nullptr;
    const int first = base + 1;
    const Lua::Type type = results > 0 ? Lua::TypeOf(first) : Lua::Type::None;
    watchResult = type == Lua::Type::String || type == Lua::Type::Number ? Lua::ToString(first) : "nil";
    return watchResult.c_str();
}

}  // namespace Console
