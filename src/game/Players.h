#pragma once
// The profiles in play: one player profile (game/Player.h) per player slot, owned here, none
// until the player picks a name. A profile is saved when another replaces it, at every unload of
// a mountain and at shut-down.

class Player;

namespace Game {

// Gives the current player the profile of that name (their old one saved and freed), and moves
// the current run to the first run of the loaded mountain the profile has not completed, when the
// mountain has that run. Throws Error as Player::Create does; the old profile then stays.
void SelectPlayer(const char* name);
// The current player's profile; null for none.
Player* GetPlayer();
// Records the current run as completed on the current player's profile (a finish line calls it).
void CompleteRun();
// Saves every profile held, of player slots beyond the player count too (a failed save is a
// console line).
void SavePlayers();
// Puts the current run on the run after the last one completed, for each player below the player
// count with a profile (a mountain load: the last such player decides).
void StartPlayersOnTheirRuns();
// Saves and frees every profile (shut-down).
void ClosePlayers();

}  // namespace Game
