#pragma once
// Rides a boarder over a mountain without a window or GL, for the ride_harness tool, the tests
// and the benchmarks: the mountain's terrain, coverage and surface types loaded from a runnable
// tree's data, boarders on figures without part meshes (no particles are emitted, as the
// particle pool is not open), a script of timed axes and buttons fed to the ticks, and a hash of
// each boarder's state to compare rides by.
//
// A script is text, one entry a line, blank lines and those starting with "#" skipped:
//   <time ms> <name>=<value> ...
// with the names steer, lean, rudder, axis3 (−1..1), mousex, mousey (pixels per second), mouse
// (the button mask) and b<code> (game button code 0..45: 1 held, 0 released). A value holds from
// its time on; a button going down at a time is pressed in the first tick at or after it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Input.h"
#include "core/Sound.h"
#include "tools/lib/RunsFile.h"

class Snowboarder;
class StickMan;

namespace RideHarness {

// The default settings and the mountain's topography, coverage (its lightmaps from the cache
// beside it when that fits, never writing one) and surface types, from dataDirectory (a runnable
// tree's data/) and its subdirectory of the mountain's name. Throws Error naming a file that does
// not load.
void LoadMountain(const std::string& dataDirectory, const std::string& mountain = "Brenvale");
// The objects, coverage, terrain and surface types freed; one player.
void UnloadMountain();
// The boarders and their figures freed, every player idle, one player (between rides).
void ClearRiders();
// The mountain's runs from the runs file beside it in dataDirectory; throws Error with the
// reason when it does not read.
std::vector<RunsFile::Run> ReadRuns(const std::string& dataDirectory, const std::string& mountain = "Brenvale");

// A new boarder from the factory for player (0..3; the player count grows to include it) on
// figure, or on a figure of its own without part meshes when figure is null (kept until
// UnloadMountain or ForgetFigures), among the player's moving objects, with the player in mode;
// not yet placed.
Snowboarder* NewBoarder(int player, int mode = 12, StickMan* figure = nullptr);
// NewBoarder, put on the ground at (x, z) facing heading degrees (0 along +x, turning toward −z)
// at speed units per second.
Snowboarder* AddBoarder(int player, float x, float z, float heading, float speed = 0.0f, int mode = 12,
                        StickMan* figure = nullptr);
// Frees the figures NewBoarder made, once the store has freed their boarders, and gives the
// bonus messages back to the game.
void ForgetFigures();

// A bonus message as the game was given it, for the player whose boarder earned it. From the
// first NewBoarder until ForgetFigures or UnloadMountain, bonus messages are recorded here
// instead of shown (the game's movies are not open).
struct Bonus {
    std::string text;
    int points;
    std::string sound;
    SoundParams params;
    int player;
};
const std::vector<Bonus>& GetBonuses();
void ClearBonuses();
// Places the boarder (its MObject::Place) with its board on the ground at (x, z): its centre of
// mass as high above the ground as the midpoint pose holds it.
void PutOnGround(Snowboarder& boarder, float x, float z, float heading, float speed = 0.0f);
// Places the boarder at location upside down (its y axis down), facing heading, at rest.
void PutUpsideDown(Snowboarder& boarder, const vec3& location, float heading);

struct Script {
    struct Entry {
        int time;
        enum Field { Steer, Lean, Rudder, Axis3, MouseX, MouseY, MouseButtons, Button } field;
        int code;  // of a button
        float value;
    };
    std::vector<Entry> entries;  // in time order
};
// Reads a script; false with *reason naming the line for a malformed line, an unknown name, a
// button code out of range or a time before the one above it.
bool ParseScript(const std::string& text, Script* script, std::string* reason);

// Feeds a script to ticks: each sample's state holds the values set up to its time, and the
// buttons that went down since the last tick are queued as presses of its event window.
class Ride {
public:
    explicit Ride(const Script& script, int step = 16, int startTime = 0);
    // The next tick: its sample (time the previous tick's plus step), then UpdateWorld with it.
    const InputSample& Tick();
    const InputSample& GetSample() const { return sample; }

private:
    const Script& script;
    size_t next = 0;
    InputSample sample;
};

// One tick of the world as the game loop runs it for the boarders: the event window advanced to
// the presses queued since the last one, every player's moving objects updated, the particle
// clock.
void UpdateWorld(const InputSample& sample);

// FNV-1a over what decides the boarder's future: location, orientation, velocity, angular
// momentum, pose, feet, submersion, the loose board, crash and its timer, the last
// accelerations, the checkpoint clock and the controller's state.
uint64_t StateHash(const Snowboarder& boarder);
// Whether every float of that state is a number.
bool IsFinite(const Snowboarder& boarder);
// One line for the tick at time: time, location, velocity, feet (surface type, g grounded or
// f free), the player's mode and the state hash.
std::string Describe(const Snowboarder& boarder, int time);

}  // namespace RideHarness
