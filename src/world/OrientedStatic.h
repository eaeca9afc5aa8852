#pragma once
// Static objects of the mountain file (object type 4): any visual and solid model at a placement,
// turned about the vertical by a heading (rocks, huts, mesh trees standing at an angle).

#include <cstdint>
#include <cstdio>

#include "world/Object.h"

class OrientedStatic : public MOriented {
public:
    void Update(const InputSample&) override {}

    // The loader of type 4: the placement and a heading in degrees, then into the store. A
    // record cut short is left to the objects' reader to report.
    static void Load(FILE* file, const char* fileName);
    // Writes a whole record, type id, placement and heading, that Load reads back.
    static bool Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, float headingDegrees);
};
