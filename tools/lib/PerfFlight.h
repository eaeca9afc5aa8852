#pragma once
// The performance test's flight over a mountain: down the runs' centre lines in turn, straight
// across from each run's end to the next one's start, cut at a length, with the camera a
// clearance above the highest ground around it and looking along its way a little ahead. Points
// are evenly spaced, so the test's fixed rate per view flies at an even speed.

#include <functional>
#include <string>
#include <vector>

#include "game/PerfTestPath.h"
#include "tools/lib/RunsFile.h"

namespace PerfFlight {

constexpr int PointCount = 480;       // about 24 s at 60 views a second
constexpr float Length = 4000.0f;     // about 165 units a second
constexpr float Clearance = 35.0f;    // above the highest ground within Reach of the way
constexpr float Reach = 40.0f;
constexpr int LookAhead = 3;          // points

using Height = std::function<float(float x, float z)>;

// A run's line down to where it comes nearest another's, then the other's line on from there.
RunsFile::Run TurnInto(const RunsFile::Run& down, const RunsFile::Run& along);
// The flight over the runs on the ground given by height; shorter when the runs are.
std::vector<PerfTestPath::Point> Make(const std::vector<RunsFile::Run>& runs, const Height& height);
// Writes it as "PerfTestPath.dat" at path through a temporary file; false with *reason.
bool Write(const std::string& path, const std::vector<PerfTestPath::Point>& points, std::string* reason);

}  // namespace PerfFlight
