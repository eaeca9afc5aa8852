/*
 * Stores init functions and runs them later, and holds the clock, camera, time scale and player
 * values that other code sets and reads. Registration can happen before main, so an overflow is
 * only flagged there and becomes an Error in CheckInitFunctions, which belongs before
 * RunInitFunctions. The other values are plain globals without locking; of their setters, only the
 * player ones check the range.
 */
#include "core/GameLoop.h"

#include "core/Error.h"
#include "formats/Assert.h"

namespace GameLoop {
namespace {

// Zero-initialised before any static initialiser runs, so registration works from them.
InitFunction initFunctions[MaxInitFunctions];
int initFunctionCount;
bool initFunctionsOverflowed;

int frameTime = 0;
int viewCounter = 0;
MOriented* cameraObject = nullptr;
float timeScale = 1.0f;

}  // namespace

void RegisterInitFunction(InitFunction function) {
    KESTRUNE_ASSERT(function != nullptr, "RegisterInitFunction needs a function: pass the unit's init function");
    if (initFunctionCount == MaxInitFunctions) {
        initFunctionsOverflowed = true;  // reported at open: throwing here would end the program before main
        return;
    }
    initFunctions[initFunctionCount++] = function;
}

void CheckInitFunctions() {
    if (initFunctionsOverflowed) throw Error("InitFunctionCount exceeded.");
}

void RunInitFunctions() {
    // The count is read again on each pass, so a function registered by a running init function
    // still runs in this loop.
    for (int i = 0; i < initFunctionCount; ++i) initFunctions[i]();
}

void ForgetInitFunctions() { initFunctionCount = 0; }

void ResetInitFunctions() {
    initFunctionCount = 0;
    initFunctionsOverflowed = false;
}

int GetTime() { return frameTime; }
void SetTime(int ms) { frameTime = ms; }
int GetViewCounter() { return viewCounter; }
// Counts first and then returns, so the first call gives 1.
int NextViewCounter() { return ++viewCounter; }

void SetCameraObject(MOriented* object) { cameraObject = object; }
MOriented* GetCameraObject() { return cameraObject; }

float GetTimeScale() { return timeScale; }
void SetTimeScale(float scale) { timeScale = scale; }

}  // namespace GameLoop

namespace {

int playerCount = 1;
int currentPlayer = 0;

}  // namespace

int GetPlayerCount() { return playerCount; }

void SetPlayerCount(int count) {
    KESTRUNE_ASSERT(count >= 1 && count <= 4, "SetPlayerCount takes 1 to 4 players");
    playerCount = count;
}

int GetCurrentPlayer() { return currentPlayer; }

void SetCurrentPlayer(int player) {
    // The range is fixed and does not depend on playerCount.
    KESTRUNE_ASSERT(player >= 0 && player <= 3, "SetCurrentPlayer takes players 0 to 3");
    currentPlayer = player;
}
