#pragma once
// The playback screens: the recorded run watched like a video recorder (mode 32) under the panel
// "vcr.ggm" with its eight icon movies, the list of the mountain's recordings to load (33) and
// the name entry that saves the current one (34). The handlers register themselves at start-up.

class GG_Player;

namespace Playback {

// Registers the handlers of modes 32, 33 and 34 (an init function does it at start-up).
void Register();

// The icons in panel order; their movies are "vcr_load.ggm" to "vcr_ffwd.ggm".
enum Icon { IconLoad, IconSave, IconRestart, IconRewind, IconPause, IconSlow, IconPlay, IconFastForward, IconCount };
// The panel's actors that answer a mouse button held over them, and its player-name text.
constexpr int FastForwardActor = 102;
constexpr int RewindActor = 103;
constexpr int PlayerNameActor = 110;

// The panel's player and an icon's; null while playback does not hold them.
GG_Player* GetPanel();
GG_Player* GetIconPlayer(int icon);
// Whether the icon is lit in this tick and frame.
bool IsIconOn(int icon);
// The playback speed: 1 or 0.25.
float GetSpeed();

// The longest recording name the name entry takes (and proposes), without its cursor.
constexpr int LongestName = 58;
// The name the entry proposes for a player's recording of that score: "<player>-<score>" with
// only what the entry accepts kept (letters, and digits, blanks and "-" after the first
// character), then "-1" to "-99" appended while a recording of that name exists.
const char* ProposeName(const char* player, int score);

}  // namespace Playback
