#pragma once
// The terrain's point queries for the physics, the controllers, the heli-drop map and the
// cameras: the ground height and normal under a point and a marched ray, all sampling the terrain
// mesh's height.

#include "core/Geometry.h"

namespace Terrain {

// The mesh's height at the point's x and z; y is ignored.
float GetHeight(const vec3& point);
float GetHeight(float x, float z);

// The ground normal under the point from central differences over one world unit (y 1 before
// normalising, so it always points up); written to out, which is returned.
vec3& GetNormal(vec3& out, const vec3& point);

// Marches start + direction * k, the direction first scaled by 1 / (its squared horizontal
// length): 1250 steps of 20, then from one step back 20 steps of 1. True with hit on the ground
// under the first sample strictly below it; a vertical direction hits under the start at once.
// False when the samples run out; hit is then not written.
bool MarchRay(vec3& hit, const vec3& start, const vec3& direction);

}  // namespace Terrain
