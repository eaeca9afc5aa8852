#pragma once
// Settings: globals of the one Lua state, read and written by name. Dotted names reach into
// tables; a per-mountain scope table is searched first by the getters. Before Open the
// operations work on a bare Lua state without defaults (tests of other modules rely on it).

namespace Config {

// Seeds rand, changes into "data", opens Lua, sets the defaults, runs preload.lua, applies
// config.txt (none of it when it is larger than 1 MB or unreadable: a console line says so),
// runs startup.lua and applies the command-line text (null for none), turns
// "DetailMapping" off under "DisableDetailMapping" and registers ARGB. Throws Error without
// "data". Does nothing when already open. (The program reads the render settings right after.)
void Open(const char* commandLine);
// Returns to the parent directory and closes the Lua state.
void Close();

// Sets every setting to its code default (Open's first step; also for tools that compute what the
// game would at its defaults).
void SetDefaults();

// Replaces the scope table name (null for none).
void SetScope(const char* tableName);

// Pushes the setting's value onto the Lua stack: the scope's entry first, then the global,
// each through the dotted parts of name (at most 999 characters). Pushes nil and gives false
// when not found. The caller restores the stack (Lua::StackBlock).
bool Lookup(const char* name);

// Sets each "name", "name=value" or name="quoted value" of text as a string global; a bare
// name sets "1". A quote left open ends at the end of its line, without the line feed.
void ParseAssignments(const char* text);

// The value as text (numbers in their shortest form); null when the setting is not set or
// is a table. The pointer is valid until the next Config call.
const char* GetString(const char* name);
bool GetBool(const char* name);    // number != 0; missing is false
int GetInt(const char* name);      // truncated toward zero and clamped to int; missing is 0
float GetFloat(const char* name);  // missing is 0

// The setters write the plain global of that exact name (never the scope, never through dots).
void SetString(const char* name, const char* text);  // null deletes the setting
void SetBool(const char* name, bool value);
void SetInt(const char* name, int value);
void SetFloat(const char* name, float value);
// The plain global read as a number becomes 0 when it was != 0, else 1.
void Toggle(const char* name);

// Writes the setting's current value (Lookup's) as the line name = "value" into
// "PROGDIR:config.txt" through a temporary file of its own beside it (SafeFile), replacing its
// earlier line. A value the line cannot carry, a config.txt that is or would become larger than
// 1 MB, or a failed read or write leaves config.txt as it was and prints why, naming the setting.
void Save(const char* name);

}  // namespace Config
