/*
 * Keeps track of the loaded mountain's runs and drives the boarder, the run timer and the
 * game-state records around them. Other modules hook functions into three lists, and run starters
 * and end triggers are registered into fixed tables. A run has two numbers: its run number is its
 * position in the sorted table, its run index is what the starter and its triggers were registered
 * with, and ArmTriggersFor goes from the first to the second. The tables hold plain pointers,
 * which ClearRuns forgets without freeing. Update moves the clock on, then records it or lets a
 * replay overwrite it.
 */
#include "game/Game.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Sound.h"
#include "core/Utility.h"
#include "formats/Assert.h"
#include "game/AttractMode.h"
#include "game/LocalHighScores.h"
#include "game/MountainLoad.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/Score.h"
#include "game/UI.h"
#include "game/UserCamera.h"
#include "world/Dynamic.h"
#include "world/RunEndTrigger.h"
#include "world/RunStarter.h"
#include "world/UserType.h"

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

// Either -1 for the heli-drop or a position in runs. It is also 0 when there are no runs at all,
// so code that indexes runs with it has to check runCount first.
int currentRun = 0;
int playingRun = 0;
int runTime = 0;
bool runTimerRunning = false;
MDynamic* boarder = nullptr;

struct Start {
    vec3 location, direction, velocity;
};
Start heliDropStart = {ZeroVector, XAxis, ZeroVector};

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

// Each end trigger armed exactly when it belongs to run (-1: the heli-drop's).
void ArmTriggersFor(int run) {
    // runs[run] is not checked here, so callers pass -1 or a number below runCount. If run 1 was
    // registered with index 5, the triggers with index 5 are armed and the others disarmed,
    // including those of the run just left.
    int index = run == -1 ? -1 : runs[run].runIndex;
    for (int i = 0; i < triggerCount; ++i) triggers[i].trigger->SetArmed(triggers[i].runIndex == index);
}

bool IsRidingMode(int mode) {
    return mode == UI::ModeCountdown || mode == UI::ModeResume || mode == UI::ModePlaying || mode == UI::ModeShowCrash ||
           mode == UI::ModeShowFinish;
}

void RecordGameState() {
    if (Recording::GetMode() != Recording::ModeRecording || !Recording::IsSampleTick()) return;
    uint8_t* record = Recording::AddRecord(GameStateRecordBytes, GameStateRecordKind);
    if (record == nullptr) return;
    WriteGameState(record, GameState{runTime, Config::GetInt("RewindsAllowed"), GetScore()});
}

// In playback and in a rewind's replay the run time and score (and in playback the rewinds) come
// from the recording.
void ReplayGameState() {
    int mode = UI::GetMode();
    if (mode != UI::ModePlayback && mode != UI::ModeShowRewind) return;
    const uint8_t* current = nullptr;
    const uint8_t* next = nullptr;
    float fraction = 0.0f;
    Recording::FindRecord(GameStateRecordKind, &current, &next, &fraction);
    if (current == nullptr) return;
    // Without a next record, current is passed twice; the time difference is then 0 and the time
    // stays at that record.
    GameState state = ReadGameState(current, next != nullptr ? next : current, fraction);
    runTime = state.runTime;
    // A rewind's replay leaves the setting alone, so showing older records does not bring back an
    // older count of rewinds.
    if (mode == UI::ModePlayback) Config::SetInt("RewindsAllowed", state.rewinds);
    SetScore(state.score);
}

// game_get_current_run () -> the current run + 1: 0 for the heli-drop, 1 for the first run.
int CurrentRunFromLua() {
    Lua::PushNumber(currentRun + 1);
    return 1;
}

// game_run_completed (time): the current run completed on the current player's profile.
int RunCompletedFromLua() {
    CompleteRun();
    return 0;
}

