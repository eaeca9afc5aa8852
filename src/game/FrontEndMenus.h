#pragma once
// The screens between runs: the main menu (the hub), the player count, the quit question, the
// credits, and the mountain and run lists (game/ChoiceMenus.h); with what the front end's screens
// share to build their menus.

#include <cstdint>

namespace FrontEnd {

constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t CurrentColour = 0xFFC05050;  // the loaded mountain, the chosen run or player
constexpr uint32_t LockedColour = 0xFFB0B0B0;   // a run not yet open
constexpr uint32_t CaptionColour = 0xFF99B2FF;  // the run list's column captions
constexpr uint32_t ShadowColour = 0x60202020;
constexpr int IdleToAttract = 60000;  // ms without menu input on the main menu

// Item index of the current player's menu: the localised text of id (fallback), white and
// selectable.
void SetTextItem(int index, const char* id, const char* fallback);
// The title of the current player's menu from the localised text of id.
void SetTitle(const char* id, const char* fallback);
// The current profile's name, "---" without one.
const char* PlayerName();
// The loaded mountain's name, "" without one.
const char* MountainName();
// Both status captions: the current player's name (PlayerName) and the mountain's.
void SetCaptions();

// Registers modes 5, 36, 19, 27, 7 and 6 (the start-up init function).
void RegisterMenus();

}  // namespace FrontEnd
