#pragma once
// Where a mountain's runs begin and end, and its chair lift, from the runs file over the ground
// Ground has adopted: a start at each run's first centre point facing down the line, with the
// run's name, description and par; a row of finish lines across each run at its lowest point
// (its run-out), close enough that a rider anywhere on the corridor passes within reach of one,
// the banner over the middle one; a wider row of heli-drop lines (run number 0) across the
// valley floor at the valley run's run-out; and a chair lift up one run's side from beyond its
// finish row to just below its start, its top a spot on the corridor to ride away from down the
// run. The game's own writers write the records.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "tools/lib/RunsFile.h"

namespace RunObjects {

constexpr float LineSpacing = 18.0f;       // across a row: no point of it farther than 9 from a line
constexpr int HeliDropLines = 15;
constexpr float LiftTopAlong = 40.0f;      // along the lift's run from its start
constexpr float LiftBaseBeyond = 30.0f;    // along the run past its finish row
constexpr float LiftInset = 15.0f;         // the towers' and stations' origins inside the corridor's edge
constexpr float TowerSpacing = 50.0f;      // along the run
extern const char* const LiftRun;          // the run the lift climbs beside
extern const char* const LiftName;
extern const char* const HeliDropRun;       // the run along the valley floor; else the first

// The visual-model table's entries (1-based) the records name.
struct Visuals {
    uint32_t boarder, banner, liftBase, liftTop, liftTower;
};

struct Start {
    vec3 location;  // the boarder's centre above the snow
    float heading;  // degrees
    uint32_t runNumber;
    std::string name, description;
    uint32_t par;  // s
};
struct Line {
    vec3 location;
    float heading;  // along the run
    uint32_t runNumber;  // 0: the heli-drop's
    bool banner;
};
struct Station {
    vec3 location;
    float heading;
};
struct Lift {
    Station base, top;
    std::vector<Station> towers;  // from the base up
};
struct Objects {
    std::vector<Start> starts;
    std::vector<Line> lines;
    Lift lift;
};

// The objects of those runs over the ground.
Objects Place(const std::vector<RunsFile::Run>& runs);
// Records the objects section holds for them.
uint32_t RecordCount(const Objects& objects);
// Their records: the starts, the lines, the lift; false when a write failed.
bool Write(FILE* file, const Objects& objects, const Visuals& visuals);

// Degrees of the heading whose X axis (cos h, 0, -sin h) points along (dx, dz).
float HeadingOf(float dx, float dz);

}  // namespace RunObjects
