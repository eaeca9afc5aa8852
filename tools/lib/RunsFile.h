#pragma once
// A mountain's runs as data, in a small text file beside the mountain file: for each run its
// name, intended difficulty, corridor width and the corridor's centre line from the start down to
// the run-out, in integer world units. The generators' later steps (coverage, trees, starts and
// finishes), the tests' camera paths and the ride harness all read it, so no copy of the numbers
// exists anywhere else. The file:
//   # comment lines and blank lines are skipped
//   run <difficulty> <width> <name to the end of the line>
//   point <x> <z>            (two or more per run, in order)
//   kicker <from> <to>       (none or more per run: a jump shaped into the corridor, from and to
//                            in whole units along the centre line from its start)
//   par <seconds>            (optional: the par time of the run's start)
//   about <text to the end of the line>   (optional: the run's description)

#include <string>
#include <vector>

namespace RunsFile {

enum class Difficulty { Easy, Intermediate, Advanced, Expert };
constexpr int DifficultyCount = 4;

constexpr int MaxRuns = 20;             // the game's run registry holds no more
constexpr int MaxPoints = 2000;
constexpr int MaxNameLength = 59;       // a menu line
constexpr int MaxWidth = 1000;
constexpr int WorldLimit = 32768;
constexpr int MaxKickers = 20;
constexpr int MaxPar = 3600;                // seconds
constexpr int MaxDescriptionLength = 200;  // fits a line of the file

struct Point {
    int x, z;
    bool operator==(const Point& o) const { return x == o.x && z == o.z; }
};

// A stretch along the centre line, from < to, in whole units from its start.
struct Span {
    int from, to;
    bool operator==(const Span& o) const { return from == o.from && to == o.to; }
};

struct Run {
    std::string name;
    Difficulty difficulty;
    int width;
    std::vector<Point> centre;
    // Where the corridor is shaped into jumps: its fall to the run-out is not measured there.
    std::vector<Span> kickers;
    int par = 0;              // seconds; 0 for none
    std::string description;  // may be empty
    bool operator==(const Run& o) const {
        return name == o.name && difficulty == o.difficulty && width == o.width && centre == o.centre &&
               kickers == o.kickers && par == o.par && description == o.description;
    }
};

// The run of that name among runs; null when there is none.
const Run* Find(const std::vector<Run>& runs, const std::string& name);

// The difficulty's word in the file: "easy", "intermediate", "advanced", "expert".
const char* DifficultyName(Difficulty difficulty);

// What a run of each difficulty is meant to be: its mean slope from the start to the lowest
// point of its corridor, and the steepest stretch of 50 units along it, in degrees.
struct SlopeRange {
    float lowestMean, highestMean, steepest;
};
SlopeRange IntendedSlopes(Difficulty difficulty);

// Writes the runs to path through a temporary file; false with *reason when a write failed or a
// run would not read back (a name empty, too long or with a line break; fewer than two or too
// many points; a width, coordinate or par out of range; a kicker empty, beyond the world's reach or
// one too many; a description too long or with a line break; too many runs).
bool Write(const std::string& path, const std::vector<Run>& runs, std::string* reason);
// Reads path into *runs; false with *reason (naming the file and line) for a missing file, an
// unknown line, a point before the first run, or any limit Write keeps.
bool Read(const std::string& path, std::vector<Run>* runs, std::string* reason);

}  // namespace RunsFile
