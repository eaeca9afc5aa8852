#pragma once
// The two shape tests every collision reduces to: a swept point against a vertical cylinder about
// the y axis and against an axis-aligned box. The solids (world/Solids.h) sweep a cylinder as a
// point against their shape grown by it; the object store tests its world and node boxes with the
// box test directly.
//
// Both accept a hit when the sweep leaves the shape at parameter 0.005 or later and enters it at
// or before the query's tLimit. A sweep that starts inside reports tEnter 0 and the start as the
// point; entry, when asked for, receives the entry before that clamp, for callers that treat a
// start deep inside differently from one on the surface.

#include "world/Object.h"

namespace Collision {

constexpr float Unbounded = 1000000.0f;  // the interval of an axis the sweep does not move along

// Swept point against the cylinder of full height size[0] and radius size[1] about the y axis
// through the origin. A nearly vertical sweep (horizontal part of delta squared at most 0.005)
// must start within the radius, enters it at 0 and never leaves it, so the top and bottom
// decide; there the radial normal points from the axis to the start.
bool IntersectCylinder(Contact& out, const CollisionQuery& query, const float size[2], float* entry = nullptr);
// Swept point against the box from box[0] (min corner) to box[1] (max corner), axes x, y, z.
bool IntersectBox(Contact& out, const CollisionQuery& query, const vec3 box[2], float* entry = nullptr);

}  // namespace Collision
