#pragma once
// Each player's score, the bonus messages that announce points and the heads-up display. A bonus
// message is a small "bonus.ggm" movie with its points and text; its sound plays 850 ms after it
// starts and its points reach the score of the player who earned them 2000 ms after (or when its
// movie ends, if sooner). A new message waits until the one before it has shown for 500 ms. The
// heads-up display ("hud.ggm") shows the current player's score and the run time against the par
// time; a row of icons shows the rewinds left.

struct SoundParams;

namespace Game {

constexpr int BonusSlotCount = 5;

// The current player's score. Setting it drops the player's bonus points not yet added: they
// belonged to the run the new score replaces.
void SetScore(int score);
int GetScore();
// Adds points (negative ones take them away) to the current player's score; the bonus points not
// yet added stay.
void AddScore(int points);
// Starts a bonus message for the current player in the newest of five slots; the oldest slot's
// points, if not yet added, reach its player's score at once. Throws "Can't create movie
// 'bonus.ggm'" when the slot's movie gets no player.
void AddBonusMessage(const char* text, int points, const char* sound, const SoundParams& params);
// While set, bonus messages go to hook instead of the slots (the ride harness records them so,
// without the game's movies); null gives them back to the slots.
using BonusMessageHook = void (*)(const char* text, int points, const char* sound, const SoundParams& params);
void SetBonusMessageHook(BonusMessageHook hook);
// Game time that has passed for the heads-up display since it was last drawn (the game's update).
void AddHUDTime(int ms);
// Draws the heads-up display and the bonus messages for the current viewport, advanced by the
// game time since the last draw (later viewports of the frame by 0).
void DrawHUD();
// The "RewindsAllowed" icons ("rewind-icon.psd"), right to left below the top edge; nothing when
// the image cannot be had.
void DrawRewindIcons();
// Plays the heads-up display from its start again, so its animation marks a change.
void RestartHUD();

// The heads-up display's player ("hud.ggm"; "Can't open movie 'hud.ggm'" when it cannot be made)
// and the five bonus movies ("Can't load movie file 'bonus.ggm'."). Close releases them.
void OpenHUD();
void CloseHUD();

}  // namespace Game