// game_add_bonus_message (text, points, sound): points truncated, full volume, no loop.
int AddBonusMessageFromLua() {
    const char* text = Lua::CheckString(1);
    double points = Lua::CheckNumber(2);
    const char* sound = Lua::ToString(3);
    // Converting NaN or a double beyond int's range is undefined in C++, so those count as 0: 12.9
    // gives 12, -3.7 gives -3 and 3e9 gives 0.
    int whole = std::isfinite(points) && std::fabs(points) < 2147483647.0 ? static_cast<int>(points) : 0;
    AddBonusMessage(text, whole, sound, SoundParams{1.0f, 0.0f, 1.0f, false});
    return 0;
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
    // Negative indices are refused because -1 marks the heli-drop's triggers.
    if (runIndex < 0) throw Error("RegisterRunStarter(): invalid run index %d", runIndex);
    if (runCount == MaxRuns) throw Error("RegisterRunStarter(): MAX_RUNS (%d) exceeded.", MaxRuns);
    // Added at the end, then moved into place: with indices 1, 3, 5 held, a second 3 lands after
    // the first as run 2, and the 5 becomes run 3. Run numbers therefore settle only once the last
    // starter is registered.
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
    // Triggers stay in registration order and may come before their run's starter, because the two
    // are matched by runIndex only when needed.
    triggers[triggerCount++] = TriggerEntry{runIndex, trigger};
}

int GetRunCount() { return runCount; }

RunStarter* GetRunStarter(int run) { return run >= 0 && run < runCount ? runs[run].starter : nullptr; }
int GetRunIndex(int run) { return run >= 0 && run < runCount ? runs[run].runIndex : -1; }

int GetEndTriggerCount() { return triggerCount; }

RunEndTrigger* GetEndTrigger(int i) { return i >= 0 && i < triggerCount ? triggers[i].trigger : nullptr; }
int GetEndTriggerRunIndex(int i) { return i >= 0 && i < triggerCount ? triggers[i].runIndex : -1; }

// Only the counts go to 0; old entries stay in the arrays but out of reach, since the accessors
// check against the counts.
void ClearRuns() {
    runCount = 0;
    triggerCount = 0;
    currentRun = 0;
    playingRun = 0;
    boarder = nullptr;
    runTime = 0;
    runTimerRunning = false;
}

void SetCurrentRun(int run) {
    // The heli-drop, -1, is accepted even on a mountain without runs; a refused number leaves the
    // current run and the armed triggers untouched.
    if (run < -1 || run >= runCount) return;
    currentRun = playingRun = run;
    ArmTriggersFor(run);
}

int GetCurrentRun() { return currentRun; }

void SetPlayingRun(int run) { playingRun = run; }
int GetPlayingRun() { return playingRun; }

const char* GetRunName(int run) {
    // This has to come before the lookup: GetRunStarter gives null for -1, and the name would
    // become "---".
    if (run == -1) return UI::GetText("heli_drop_name", "heli-drop");
    RunStarter* starter = GetRunStarter(run);
    return starter != nullptr ? starter->GetName() : "---";
}

const char* GetRunDescription(int run) {
    if (run == -1) return UI::GetText("heli_drop_desc", "You're on your own.  Good luck...");
    RunStarter* starter = GetRunStarter(run);
    const char* description = starter != nullptr ? starter->GetDescription() : nullptr;
    return description != nullptr ? description : "-- no info --";
}

int GetRunParTime(int run) {
    RunStarter* starter = GetRunStarter(run);
    return starter != nullptr ? starter->GetParTime() : 0;
}

float GetRunVerticalDrop(int run) {
    RunStarter* starter = GetRunStarter(run);
    if (starter == nullptr) return 0.0f;
    const RunEndTrigger* highest = nullptr;
    for (int i = 0; i < triggerCount; ++i) {
        if (triggers[i].runIndex != runs[run].runIndex) continue;
        const RunEndTrigger* trigger = triggers[i].trigger;
        if (highest == nullptr || trigger->GetLocation().y > highest->GetLocation().y) highest = trigger;
    }
    // With the start at height 500 and end triggers at 120 and 100, the drop is 500 - 120 = 380.
    return highest != nullptr ? starter->GetLocation().y - highest->GetLocation().y : 0.0f;
}

void StartRun(int run) {
    // Arming follows currentRun, not run: StartRun(2) while run 0 is current puts the boarder at
    // run 2's start but arms run 0's triggers. The range test matters on a mountain without runs,
    // where currentRun is 0 and runs[0] is not in use.
    if (currentRun >= -1 && currentRun < runCount) {
        playingRun = currentRun;
        ArmTriggersFor(currentRun);
    }
    if (boarder == nullptr) return;
    if (run == -1) {
        boarder->Place(heliDropStart.location, heliDropStart.direction, heliDropStart.velocity);
    } else if (RunStarter* starter = GetRunStarter(run)) {
        starter->Start(*boarder);
    }
}

void SetRunTime(int ms) { runTime = ms; }
int GetRunTime() { return runTime; }
void SetRunTimerRunning(bool running) { runTimerRunning = running; }
bool IsRunTimerRunning() { return runTimerRunning; }

