#pragma once
// The mesh rocks: a granite boulder, a layered schist slab and a tall gneiss crag, each a sphere
// broken by flat cuts and roughened by noise, sunk a quarter into the ground, with snow on its
// upturned faces. Each light level of a rock is a part with a tiling texture of its own, mapped
// from the world along the axis its faces face most, so neighbouring faces join seamlessly:
// name + "_" + stone + "0.psd" (the most shaded) up to "4.psd", and name + "_snow0.psd" and
// "_snow1.psd" (shaded and sunlit).

#include <cstdint>
#include <string>

#include "core/Geometry.h"
#include "tools/lib/PropMesh.h"

namespace RockMesh {

enum class Kind { Boulder, Slab, Crag };

struct Shape {
    Kind kind;
    vec3 size;  // full extents before the noise
    uint32_t seed;
    std::string name;   // of the rock, the start of its textures' names
    std::string stone;  // the rest of its rock textures' names
};

PropMesh::Prop Make(const Shape& shape);

}  // namespace RockMesh
