#pragma once
// The solids of the mountain file's solid-model table: the vertical cylinder (type byte 1) and
// the box (type byte 0), both centred on their object's origin. A query cylinder is swept as a
// point against the solid grown by it (for the box: grown with rounded vertical edges).
//
// A sweep that starts inside a solid reports a contact at 0, so an object resting on a surface
// stays there; one that starts deeper inside than StartInsideTolerance (along the sweep, behind
// its start) is let through, so an object placed or pushed into a solid moves out again instead
// of sticking for good.

#include <cstdio>

#include "world/Object.h"

namespace Solids {

// In units of the query's delta; world units for the moving objects' unit-delta sweeps.
constexpr float StartInsideTolerance = 0.05f;

}  // namespace Solids

class SCylinder : public SModel {
public:
    static constexpr uint8_t TypeByte = 1;

    // Spans -height/2 .. height/2 about the origin; the bounding radius covers its rim.
    SCylinder(float cylinderRadius, float height);

    bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) const override;

    // Reads the payload (radius, then full height, little-endian floats); the caller checks
    // ReadPastEnd.
    static SModel* Load(FILE* file);
    // Writes a whole solid-model table entry that Load reads back.
    static bool Write(FILE* file, float cylinderRadius, float height);

    float height;
    float cylinderRadius;
};

class SBox : public SModel {
public:
    static constexpr uint8_t TypeByte = 0;

    // The box of that full size centred on the origin; the bounding radius is its half diagonal.
    explicit SBox(const vec3& size);

    bool CheckCollision(Contact& out, const CollisionQuery& query, const float size[2]) const override;

    // Reads the payload (full size along x, y and z, little-endian floats); the caller checks
    // ReadPastEnd.
    static SModel* Load(FILE* file);
    // Writes a whole solid-model table entry that Load reads back.
    static bool Write(FILE* file, const vec3& size);

    vec3 min;
    vec3 max;
};
