#pragma once
// What a loaded mountain adds to the game besides its terrain and objects: the lists of functions
// that other modules hook into a mountain's load and unload, the mountain's runs (each run has
// one start, a RunStarter, and end triggers such as finish lines, kept in run-index order), which
// run is current, the run timer, the one boarder the game steers and the heli-drop start. Open,
// Close and the per-tick Update are the module's; the score and heads-up display are in
// game/Score.h.

#include <cstdint>

#include "core/Geometry.h"

class MDynamic;
class RunStarter;
class RunEndTrigger;
struct InputSample;

namespace Game {

using Function = void (*)();
constexpr int MaxFunctions = 100;  // of each list
constexpr int MaxRuns = 20;
constexpr int MaxEndTriggers = 50;

// --- Per-mountain functions ------------------------------------------------------------------

// Append to the per-mountain init, clear and post-load lists, in registration order. Safe from
// static initialisers: a 101st is not stored but recorded, and CheckFunctionLists throws.
void RegisterInitFunction(Function function);
void RegisterClearFunction(Function function);
void RegisterPostLoadFunction(Function function);
// Throws "InitFunctionCount exceeded.", "ClearFunctionCount exceeded." or
// "PostLoadFunctionCount exceeded." after an overflow of that list (a load checks it first).
void CheckFunctionLists();
// Run a list in registration order.
void RunInitFunctions();
void RunClearFunctions();
void RunPostLoadFunctions();
// Test hook: empties the three lists and forgets their overflows.
void ResetFunctionLists();

// --- Runs ---------------------------------------------------------------------------------------

// Adds a run's start; throws "RegisterRunStarter(): invalid run index <n>" for a negative index
// and "RegisterRunStarter(): MAX_RUNS (20) exceeded." for a 21st. The list stays sorted by run
// index (equal indices in registration order); a starter's place in it is its run number.
void RegisterRunStarter(RunStarter* starter, int runIndex);
// Adds an end trigger of the run with that index; a 51st throws "MAX_END_TRIGGERS exceeded".
void RegisterRunEndTrigger(RunEndTrigger* trigger, int runIndex);
// Runs registered (0..20).
int GetRunCount();
// The start of run 0..GetRunCount()-1 and the index it was registered with; null and -1 outside.
RunStarter* GetRunStarter(int run);
int GetRunIndex(int run);
// End triggers registered (0..50), and trigger i with its run index.
int GetEndTriggerCount();
RunEndTrigger* GetEndTrigger(int i);
int GetEndTriggerRunIndex(int i);
// The mountain's run state forgotten (its unload): no run starters or end triggers, current and
// playing run 0, no boarder, run time 0 and the timer stopped.
void ClearRuns();

// The current run: -1 the heli-drop, 0..GetRunCount()-1 a run. Setting it (ignored outside that
// range) sets the playing run too and arms exactly the end triggers of its run index (for the
// heli-drop those registered with -1).
void SetCurrentRun(int run);
int GetCurrentRun();
// The run being played or replayed; playback sets it on its own.
void SetPlayingRun(int run);
int GetPlayingRun();
// The run's texts and par time (ms): "heli-drop" and its description for -1, "---", "-- no info
// --" and 0 for a run without a start or out of range.
const char* GetRunName(int run);
const char* GetRunDescription(int run);
int GetRunParTime(int run);
// The start's height above the highest end trigger of the run; 0 without either.
float GetRunVerticalDrop(int run);
// Arms the current run's triggers (the current run becomes the playing run), then places the
// boarder: at the heli-drop start for -1, through run's starter otherwise; nothing without a boarder.
void StartRun(int run);

// The run time (ms); it grows by each tick's step while the timer runs.
void SetRunTime(int ms);
int GetRunTime();
void SetRunTimerRunning(bool running);
bool IsRunTimerRunning();

// The one boarder the game steers: the last one the start locations made; null for none.
void SetBoarder(MDynamic* boarder);
MDynamic* GetBoarder();
// false freezes the boarder, true lets it move (through its UserType; nothing for a boarder
// without one).
void SuspendBoarder(bool active);
// Where StartRun (-1) puts the boarder.
void SetHeliDropStart(const vec3& location, const vec3& direction, const vec3& velocity);

// The setting "PlayerCameraMode" (0 the chase camera, 1 the boarder's view): other values are not
// stored. In the riding modes (10, 11, 12, 13, 16) the player camera is aimed again at once.
void SetPlayerCameraMode(int mode);
int GetPlayerCameraMode();
// The player camera's shot ended and the camera aimed at the boarder as "PlayerCameraMode" says.
void AimPlayerCamera();

// The game-state record of run recordings (kind 3, 5 bytes): run time in 10 ms, the rewinds
// left and the score, as 16-bit little-endian, a byte and 16-bit little-endian (time and score
// held at the ends of their ranges).
constexpr int GameStateRecordKind = 3;
constexpr int GameStateRecordBytes = 5;
struct GameState {
    int runTime;  // ms, a multiple of 10
    int rewinds;
    int score;
};
void WriteGameState(uint8_t* record, const GameState& state);
// Between two records (fraction 0..1 of the way from current to next) as playback reads them.
GameState ReadGameState(const uint8_t* current, const uint8_t* next, float fraction);

// One tick, after the UI's: the run timer, the heads-up display's clock, the demo, the camera
// shot and the game-state records of a recording or its playback.
void Update(const InputSample& sample);

// Start-up: the Lua functions, the local high scores and the heads-up display's movies. Close
// releases the movies, saves and frees the profiles, and tells the modes a loaded mountain is gone.
void Open();
void Close();

}  // namespace Game
