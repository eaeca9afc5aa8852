#pragma once
// The level of detail's invariants, checked over the whole loaded mesh for tests: every east and
// south count equals the count of the enabled children touching that edge and never wraps past 4;
// every east and south edge flag is mirrored in the neighbour of the node's level where there is
// one, and no edge flag lacks a neighbour inside the world; a north or west flag on the world's
// border has an enabled quadrant beside it; only nodes the update reaches carry flags, every
// dynamic node is reached (so it will be freed), an enabled child exists, and the tree holds every
// node taken from the heap.

#include <string>

namespace TestEnvironment {

// The first broken invariant, naming the node (level and origin); empty when all hold or there is
// no mesh.
std::string FindLevelOfDetailFault();

}  // namespace TestEnvironment
