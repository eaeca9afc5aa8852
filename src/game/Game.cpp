#include "game/Game.h"

#include "core/Error.h"
#include "formats/Assert.h"

namespace Game {
namespace {

// Zero-initialised before any static initialiser runs, so registration works from them.
struct FunctionList {
    Function functions[MaxFunctions];
    int count;
    bool overflowed;
};

FunctionList initFunctions;
FunctionList clearFunctions;
FunctionList postLoadFunctions;

struct RunEntry {
    int runIndex;
    RunStarter* starter;
};

struct TriggerEntry {
    int runIndex;
    RunEndTrigger* trigger;
};

RunEntry runs[MaxRuns];
int runCount = 0;
TriggerEntry triggers[MaxEndTriggers];
int triggerCount = 0;

void Append(FunctionList& list, Function function) {
    KESTRUNE_ASSERT(function != nullptr, "register a function, not null");
    if (list.count == MaxFunctions) {
        list.overflowed = true;  // reported at the next load: throwing here would end the program before main
        return;
    }
    list.functions[list.count++] = function;
}

void Run(const FunctionList& list) {
    for (int i = 0; i < list.count; ++i) list.functions[i]();
}

void Reset(FunctionList& list) {
    list.count = 0;
    list.overflowed = false;
}

}  // namespace

void RegisterInitFunction(Function function) { Append(initFunctions, function); }
void RegisterClearFunction(Function function) { Append(clearFunctions, function); }
void RegisterPostLoadFunction(Function function) { Append(postLoadFunctions, function); }

void CheckFunctionLists() {
    if (initFunctions.overflowed) throw Error("InitFunctionCount exceeded.");
    if (clearFunctions.overflowed) throw Error("ClearFunctionCount exceeded.");
    if (postLoadFunctions.overflowed) throw Error("PostLoadFunctionCount exceeded.");
}

void RunInitFunctions() { Run(initFunctions); }
void RunClearFunctions() { Run(clearFunctions); }
void RunPostLoadFunctions() { Run(postLoadFunctions); }

void ResetFunctionLists() {
    Reset(initFunctions);
    Reset(clearFunctions);
    Reset(postLoadFunctions);
}

void RegisterRunStarter(RunStarter* starter, int runIndex) {
    if (runIndex < 0) throw Error("RegisterRunStarter(): invalid run index %d", runIndex);
    if (runCount == MaxRuns) throw Error("RegisterRunStarter(): MAX_RUNS (%d) exceeded.", MaxRuns);
    runs[runCount++] = RunEntry{runIndex, starter};
    // One pass of adjacent swaps moves the newcomer back past strictly greater indices only.
    for (int i = runCount - 1; i > 0 && runs[i - 1].runIndex > runs[i].runIndex; --i) {
        RunEntry swapped = runs[i - 1];
        runs[i - 1] = runs[i];
        runs[i] = swapped;
    }
}

void RegisterRunEndTrigger(RunEndTrigger* trigger, int runIndex) {
    if (triggerCount == MaxEndTriggers) throw Error("MAX_END_TRIGGERS exceeded");
    triggers[triggerCount++] = TriggerEntry{runIndex, trigger};
}

int GetRunCount() { return runCount; }

RunStarter* GetRunStarter(int run) { return run >= 0 && run < runCount ? runs[run].starter : nullptr; }
int GetRunIndex(int run) { return run >= 0 && run < runCount ? runs[run].runIndex : -1; }

int GetEndTriggerCount() { return triggerCount; }

RunEndTrigger* GetEndTrigger(int i) { return i >= 0 && i < triggerCount ? triggers[i].trigger : nullptr; }
int GetEndTriggerRunIndex(int i) { return i >= 0 && i < triggerCount ? triggers[i].runIndex : -1; }

void ClearRuns() {
    runCount = 0;
    triggerCount = 0;
}

}  // namespace Game
