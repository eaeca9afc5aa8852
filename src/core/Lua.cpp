/*
 * Drives one embedded Lua state, held in a file-level pointer that the functions here share, so
 * Open must run before the stack and run functions. Source text is loaded in text mode by DoString
 * or RunFile, passes through RunLoaded and Call into a protected call, and leaves its results or,
 * once Alert has been told of an error, nothing. In the other direction, Register stores a C++
 * function as an upvalue of Trampoline, which runs it through Invoke and turns exceptions into Lua
 * errors.
 */
#include "core/Lua.h"

#include "platform/ProgDir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <lua.hpp>

namespace Lua {
namespace {

// Null means closed. Open, Close, IsOpen and Alert test for that; the other functions hand the
// pointer straight to Lua.
lua_State* state = nullptr;

// Lua calls this for an error raised outside any protected call, with the error object on top.
// lua_tostring gives null for an object such as a table, hence the fallback text.
int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    fprintf(stderr, "Unprotected Lua error: %s\n", message != nullptr ? message : "(no message)");
    abort();
}

// The text of an error object without calling back into Lua (no __tostring).
const char* ErrorText(int index) {
    // lua_tostring would turn a number into a string inside its stack slot, so only real strings
    // are read. The pointer belongs to Lua and is good while the string stays on the stack, which
    // is why AlertAndPop reports before it pops.
    if (lua_type(state, index) == LUA_TSTRING) return lua_tostring(state, index);
    return lua_isnumber(state, index) ? "(numeric error object)" : "(error object is not a string)";
}

void AlertAndPop() {
    Alert(ErrorText(-1));
    lua_pop(state, 1);
}

// Runs the loaded chunk on top of the stack protected; on failure reports and leaves nothing.
bool RunLoaded(int base, int* results) {
    if (!Call(0, LUA_MULTRET)) return false;
    // LUA_MULTRET leaves an unknown number of values, so the count is the growth above base: base
    // 2 and a top of 5 mean 3 results.
    if (results != nullptr) *results = lua_gettop(state) - base;
    else lua_settop(state, base);
    return true;
}

bool CanOpen(const char* path) {
    FILE* file = fopen(path, "r");
    if (file == nullptr) return false;
    fclose(file);
    return true;
}

// Loads and runs a text file with its results left on the stack; false (nothing left) when the
// file is missing or fails, which only the failure reports.
bool RunFile(const char* path, int* results) {
    // luaL_loadfilex fails for an unreadable file just as for a syntax error, so this check is
    // what keeps a missing file silent.
    if (!CanOpen(path)) return false;
    const int base = lua_gettop(state);
    if (luaL_loadfilex(state, path, "t") != LUA_OK) {
        AlertAndPop();
        return false;
    }
    return RunLoaded(base, results);
}

// --- Base library functions that must not load precompiled chunks ------------------

// Calls the original function (upvalue 1) with argument modeArg forced to "t".
int CallWithTextMode(lua_State* L, int modeArg) {
    // Pads with nils so that the mode slot exists: load(s) grows from one argument to three and
    // gets "t" in the third. Padding stops there because the base library would take even a nil
    // environment argument as given.
    if (lua_gettop(L) < modeArg) lua_settop(L, modeArg);
    lua_pushliteral(L, "t");
    lua_replace(L, modeArg);
    lua_pushvalue(L, lua_upvalueindex(1));
    // lua_call wants the function beneath its arguments. An error in it passes on to the protected
    // call around the script.
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int TextOnlyLoad(lua_State* L) { return CallWithTextMode(L, 3); }
int TextOnlyLoadFile(lua_State* L) { return CallWithTextMode(L, 2); }

void WrapWithTextMode(const char* name, lua_CFunction wrapper) {
    // The closure takes the pushed original as its upvalue, so afterwards this global reaches it
    // only through the wrapper. The base library must have set the global before.
    PushGlobal(name);
    lua_pushcclosure(state, wrapper, 1);
    SetGlobal(name);
}

// dofile: a missing file gives nil silently, a failing one reports and gives nil.
int DoFileFunction() {
    const char* name = CheckString(1);
    int results = 0;
    if (!RunFile(ProgDir::Translate(name).c_str(), &results)) return 0;
    return results;
}

// --- Arithmetic on numeric strings ------------------------------------------------------

// Settings from config.txt and the command line are strings, and scripts do arithmetic on
// them; without the string library Lua 5.4 would refuse, so strings get only the arithmetic
// metamethods, which convert as Lua's own string coercion does.
void ConvertOperand(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return;
    const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : nullptr;
    // On success lua_stringtonumber pushes the number, which then replaces the operand: "10"
    // becomes 10. An operand that is no number raises the error, as nil does in "5" + nil.
    if (text == nullptr || lua_stringtonumber(L, text) == 0)
        luaL_error(L, "attempt to perform arithmetic on a %s value", luaL_typename(L, index));
    lua_replace(L, index);
}

template <int Operation>
int StringArithmetic(lua_State* L) {
    ConvertOperand(L, 1);
    // Lua passes a dummy second operand to the unary minus metamethod; it is cut off because
    // lua_arith takes a single value for this operation.
    if (Operation == LUA_OPUNM) {
        lua_settop(L, 1);
    } else {
        ConvertOperand(L, 2);
        lua_settop(L, 2);
    }
    // The operands are numbers by now, so lua_arith computes directly and cannot come back into
    // this metamethod.
    lua_arith(L, Operation);
    return 1;
}

void InstallStringArithmetic() {
    const luaL_Reg metamethods[] = {
        {"__add", StringArithmetic<LUA_OPADD>},   {"__sub", StringArithmetic<LUA_OPSUB>},
        {"__mul", StringArithmetic<LUA_OPMUL>},   {"__div", StringArithmetic<LUA_OPDIV>},
        {"__mod", StringArithmetic<LUA_OPMOD>},   {"__pow", StringArithmetic<LUA_OPPOW>},
        {"__idiv", StringArithmetic<LUA_OPIDIV>}, {"__unm", StringArithmetic<LUA_OPUNM>},
        {nullptr, nullptr},
    };
    // All strings share one metatable, so setting it through this one value covers every string.
    lua_pushliteral(state, "");
    luaL_newlib(state, metamethods);
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
}

int StderrAlert() {
    const char* message = ToString(1);
    fprintf(stderr, "%s\n", message != nullptr ? message : "(no message)");
    return 0;
}

// --- Registered functions -------------------------------------------------------

void CopyMessage(char (&to)[Error::MessageSize], const char* text) {
    // Longer text is cut to fit with its terminator, and "%s" keeps percent signs in it literal.
    snprintf(to, sizeof to, "%s", text);
}

// Runs function with every exception caught; no Lua error is raised from here.
bool Invoke(Function function, int* results, char (&message)[Error::MessageSize], int* argument) {
    // ArgumentError derives from Error, so its handler must come first or the argument number
    // would be lost. Messages are copied out because the exception object ends with its handler.
    try {
        *results = function();
        return true;
    } catch (const ArgumentError& error) {
        *argument = error.Argument();
        CopyMessage(message, error.Message());
    } catch (const Error& error) {
        CopyMessage(message, error.Message());
    } catch (const std::exception& error) {
        CopyMessage(message, error.what());
    } catch (...) {
        CopyMessage(message, "unexpected exception");
    }
    return false;
}

// The C side of every registered function: the C++ frames have ended before the Lua error
// is raised, and only trivially destructible locals remain here.
int Trampoline(lua_State* L) {
    auto function = reinterpret_cast<Function>(lua_touserdata(L, lua_upvalueindex(1)));
    char message[Error::MessageSize];
    int results = 0;
    int argument = 0;
    if (Invoke(function, &results, message, &argument)) return results;
    // argument stays 0 unless an ArgumentError set it, so other failures take the plain error
    // below. Both calls copy the message into a Lua string before they leave this frame.
    if (argument > 0) return luaL_argerror(L, argument, message);
    return luaL_error(L, "%s", message);
}

}  // namespace

// --- State -------------------------------------------------------------------

void Open() {
    if (state != nullptr) return;
    state = luaL_newstate();
    if (state == nullptr) throw Error("Couldn't create the Lua state.");
    lua_atpanic(state, Panic);
    luaL_requiref(state, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(state, LUA_MATHLIBNAME, luaopen_math, 1);
    // Each luaL_requiref leaves its module on the stack; this drops them.
    lua_settop(state, 0);
    InstallStringArithmetic();
    // From here on base library globals are replaced, so luaopen_base must already have run;
    // otherwise it would overwrite these versions.
    WrapWithTextMode("load", TextOnlyLoad);
    WrapWithTextMode("loadfile", TextOnlyLoadFile);
    Register("dofile", DoFileFunction);
    Register("_ALERT", StderrAlert);
}

void Close() {
    if (state == nullptr) return;
    lua_close(state);
    // Cleared only after lua_close, since finalizers run by it may call registered functions,
    // which still use the pointer.
    state = nullptr;
}

bool IsOpen() { return state != nullptr; }

// --- Running code ------------------------------------------------------------

bool DoString(const char* chunk, int* results, const char* chunkName) {
    const int base = lua_gettop(state);
    if (luaL_loadbufferx(state, chunk, strlen(chunk), chunkName != nullptr ? chunkName : chunk, "t") != LUA_OK) {
        AlertAndPop();
        return false;
    }
    return RunLoaded(base, results);
}

bool DoFile(const char* name) {
    StackBlock block;
    return RunFile(ProgDir::Translate(name).c_str(), nullptr);
}

bool Call(int args, int results) {
    if (CallQuietly(args, results)) return true;
    AlertAndPop();
    return false;
}

// Lua removes the function and its arguments either way. A failure leaves exactly one error
// object, the one AlertAndPop takes off.
bool CallQuietly(int args, int results) { return lua_pcall(state, args, results, 0) == LUA_OK; }

void Alert(const char* message) {
    if (state != nullptr) {
        PushGlobal("_ALERT");
        if (lua_type(state, -1) == LUA_TFUNCTION) {
            lua_pushstring(state, message);
            // Uses lua_pcall rather than Call, which would report a failing _ALERT through Alert
            // again, without end.
            if (lua_pcall(state, 1, 0, 0) == LUA_OK) return;
            fprintf(stderr, "_ALERT failed: %s\n", ErrorText(-1));
        }
        // Drops either the error object or the value that was not a function; the message itself
        // then still goes to stderr.
        lua_pop(state, 1);
    }
    fprintf(stderr, "%s\n", message);
}

StackBlock::StackBlock() : top(lua_gettop(state)) {}
// The state must stay open for the whole scope. If the scope popped below the saved height,
// lua_settop fills up with nils and does not bring the old values back.
StackBlock::~StackBlock() { lua_settop(state, top); }

// --- Registered functions ------------------------------------------------------

void Register(const char* name, Function function) {
    // Trampoline serves every registered function and finds its target in this upvalue.
    lua_pushlightuserdata(state, reinterpret_cast<void*>(function));
    lua_pushcclosure(state, Trampoline, 1);
    SetGlobal(name);
}

ArgumentError::ArgumentError(int argument, const char* text) : Error("%s", text), argument(argument) {}

// --- Stack values ------------------------------------------------------------

int GetTop() { return lua_gettop(state); }
void Pop(int count) { lua_pop(state, count); }
// This is the argument count only until the function pushes something, so read it first.
int ArgCount() { return lua_gettop(state); }

Type TypeOf(int index) {
    switch (lua_type(state, index)) {
        case LUA_TNONE: return Type::None;
        case LUA_TNIL: return Type::Nil;
        case LUA_TBOOLEAN: return Type::Boolean;
        case LUA_TNUMBER: return Type::Number;
        case LUA_TSTRING: return Type::String;
        case LUA_TTABLE: return Type::Table;
        case LUA_TFUNCTION: return Type::Function;
        default: return Type::Other;
    }
}

double ToNumber(int index, bool* isNumber) {
    int converted = 0;
    double value = 0;
    // lua_tonumberx does not convert booleans, so they are handled here.
    if (lua_type(state, index) == LUA_TBOOLEAN) {
        converted = 1;
        value = lua_toboolean(state, index) ? 1 : 0;
    } else {
        value = lua_tonumberx(state, index, &converted);
    }
    if (isNumber != nullptr) *isNumber = converted != 0;
    return converted != 0 ? value : 0;
}

const char* ToString(int index) {
    switch (lua_type(state, index)) {
        case LUA_TSTRING: return lua_tostring(state, index);
        case LUA_TBOOLEAN:
            // Fixes a relative index before the push, after which -1 would mean the new string.
            index = lua_absindex(state, index);
            lua_pushstring(state, lua_toboolean(state, index) ? "1" : "0");
            break;
        case LUA_TNUMBER: {
            index = lua_absindex(state, index);
            char text[NumberTextSize];
            // Integers skip the double conversion, which would turn 9007199254740993 into
            // 9007199254740992.
            if (lua_isinteger(state, index)) snprintf(text, sizeof text, "%lld", static_cast<long long>(lua_tointeger(state, index)));
            else NumberToText(lua_tonumber(state, index), text);
            lua_pushstring(state, text);
            break;
        }
        default: return nullptr;
    }
    // The slot now keeps the returned text alive, but TypeOf reports String for it from here on.
    lua_replace(state, index);
    return lua_tostring(state, index);
}

const char* CheckString(int index) {
    const char* text = ToString(index);
    if (text == nullptr) throw ArgumentError(index, "string expected");
    return text;
}

double CheckNumber(int index) {
    bool isNumber = false;
    double value = ToNumber(index, &isNumber);
    if (!isNumber) throw ArgumentError(index, "number expected");
    return value;
}

void PushNil() { lua_pushnil(state); }
void PushBool(bool value) { lua_pushboolean(state, value ? 1 : 0); }

void PushNumber(double value) {
    const double limit = 9223372036854775808.0;  // 2^63
    // The range test keeps the cast defined. Infinity equals its own trunc but fails the limit,
    // and NaN fails the first comparison, so both are pushed as floats.
    if (value == std::trunc(value) && value > -limit && value < limit) lua_pushinteger(state, static_cast<lua_Integer>(value));
    else lua_pushnumber(state, value);
}

void PushFloat(float value) {
    if (!std::isfinite(value) || value == std::trunc(value)) {
        PushNumber(value);
        return;
    }
    char text[NumberTextSize];
    // Going through text drops the digits that widening adds: 0.6f widens to about 0.60000002, is
    // written as "0.6" and pushed as the double 0.6.
    NumberToText(value, text);
    lua_pushnumber(state, strtod(text, nullptr));
}

void PushString(const char* text) { lua_pushstring(state, text); }
void PushString(const char* text, size_t length) { lua_pushlstring(state, text, length); }
void PushValue(int index) { lua_pushvalue(state, index); }
void PushLightUserdata(void* pointer) { lua_pushlightuserdata(state, pointer); }

void PushGlobal(const char* name) {
    lua_pushglobaltable(state);
    lua_pushstring(state, name);
    lua_rawget(state, -2);
    lua_remove(state, -2);
}

void SetGlobal(const char* name) {
    lua_pushglobaltable(state);
    lua_pushstring(state, name);
    // Turns value, table, name into table, name, value, the order lua_rawset needs.
    lua_rotate(state, -3, -1);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

// The stack height stays the same on both paths, so calls can be chained to walk nested tables.
// True only says that the top was a table; the field itself may still be nil.
bool ReplaceByField(const char* key) {
    if (lua_type(state, -1) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_pushnil(state);
        return false;
    }
    lua_pushstring(state, key);
    lua_rawget(state, -2);
    lua_remove(state, -2);
    return true;
}

int Ref() { return luaL_ref(state, LUA_REGISTRYINDEX); }
void PushRef(int ref) { lua_rawgeti(state, LUA_REGISTRYINDEX, ref); }
// A later Ref may hand out the same number again, so a released reference must not be used.
void Unref(int ref) { luaL_unref(state, LUA_REGISTRYINDEX, ref); }

// --- Numbers as text -------------------------------------------------------------

void NumberToText(double value, char (&text)[NumberTextSize]) {
    const double wholeLimit = 9223372036854775808.0;  // 2^63: "%.0f" stays short below it
    if (std::isnan(value)) {
        snprintf(text, sizeof text, "nan");
    } else if (std::isinf(value)) {
        snprintf(text, sizeof text, value < 0 ? "-inf" : "inf");
    } else if (value == std::trunc(value) && std::fabs(value) < wholeLimit) {
        // Negative zero is written as "0" and not "-0".
        snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
    } else {
        const float single = static_cast<float>(value);
        if (std::isinf(single)) {
            // Too large for a float, such as 1e300, so there is no float to compare with and 17
            // digits are written.
            snprintf(text, sizeof text, "%.17g", value);
            return;
        }
        // Tries more digits until the text reads back as the same float: 16.25 gives "16", "16.2",
        // then "16.25", which matches. After nine digits the last text stands.
        for (int digits = 1; digits <= 9; ++digits) {
            snprintf(text, sizeof text, "%.*g", digits, value);
            if (strtof(text, nullptr) == single) return;
        }
    }
}

std::string NumberToText(double value) {
    char text[NumberTextSize];
    NumberToText(value, text);
    return text;
}

}  // namespace Lua
