/*
 * Turns the runs' centre lines into gate outlines with their scripts attached. Make walks the runs
 * and asks GateAcross for each gate; GateAcross measures the line with Length, turns the fraction
 * into a distance and samples three points with At to get a position and a direction. Length and
 * At both measure straight segments in x and z, so a fraction of one is a valid distance for the
 * other. Nothing is kept between calls.
 */
#include "tools/lib/BrenvaleRegions.h"

#include <algorithm>
#include <cmath>

namespace BrenvaleRegions {
namespace {

// How far to each side of a gate the centre line's direction is taken, in world units.
constexpr float TangentReach = 20.0f;

struct Place {
    float x, z;
};

// The point at distance along the run's centre line (clamped to its ends).
Place At(const RunsFile::Run& run, float distance) {
    const std::vector<RunsFile::Point>& line = run.centre;
    for (size_t i = 1; i < line.size(); ++i) {
        const float dx = static_cast<float>(line[i].x - line[i - 1].x), dz = static_cast<float>(line[i].z - line[i - 1].z);
        const float length = hypotf(dx, dz);
        // Repeated points give a segment of length 0, which is skipped so the division below stays
        // defined.
        if (distance <= length && length > 0.0f) {
            const float t = std::max(distance, 0.0f) / length;
            return {static_cast<float>(line[i - 1].x) + t * dx, static_cast<float>(line[i - 1].z) + t * dz};
        }
        // What remains is measured from the next point: 40 along segments of 25 leaves 15, so t =
        // 0.6 on the second.
        distance -= length;
    }
    return {static_cast<float>(line.back().x), static_cast<float>(line.back().z)};
}

// The text as a Lua string literal.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // A bare quote would end the literal early and a bare backslash would start an escape.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

float Length(const RunsFile::Run& run) {
    float length = 0.0f;
    for (size_t i = 1; i < run.centre.size(); ++i)
        length += hypotf(static_cast<float>(run.centre[i].x - run.centre[i - 1].x),
                         static_cast<float>(run.centre[i].z - run.centre[i - 1].z));
    return length;
}

}  // namespace

Regions::Outline GateAcross(const RunsFile::Run& run, float fraction, const std::string& script) {
    const float distance = fraction * Length(run);
    const Place centre = At(run, distance);
    // Near an end of the line At clamps one of these, so the direction comes from a shorter,
    // one-sided stretch.
    const Place before = At(run, distance - TangentReach), after = At(run, distance + TangentReach);
    const float dx = after.x - before.x, dz = after.z - before.z, length = hypotf(dx, dz);
    const float reach = static_cast<float>(run.width) * 0.5f + GateOverhang;
    // The direction turned a quarter and scaled to reach: for a run of width 80 heading along +z,
    // reach is 70 and the gate spans x from 70 below to 70 above the centre.
    const float nx = -dz / length * reach, nz = dx / length * reach;
    return {{{centre.x - nx, centre.z - nz}, {centre.x + nx, centre.z + nz}}, false, script};
}

std::vector<Regions::Outline> Make(const std::vector<RunsFile::Run>& runs, const std::string& gateScript,
                                   const std::string& weatherScript) {
    std::vector<Regions::Outline> outlines;
    for (const RunsFile::Run& run : runs) {
        for (int n = 1; n <= GatesPerRun; ++n) {
            const std::string name = run.name + ", gate " + std::to_string(n) + " of " + std::to_string(GatesPerRun);
            const std::string script = "local gate = " + Quoted(name) + "\n" + gateScript;
            // The cast keeps this from being an integer division, which would give 0 for every
            // gate.
            outlines.push_back(GateAcross(run, static_cast<float>(n) / (GatesPerRun + 1), script));
        }
    }
    for (const RunsFile::Run& run : runs) {
        if (run.difficulty != RunsFile::Difficulty::Expert) continue;
        outlines.push_back(GateAcross(run, WeatherGateAt, weatherScript));
        // Without an expert run no weather gate is added.
        break;
    }
    return outlines;
}

}  // namespace BrenvaleRegions
