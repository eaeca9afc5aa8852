#pragma once
// The one embedded Lua state, and the only code that speaks Lua's C API.
//
// There is a single state and no coroutines, so the functions below work on it directly;
// inside a registered function, stack index 1..ArgCount() are its arguments. Functions
// registered here may throw Error: the glue turns it into a Lua error after the C++ frames
// are gone, so neither C++ exceptions nor Lua errors ever cross the other's frames. Chunks and
// calls run protected; their error messages go to the global _ALERT (stderr until the console
// replaces it).

#include "core/Error.h"

#include <cstddef>
#include <string>

namespace Lua {

// --- State -------------------------------------------------------------------

// Opens the state with the base and math libraries only and text-only load/loadfile/dofile;
// does nothing when already open.
void Open();
// Closes the state (references become invalid); does nothing when closed.
void Close();
bool IsOpen();

// --- Running code ------------------------------------------------------------

// Runs a text chunk; an error goes to _ALERT and gives false. With results, the chunk's results
// stay on the stack and *results is their count (the caller restores the stack with a
// StackBlock); without, they are dropped. Error messages name the chunk by chunkName
// ("=console" gives "console:1: ...") or, without one, by its text.
bool DoString(const char* chunk, int* results = nullptr, const char* chunkName = nullptr);
// Runs a Lua text file ("PROGDIR:" names translate). A file that cannot be opened is skipped
// silently (false); an error in it goes to _ALERT (false).
bool DoFile(const char* name);
// Calls the function below the args arguments on top of the stack, protected. On success leaves
// results values; on an error sends the message to _ALERT, leaves nothing and gives false.
bool Call(int args, int results);
// As Call, but on an error leaves the message on the stack instead of reporting it.
bool CallQuietly(int args, int results);
// Sends a message to the current _ALERT (stderr when that is missing or fails).
void Alert(const char* message);

// Saves the stack top and restores it on scope exit (what lua_beginblock/lua_endblock did).
class StackBlock {
public:
    StackBlock();
    ~StackBlock();
    StackBlock(const StackBlock&) = delete;
    StackBlock& operator=(const StackBlock&) = delete;

private:
    int top;
};

// --- Registered functions ------------------------------------------------------

// A C++ function for Lua: reads its arguments, pushes its results and returns their count.
using Function = int (*)();
// Sets the global name to function (replacing any earlier value).
void Register(const char* name, Function function);

// Thrown by a registered function for a bad argument: becomes Lua's
// "bad argument #n to 'name' (text)" error.
class ArgumentError : public Error {
public:
    ArgumentError(int argument, const char* text);
    int Argument() const { return argument; }

private:
    int argument;
};

// --- Stack values ------------------------------------------------------------

enum class Type { None, Nil, Boolean, Number, String, Table, Function, Other };

int GetTop();
void Pop(int count);
Type TypeOf(int index);
int ArgCount();

// The value at index as a number: numbers as they are, booleans 1 and 0, strings that read as
// a number their value; anything else 0 (with *isNumber false when given).
double ToNumber(int index, bool* isNumber = nullptr);
// The value as text: strings as they are, numbers through NumberToText (the stack slot is
// replaced by that text), booleans "1" and "0"; null for anything else. Valid while the slot lives.
const char* ToString(int index);
// ToString, throwing ArgumentError "string expected" when there is no text.
const char* CheckString(int index);
// ToNumber, throwing ArgumentError "number expected" when the value does not read as a number.
double CheckNumber(int index);

void PushNil();
void PushBool(bool value);
// Whole numbers are pushed as Lua integers (so they print as "80"), others as they are.
void PushNumber(double value);
// A float pushed so that it reads back as the same float and prints in its shortest form.
void PushFloat(float value);
void PushString(const char* text);
void PushString(const char* text, size_t length);
// Pushes a copy of the value at index.
void PushValue(int index);
// Pushes pointer as a light userdata (a C object handed to a script, which can only pass it on).
void PushLightUserdata(void* pointer);

// Pushes the global name (nil when unset); raw, no metamethods.
void PushGlobal(const char* name);
// Pops the top value into the global name; raw, no metamethods.
void SetGlobal(const char* name);
// Replaces the table on top by its field key (raw); anything that is not a table becomes nil.
// False when the top was not a table.
bool ReplaceByField(const char* key);

// Pops the top value into the registry and gives its reference (for luaL_ref's uses).
int Ref();
// Pushes the value of a reference (nil for an unknown one).
void PushRef(int ref);
void Unref(int ref);

// --- Numbers as text -------------------------------------------------------------

// Room for any number NumberToText writes, with its terminator.
constexpr int NumberTextSize = 32;
// The one conversion of numbers to text: a whole number without a decimal point ("80"), any
// other number in the shortest form that reads back as the same single-precision float ("0.6").
void NumberToText(double value, char (&text)[NumberTextSize]);
std::string NumberToText(double value);

}  // namespace Lua
