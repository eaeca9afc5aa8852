#pragma once
// Settings: globals of the one Lua state, read and written by name. Dotted names reach into
// tables; a per-mountain scope table is searched first by the getters.

namespace Config {

// Seeds rand, changes into "data", opens Lua, sets the defaults, runs preload.lua, applies
// config.txt, runs startup.lua and applies the command-line text. Throws Error without "data".
void Open(const char* commandLine);
// Returns to the program directory, saves "Fullscreen" and closes the Lua state.
void Close();

// Replaces the scope table name (null for none).
void SetScope(const char* tableName);

// The value as text (numbers in their shortest form); null when the setting is not set.
// The pointer is valid until the next Config call.
const char* GetString(const char* name);
bool GetBool(const char* name);    // number != 0; missing is false
int GetInt(const char* name);      // truncated toward zero; missing is 0
float GetFloat(const char* name);  // missing is 0

// The setters write the plain global of that exact name (never the scope, never through dots).
void SetString(const char* name, const char* text);  // null deletes the setting
void SetBool(const char* name, bool value);
void SetInt(const char* name, int value);
void SetFloat(const char* name, float value);
void Toggle(const char* name);

// Writes the setting's current value into "config.txt" (through "config.tmp").
void Save(const char* name);

}  // namespace Config
