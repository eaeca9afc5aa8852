#pragma once
// The mountain's trigger regions: outlines on the ground plane (x, z), open or closed, each with a
// Lua function of the mountain's author that is called with a moving object whenever the object's
// path crosses one of the outline's edges (the snowboarder checks each of its moves).
//
// The "regions" section, the last of the mountain file (little-endian): a uint32 region count,
// then per region a reserved uint32, the uint32 point count n (0 ends the region), n points of
// float32 x and z in the file frame (world + 32768), a closed byte (non-zero: the last point joins
// the first), the uint16 script length L (0 ends the region) and L bytes of Lua text that returns
// the trigger function.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace Regions {

constexpr int MaxScriptLength = 4999;
constexpr uint32_t MaxPoints = (1u << 28) - 1;

// Start-up: there are no regions.
void Open();
// Shut-down: Clear.
void Close();
// Releases every region's function and forgets the regions (the mountain's unload).
void Clear();

// Reads the section at the file's position; each region goes ahead of those already there. A
// count at the file's end (or none) gives no regions. Each script runs as it is read: one that
// returns no function leaves its region without one, with a console warning; errors in a script
// go to the console. Throws Error, naming fileName, for a section that ends early or a region of
// more than MaxPoints points, and "Trigger script exceeds 5000-char limit." for a longer script;
// the regions read before stay. Keeps the loading screen moving.
void Load(FILE* file, const char* fileName);

// For each region in order (the last read first) whose box the segment from -> to meets, on x and
// z only, and each of its edges the segment crosses or touches (a segment on the line through an
// edge counts, even beside it): calls the region's function with object as a light userdata, once
// per edge. A start on an edge's line counts only for a segment along that line: the move that
// ended there counted it, and one that does not move crosses nothing. Stops early when a function
// changed the regions.
void CheckCrossing(void* object, const vec3& from, const vec3& to);

// The regions loaded.
int GetCount();

// One region as the section's writer takes it, its points in world coordinates.
struct Outline {
    struct Point {
        float x, z;
    };
    std::vector<Point> points;
    bool closed;
    std::string script;
};

// Writes the section; false when a write failed or an outline would not read back (more than
// MaxPoints points, a script longer than MaxScriptLength).
bool Write(FILE* file, const std::vector<Outline>& outlines);

}  // namespace Regions
