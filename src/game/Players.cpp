#include "game/Players.h"

namespace Game {

Player* GetPlayer() { return nullptr; }

void CompleteRun() {}

void SavePlayers() {}

}  // namespace Game
