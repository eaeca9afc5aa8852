#pragma once
// How a run rides on a ground: its centre line sampled every few units from the start to the end
// of its corridor, measured for the mean slope down to its lowest point, its steepest stretch,
// any climb on the way down (but on its kickers) and the rise of its run-out after the lowest
// point.

#include <functional>
#include <vector>

#include "tools/lib/RunsFile.h"

namespace RunProfile {

constexpr float SampleStep = 5.0f;
constexpr float SteepStretch = 50.0f;  // the length the steepest stretch is measured over

struct Profile {
    float length;        // along the centre line to the lowest point
    float drop;          // from the start to the lowest point
    float meanSlope;     // degrees, atan(drop / length)
    float steepest;      // degrees, over SteepStretch units on the way down
    float largestClimb;  // the most the height rises between two samples on the way down
    float runOutRise;    // from the lowest point to the end of the corridor
    float lowestX, lowestZ;
};

// A point of a run's centre line: where it is, how far along the line, and the ground's height.
struct Sample {
    float x, z, along, height;
};
// Points at most step units apart along the centre line from the start, its corners and its end
// included, on the ground given by height (world units).
std::vector<Sample> SampleLine(const RunsFile::Run& run, const std::function<float(float x, float z)>& height, float step);

// Measures the run's centre line on the ground given by height (world units); the climbs and
// steep stretches of its kickers are not counted.
Profile Measure(const RunsFile::Run& run, const std::function<float(float x, float z)>& height);

}  // namespace RunProfile
