#pragma once
// The mesh fir: a tapering trunk under tiers of drooping, star-edged cones of snowy needles, each
// part with a band texture of its own (tools/lib/PropMesh.h). It stands on its origin.

#include <cstdint>
#include <string>

#include "tools/lib/PropMesh.h"

namespace FirMesh {

// A fir height units high whose textures are named prefix + "_needles.psd" and "_bark.psd".
PropMesh::Prop Make(float height, uint32_t seed, const std::string& prefix);

// The widest the crown reaches from the trunk, for a fir of that height.
float Reach(float height);

}  // namespace FirMesh
