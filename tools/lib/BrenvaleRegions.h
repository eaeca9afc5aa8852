#pragma once
// Brenvale's trigger regions: gates across its runs, each an open line across the corridor that
// says on the console which gate a boarder passed, and one gate across the top of its expert run
// that brings snow in. Their scripts are hand-written beside the mountain's other scripts.

#include <string>
#include <vector>

#include "terrain/Regions.h"
#include "tools/lib/RunsFile.h"

namespace BrenvaleRegions {

constexpr int GatesPerRun = 3;
// How far a gate reaches beyond each side of its corridor, in world units.
constexpr float GateOverhang = 30.0f;
// Where along its run (a fraction of the centre line's length) the weather gate lies.
constexpr float WeatherGateAt = 0.125f;

// The scripts, in the mountain's directory.
inline const char GateScript[] = "gate.lua";
inline const char WeatherGateScript[] = "snowfall.lua";

// The gate across a run's corridor at a fraction of its centre line's length: square to the line
// there, the corridor's width and the overhang on each side.
Regions::Outline GateAcross(const RunsFile::Run& run, float fraction, const std::string& script);

// GatesPerRun gates along each run, evenly spaced (at 1/4, 2/4 and 3/4 of its length), each with
// gateScript after a first line that names it ("local gate = \"<run>, gate <n> of <count>\"");
// then the weather gate with weatherScript across the first expert run.
std::vector<Regions::Outline> Make(const std::vector<RunsFile::Run>& runs, const std::string& gateScript,
                                   const std::string& weatherScript);

}  // namespace BrenvaleRegions
