// The game loop's start-up and shut-down, the init-function registry and the shared game state.
#include "core/GameLoop.h"

#include <cassert>
#include <cstdio>

#include "core/Config.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/Music.h"
#include "core/Render.h"
#include "core/Sound.h"
#include "overlay/Image.h"
#include "overlay/Overlay.h"
#include "overlay/Text.h"

namespace GameLoop {
namespace {

// One module's place in the open order; close may be null for a step with nothing to undo.
struct ModuleRow {
    void (*open)();
    void (*close)();
};

void RunInitFunctions();

// The open order. Close runs the rows backwards. The game's modules come between the thread and
// the init functions in the order UI, Model, Game, Overlay, Image, Text, Terrain, TerrainMesh,
// Regions, Surface, Particle, Weather, Recording; the default mountain's load is last.
const ModuleRow Modules[] = {
    {Console::Open, Console::Close},
    {Render::Open, Render::Close},
    {Sound::Open, Sound::Close},
    {Music::Open, Music::Close},
    {Input::Open, Input::Close},
    {StartFrameClock, nullptr},
    {CreateGUI, ReleaseGUI},
    {RunPreIntro, nullptr},
    {StartInputThread, StopInputThread},
    {Overlay::Open, Overlay::Close},
    {Image::Open, Image::Close},
    {Text::Open, Text::Close},
    {RunInitFunctions, nullptr},
};
constexpr int ModuleCount = sizeof(Modules) / sizeof(Modules[0]);

bool isOpen = false;

// Zero-initialised before any static initialiser runs, so registration works from them.
InitFunction initFunctions[MaxInitFunctions];
int initFunctionCount;
bool initFunctionsOverflowed;

MOriented* cameraObject = nullptr;
float timeScale = 1.0f;

void RunInitFunctions() {
    for (int i = 0; i < initFunctionCount; ++i) initFunctions[i]();
}

void CloseRows(int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (Modules[i].close != nullptr) Modules[i].close();
    }
}

// After a failed open: closes what opened, in reverse; a failure here is reported and the
// remaining rows still close, so the first Error is the one that reaches main.
void RollBack(int opened) {
    for (int i = opened - 1; i >= 0; --i) {
        if (Modules[i].close == nullptr) continue;
        try {
            Modules[i].close();
        } catch (const Error& error) {
            printf("While closing:\n%s\n", error.Message());
        }
    }
}

}  // namespace

void Open() {
    if (isOpen) return;
    if (initFunctionsOverflowed) throw Error("InitFunctionCount exceeded.");
    ScopedInputPause pause;  // the thread samples only once the game is fully open
    int opened = 0;
    try {
        for (; opened < ModuleCount; ++opened) Modules[opened].open();
    } catch (...) {
        RollBack(opened);
        throw;
    }
    isOpen = true;
}

void Close() {
    if (!isOpen) return;
    CloseMovie();
    StopInputThread();
    CloseRows(ModuleCount);
    initFunctionCount = 0;
    isOpen = false;
}

bool IsOpen() { return isOpen; }

void RegisterInitFunction(InitFunction function) {
    assert(function != nullptr && "RegisterInitFunction needs a function: pass the unit's init function");
    if (initFunctionCount == MaxInitFunctions) {
        initFunctionsOverflowed = true;  // reported by Open: throwing here would end the program before main
        return;
    }
    initFunctions[initFunctionCount++] = function;
}

void ResetInitFunctions() {
    initFunctionCount = 0;
    initFunctionsOverflowed = false;
}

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
    assert(count >= 1 && count <= 4 && "SetPlayerCount takes 1 to 4 players");
    playerCount = count;
}

int GetCurrentPlayer() { return currentPlayer; }

void SetCurrentPlayer(int player) {
    assert(player >= 0 && player <= 3 && "SetCurrentPlayer takes players 0 to 3");
    currentPlayer = player;
}
