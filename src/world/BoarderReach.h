#pragma once
// Which players' boarders have reached a point: the finish lines and lift bases ask it each tick.
// Every player below the player count counts with the boarder of their own (the boarder table),
// so a trigger in player 0's list, which is always updated, serves them all.

#include "core/Geometry.h"

class MDynamic;

namespace BoarderReach {

// The first player from `from` on, below the player count, who is playing (mode 12) and whose
// boarder is nearer than reach to point in 3-D; -1 when there is none.
int NextPlayerWithin(const vec3& point, float reach, int from);
// That player's boarder; null for none.
MDynamic* BoarderOf(int player);

}  // namespace BoarderReach
