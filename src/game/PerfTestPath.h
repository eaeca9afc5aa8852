#pragma once
// The performance test's flight, "PerfTestPath.dat": a little-endian u32 count, then per point
// seven floats: the position x, y, z in world coordinates and the orientation quaternion w, x,
// y, z. The generator writes Brenvale's; the performance test flies it.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Geometry.h"

namespace PerfTestPath {

constexpr char FileName[] = "PerfTestPath.dat";
constexpr int PointBytes = 28;
constexpr uint32_t MaxPoints = 1000000;  // about half an hour of flight at 60 views a second

struct Point {
    vec3 position;
    quaternion orientation;
};

struct Path {
    std::vector<Point> points;
};

// Reads the file through the mountain prefix (Utility::OpenFile). A missing file, a count below
// 2 (no flight to time), above MaxPoints or past the file's end, and a short file all throw
// "Can't load PerfTestPath.dat".
Path Load(const char* fileName = FileName);
// Writes the count and the points; false when a write failed.
bool Write(FILE* file, const std::vector<Point>& points);

// The pose at p points along the path (p >= 0): points i = (int)p and i + 1 (both modulo the
// count) blended by p - i, the position linearly, the orientation by Slerp.
Point GetPoint(const Path& path, float p);

}  // namespace PerfTestPath
