#pragma once
// The terrain mesh's questions for the rest of the game: the ground height under a point, where
// a ray first meets the ground, and the scale from mesh height units to world units. Within each
// quadrant of the deepest node covering a point the surface is the bilinear patch through the
// quadrant's four corner heights.

#include "core/Geometry.h"

namespace TerrainMesh {

// Mesh height units to world units: 1/16.
constexpr float VertexYScale = 0.0625f;
float GetVertexYScale();

// The world height of the surface at (x, z), through nodes read from the file and those the level
// of detail made; outside the world square extrapolated from the border quadrant. 0 without a mesh.
float GetHeight(float x, float z);

// The ray parameter t >= 0 of a meeting of origin + t * direction (a unit direction) with the
// surface of the nodes read from the file, the first quadrant that hits deciding; -1 for a miss
// or without a mesh.
float CheckRay(const vec3& origin, const vec3& direction);

}  // namespace TerrainMesh
