#include "game/Players.h"

#include "core/GameLoop.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "game/Player.h"
#include "game/UI.h"

namespace Game {
namespace {

Player* profiles[UI::MaxPlayers] = {};

// The run after the profile's last completed one on the loaded mountain; Game::SetCurrentRun
// ignores a run the mountain does not have.
void StartOnNextRun(const Player& profile) { SetCurrentRun(profile.GetLastRun(GetMountainName()) + 1); }

}  // namespace

void SelectPlayer(const char* name) {
    Player*& held = profiles[GetCurrentPlayer()];
    if (held != nullptr) held->Save();
    Player* chosen = Player::Create(name);
    delete held;
    held = chosen;
    StartOnNextRun(*chosen);
}

Player* GetPlayer() { return profiles[GetCurrentPlayer()]; }

void CompleteRun() {
    if (Player* profile = GetPlayer()) profile->RunCompleted(GetCurrentRun());
}

void SavePlayers() {
    for (Player* profile : profiles) {
        if (profile != nullptr) profile->Save();
    }
}

void StartPlayersOnTheirRuns() {
    for (int player = 0; player < GetPlayerCount(); ++player) {
        if (profiles[player] != nullptr) StartOnNextRun(*profiles[player]);
    }
}

void ClosePlayers() {
    SavePlayers();
    for (Player*& profile : profiles) {
        delete profile;
        profile = nullptr;
    }
}

}  // namespace Game
