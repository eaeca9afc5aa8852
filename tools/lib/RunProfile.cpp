/*
 * Samples a run's centre line over a height function and measures the ride from those samples.
 * SampleLine turns the corners into evenly divided legs with a running distance, and Measure walks
 * the result once for the lowest point and again down to it for climbs and steep stretches.
 * Distances are measured flat, in x and z, so slopes are rise over level distance.
 */
#include "tools/lib/RunProfile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace RunProfile {
namespace {

constexpr float Degrees = 57.29578f;

}  // namespace

std::vector<Sample> SampleLine(const RunsFile::Run& run, const std::function<float(float x, float z)>& height, float step) {
    // The run needs at least one centre point, as the last one is read without a test.
    std::vector<Sample> samples;
    float along = 0.0f;
    for (size_t i = 0; i + 1 < run.centre.size(); ++i) {
        const float ax = static_cast<float>(run.centre[i].x), az = static_cast<float>(run.centre[i].z);
        const float dx = static_cast<float>(run.centre[i + 1].x) - ax, dz = static_cast<float>(run.centre[i + 1].z) - az;
        const float length = sqrtf(dx * dx + dz * dz);
        // Rounding up keeps the gaps within step: a leg of 12 with a step of 5 gets 3 gaps of 4.
        // The minimum of 1 lets a leg of no length through without dividing by zero.
        const int steps = std::max(1, static_cast<int>(ceilf(length / step)));
        // The leg's end is left out because the next leg starts with it; the last end is added
        // after the loop.
        for (int k = 0; k < steps; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(steps);
            const float x = ax + dx * f, z = az + dz * f;
            samples.push_back({x, z, along + length * f, height(x, z)});
        }
        along += length;
    }
    const RunsFile::Point& end = run.centre.back();
    const float x = static_cast<float>(end.x), z = static_cast<float>(end.z);
    samples.push_back({x, z, along, height(x, z)});
    return samples;
}

// Whether the stretch from..to along the line meets one of the run's kickers.
bool OnAKicker(const RunsFile::Run& run, float from, float to) {
    for (const RunsFile::Span& k : run.kickers) {
        // Touching counts as meeting: a stretch from 95 to 100 meets a kicker from 100 to 120.
        if (to >= static_cast<float>(k.from) && from <= static_cast<float>(k.to)) return true;
    }
    return false;
}

Profile Measure(const RunsFile::Run& run, const std::function<float(float x, float z)>& height) {
    const std::vector<Sample> samples = SampleLine(run, height, SampleStep);
    size_t lowest = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].height < samples[lowest].height) lowest = i;
    }
    Profile profile{};
    profile.length = samples[lowest].along;
    profile.drop = samples[0].height - samples[lowest].height;
    // When the start itself is the lowest point there is no length to divide by, and the slope is
    // 0.
    profile.meanSlope = profile.length > 0.0f ? atanf(profile.drop / profile.length) * Degrees : 0.0f;
    profile.runOutRise = samples.back().height - samples[lowest].height;
    profile.lowestX = samples[lowest].x;
    profile.lowestZ = samples[lowest].z;
    size_t back = 0;
    // Ends at the lowest point; the rise after it is the run-out's and must not count as a climb.
    for (size_t i = 1; i <= lowest; ++i) {
        if (!OnAKicker(run, samples[i - 1].along, samples[i].along))
            profile.largestClimb = std::max(profile.largestClimb, samples[i].height - samples[i - 1].height);
        while (samples[i].along - samples[back + 1].along >= SteepStretch) ++back;
        // back is the last sample still at least SteepStretch behind, so the window is the
        // shortest that is long enough. With samples 4 apart and this one at 60, back stops at 8,
        // a stretch of 52.
        const float stretch = samples[i].along - samples[back].along;
        if (stretch >= SteepStretch && !OnAKicker(run, samples[back].along, samples[i].along)) {
            const float slope = atanf((samples[back].height - samples[i].height) / stretch) * Degrees;
            profile.steepest = std::max(profile.steepest, slope);
        }
    }
    return profile;
}

}  // namespace RunProfile
