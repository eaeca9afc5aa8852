/*
 * Scans the players upward from a given index for the next boarder in range, so a caller visits
 * all of them by passing the last result plus one until it gets -1.
 */
#include "world/BoarderReach.h"

#include "core/GameLoop.h"
#include "game/UI.h"
#include "world/Snowboarder.h"

namespace BoarderReach {

int NextPlayerWithin(const vec3& point, float reach, int from) {
    for (int player = from < 0 ? 0 : from; player < GetPlayerCount(); ++player) {
        const MDynamic* boarder = BoarderOf(player);
        if (boarder == nullptr || UI::GetModeForPlayer(player) != UI::ModePlaying) continue;
        // Squares are compared to avoid a root; a boarder at exactly reach is still outside.
        if (vec3::MagnitudeSquared(boarder->GetLocation() - point) < reach * reach) return player;
    }
    return -1;
}

MDynamic* BoarderOf(int player) { return Snowboarder::GetPlayerBoarder(player); }

}  // namespace BoarderReach
