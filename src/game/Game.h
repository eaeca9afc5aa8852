#pragma once
// What a loaded mountain adds to the game besides its terrain and objects: the lists of functions
// that other modules hook into a mountain's load and unload, and the mountain's runs (each run has
// one start, a RunStarter, and end triggers such as finish lines, kept in run-index order).

class RunStarter;
class RunEndTrigger;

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
// Forgets every run starter and end trigger (the mountain's unload).
void ClearRuns();

}  // namespace Game