void SetBoarder(MDynamic* newBoarder) { boarder = newBoarder; }
MDynamic* GetBoarder() { return boarder; }

void SuspendBoarder(bool active) {
    // dynamic_cast gives null both for a null boarder and for one that is no UserType, so this one
    // test covers both.
    if (UserType* user = dynamic_cast<UserType*>(boarder)) user->Suspend(active);
}

void SetHeliDropStart(const vec3& location, const vec3& direction, const vec3& velocity) {
    heliDropStart = Start{location, direction, velocity};
}

void SetPlayerCameraMode(int mode) {
    if (mode == 0 || mode == 1) Config::SetInt("PlayerCameraMode", mode);
    // A mode that was not stored still aims the camera again while riding, by the setting already
    // held.
    if (IsRidingMode(UI::GetMode())) AimPlayerCamera();
}

int GetPlayerCameraMode() { return Config::GetInt("PlayerCameraMode"); }

// 0 chasing, 1 from the boarder's eyes; another stored value leaves the view as it was.
void AimPlayerCamera() {
    UserCamera::SetShot(0);
    UserCamera::SetTarget(boarder);
    UserCamera::SetMode(1);
    int mode = GetPlayerCameraMode();
    if (mode == 1) {
        UserCamera::SetViewMode(2);
        UserCamera::SetParameters(vec3{0.0f, 0.7f, 0.0f}, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    } else if (mode == 0) {
        UserCamera::SetViewMode(0);
        UserCamera::SetParameters(ZeroVector, -4.0f, 0.0f, 0.0f, 1.8f, 0.0f);
    }
}

// A time of 83457 ms is stored as 8345 and read back as 83450; the longest that fits is 655350 ms,
// just under 11 minutes. A score of 40000 is held at 32767, and -5 comes back as -5 because the
// reader casts to int16_t.
void WriteGameState(uint8_t* record, const GameState& state) {
    // A long run's time and a high score stop at the ends of their 16 bits rather than wrap.
    Utility::PutU16LE(record, 0, static_cast<uint16_t>(std::clamp(state.runTime / 10, 0, 65535)));
    record[2] = static_cast<uint8_t>(state.rewinds);
    Utility::PutU16LE(record, 3, static_cast<uint16_t>(std::clamp(state.score, -32768, 32767)));
}

GameState ReadGameState(const uint8_t* current, const uint8_t* next, float fraction) {
    uint16_t t0 = 0, t1 = 0, score = 0;
    Utility::GetU16LE(&t0, current, 0);
    Utility::GetU16LE(&t1, next, 0);
    Utility::GetU16LE(&score, current, 3);
    // The time runs on between the two stamps' records, in the record's 16 bits.
    float between = static_cast<float>(static_cast<int>(t1) - static_cast<int>(t0)) * fraction;
    // With stored times 100 and 104 and fraction 0.5 this gives 102, so 1020 ms. Rewinds and score
    // are not blended: they hold current's values until the next record takes over.
    uint16_t time = static_cast<uint16_t>(t0 + static_cast<int>(between));
    return GameState{time * 10, static_cast<int8_t>(current[2]), static_cast<int16_t>(score)};
}

// The timer moves first, so a record written in this tick holds the time with its step included.
// The replay comes last, so the recorded time and score win over what was set earlier in the tick.
void Update(const InputSample& sample) {
    if (runTimerRunning) runTime += sample.step;
    AddHUDTime(sample.step);
    AttractMode::UpdateDemo(sample);
    UserCamera::UpdateShot(sample);
    RecordGameState();
    ReplayGameState();
}

void Open() {
    for (RunEntry& entry : runs) entry.starter = nullptr;
    Lua::Register("game_get_current_run", CurrentRunFromLua);
    Lua::Register("game_run_completed", RunCompletedFromLua);
    Lua::Register("game_add_bonus_message", AddBonusMessageFromLua);
    LocalHighScores::Open();
    try {
        OpenHUD();
    } catch (...) {
        LocalHighScores::Close();  // the game loop does not close a module whose open failed
        throw;
    }
}

void Close() {
    // Undoes Open in reverse: the heads-up display, opened last, goes first, and the local high
    // scores, opened before it, go after the profiles.
    CloseHUD();
    ClosePlayers();
    LocalHighScores::Close();
    // The unload told the modes already when a mountain was cleared before.
    if (GetMountainName() != nullptr) UI::MountainCleared();
}

}  // namespace Game
