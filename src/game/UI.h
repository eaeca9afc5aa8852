#pragma once
// The game's screens and their texts. Every label the player reads comes through GetText, so a
// language's Lua file can replace it.

namespace UI {

// The setting named "text.<Language>.ui.<id>" when it is set, else fallback. The text is valid
// until the next settings call.
const char* GetText(const char* id, const char* fallback);

}  // namespace UI
