#pragma once
// The players' profiles: per mountain the last run each player completed and their best scores.
// What the game's other modules ask of them is here.
//
// The profiles stand empty until they land: no player has a profile, so nothing is recorded or saved.

class Player;

namespace Game {

// The current player's profile; null for none.
Player* GetPlayer();
// Records the current run as completed on the current player's profile (a finish line calls it).
void CompleteRun();
// Saves the profile of every player below the player count that has one.
void SavePlayers();

}  // namespace Game
