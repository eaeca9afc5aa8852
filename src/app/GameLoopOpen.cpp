#include "app/GameLoopOpen.h"

#include <cstdio>

#include "app/GameLoopFrame.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Music.h"
#include "core/Render.h"
#include "core/Sound.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "game/Recording.h"
#include "game/UI.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Image.h"
#include "overlay/Overlay.h"
#include "overlay/Text.h"
#include "terrain/Regions.h"
#include "terrain/Surface.h"
#include "terrain/SurfaceCache.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Weather.h"
#include "world/Model.h"
#include "world/Particle.h"

namespace GameLoop {
namespace {

// One module's place in the open order; close may be null for a step with nothing to undo.
struct ModuleRow {
    void (*open)();
    void (*close)();
};

void LoadDefaultMountain();

// The open order; Close runs the rows backwards.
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
    {UI::Open, UI::Close},
    {Model::Open, Model::Close},
    {Game::Open, Game::Close},
    {Overlay::Open, Overlay::Close},
    {Image::Open, Image::Close},
    {Text::Open, Text::Close},
    {Terrain::Open, Terrain::Close},
    {TerrainMesh::Open, TerrainMesh::Close},
    {Regions::Open, Regions::Close},
    {Surface::Open, Surface::Close},
    {Particle::Open, Particle::Close},
    {Weather::Open, Weather::Close},
    {Recording::Open, Recording::Close},
    {RunInitFunctions, nullptr},
    {LoadDefaultMountain, Game::Clear},
};
constexpr int ModuleCount = sizeof(Modules) / sizeof(Modules[0]);

bool isOpen = false;

// The mountain the game starts on; its name is copied, as the load changes settings.
void LoadDefaultMountain() {
    const char* name = Config::GetString("DefaultMountain");
    Game::LoadMountain(name != nullptr ? name : "");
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
    CheckInitFunctions();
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
    ForgetInitFunctions();
    isOpen = false;
}

bool IsOpen() { return isOpen; }

}  // namespace GameLoop
