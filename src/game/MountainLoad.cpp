/*
 * Loads a mountain by running a fixed table of steps over one shared Load, and unloads it with a
 * second table. The order of the load table carries the dependencies: file names are formed before
 * the file is opened, and the sections are read in turn from one stream, so each reader has to
 * leave it where the next begins. Captions and the progress handler redraw the loading screen
 * while the steps run. A step fails by throwing, upon which LoadMountain releases the loading
 * screen and passes the exception on.
 */
#include "game/MountainLoad.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Lua.h"
#include "core/Render.h"
#include "core/Timer.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/LightmapCache.h"
#include "game/LocalHighScores.h"
#include "game/MountainFile.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/UI.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Overlay.h"
#include "terrain/LoadProgress.h"
#include "terrain/Regions.h"
#include "terrain/Surface.h"
#include "terrain/SurfaceCache.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Topography.h"
#include "terrain/Weather.h"
#include "world/Model.h"
#include "world/Snowboarder.h"
#include "world/StartLocation.h"

namespace Game {
namespace {

const char LoadingMovie[] = "loading_message.ggm";
constexpr int StepCaptionId = 500;
constexpr int GeneralCaptionId = 501;
constexpr int RedrawInterval = 99;  // ms an unforced redraw waits for
constexpr int LongestRedrawStep = 200;
// With the four characters of ".qvt" or ".dat" a file name comes to 255 at most.
constexpr size_t MaxNameLength = 251;

// What the steps of one load share.
struct Load {
    std::string name;
    std::string cacheName;     // "<name>.dat"
    std::string mountainName;  // "<name>.qvt"
    struct stat mountainStatus;
    // Owned by the load, so a step that throws needs no closing of its own.
    Utility::FilePtr file;
};

using LoadStep = void (*)(Load& load);

std::string mountainName;
bool hasMountain = false;
// Null outside a load, and during one when the movie could not be created; the caption and redraw
// functions then return at once.
GG_Player* loadingPlayer = nullptr;
int lastRedraw = 0;

void Caption(const char* id, const char* fallback) { SetLoadingCaption(UI::GetText(id, fallback)); }

void RunMountainScript(const std::string& name, const char* script) {
    char path[1000];
    // PointAtMountain gets here before CheckNameLength has run, so the bound of snprintf is what
    // keeps a long name inside the buffer.
    snprintf(path, sizeof path, "PROGDIR:data/%s/%s", name.c_str(), script);
    Lua::DoFile(path);
}

void ReleaseLoadingPlayer() {
    if (loadingPlayer != nullptr) loadingPlayer->release();
    // The null makes a second call harmless to the player: when a step after HideLoadingScreen
    // throws, LoadMountain's handler calls this again.
    loadingPlayer = nullptr;
}

// The name a data file is opened under: in the mountain's directory when it is there.
std::string DataFilePath(const std::string& name) {
    std::string prefixed = std::string(Utility::GetDataPrefix()) + name;
    struct stat status;
    // Falls back to the plain name when there is no prefix or no such file under it.
    return Utility::GetDataPrefix()[0] != '\0' && stat(prefixed.c_str(), &status) == 0 ? prefixed : name;
}

// The cache goes beside the mountain file, in the mountain's directory when the file is there.
std::string CachePath(const Load& load) {
    // DataFilePath gives back the plain name unless it found the file under the prefix, so a
    // difference means that it is there.
    bool inMountainDirectory = DataFilePath(load.mountainName) != load.mountainName;
    return inMountainDirectory ? Utility::GetDataPrefix() + load.cacheName : load.cacheName;
}

// --- The load, step by step ------------------------------------------------------------------

void ShowLoadingScreen(Load&) {
    loadingPlayer = GameLoop::CreateMoviePlayer(LoadingMovie);
    if (loadingPlayer == nullptr) return;
    loadingPlayer->getMovie()->setActorText(GeneralCaptionId, UI::GetText("loading_caption", "loading..."));
    UpdateLoadingScreen(true);
    UpdateLoadingScreen(false);
}

void KeepName(Load& load) {
    // LoadLocalHighScores needs this later, as the scores' file is named after GetMountainName.
    // The name stays set when a later step throws, until ClearRunState.
    mountainName = load.name;
    hasMountain = true;
}

void PointAtMountain(Load& load) {
    // The prefix has to be set before the cache and mountain paths are worked out, because
    // DataFilePath looks under it.
    Utility::SetDataPrefix(load.name.c_str());
    Config::SetScope(load.name.c_str());
    RunMountainScript(load.name, "preload.lua");
}

void LoadSurfaceTypes(Load&) {
    Caption("surface_textures_caption", "surface textures");
    Surface::LoadTypes();
}

void CheckNameLength(Load& load) {
    if (load.name.size() > MaxNameLength) throw Error("Game::LoadMountain: mountain name too long.");
}

void FormFileNames(Load& load) {
    load.cacheName = load.name + ".dat";
    load.mountainName = load.name + ".qvt";
}

void ResetWeather(Load&) { Weather::Reset(); }

void ResetShadeTable(Load&) { Lua::DoString("shadetable_reset('shadetable.psd')"); }

void NoteModificationTime(Load& load) {
    if (Utility::StatFile(load.mountainName.c_str(), &load.mountainStatus) != 0) load.mountainStatus = {};
}

void OpenMountainFile(Load& load) {
    load.file.reset(Utility::OpenFile(load.mountainName.c_str(), "rb"));
    if (load.file == nullptr) throw Error("Can't open mountain data file '%s' for input.", load.mountainName.c_str());
}

void ReadHeader(Load& load) { MountainFile::ReadHeader(load.file.get(), load.mountainName.c_str()); }

void ReadTopography(Load& load) {
    Caption("topography_caption", "topography");
    const uint32_t code = TerrainMesh::Load(load.file.get(), load.mountainName.c_str());
    // Shows the low 16 bits: a code of 0x12345678 is printed as 22136.
    if (Config::GetBool("ShowCheckCode")) Console::Printf("checkcode = %d\n", static_cast<int>(code & 0xFFFF));
}

void ReadCoverage(Load& load) {
    LightmapCache cache(CachePath(load), DataFilePath(load.mountainName));
    Caption("terrain_coverage_caption", "terrain coverage");
    Terrain::LoadCoverage(load.file.get(), load.mountainName.c_str(), &cache);
    // Reached when the coverage was read without an exception; a throw in LoadCoverage skips it
    // and leaves the old cache in place. A failed commit does not stop the load.
    cache.Commit();
}

void ReadModelTables(Load& load) {
    Caption("models_caption", "models");
    // The two tables follow each other in the file, so these calls cannot change places.
    Model::LoadGModels(load.file.get(), load.mountainName.c_str());
    Model::LoadSModels(load.file.get(), load.mountainName.c_str());
}

void ReadObjects(Load& load) {
    Caption("objects_caption", "objects");
    Model::Load(load.file.get(), load.mountainName.c_str());
}

void ReadRegions(Load& load) {
    Caption("regions_caption", "regions");
    Regions::Load(load.file.get(), load.mountainName.c_str());
}

void CloseMountainFile(Load& load) { load.file.reset(); }

// Runs long before LoadLocalHighScores, so the previous mountain's scores are gone even if the
// load fails in between.
void ClearLocalHighScores(Load&) { LocalHighScores::Clear(); }
void ClearRecordings(Load&) { Recording::Clear(); }
void RunMountainInitFunctions(Load&) { RunInitFunctions(); }
void TellModesLoaded(Load&) { UI::MountainLoaded(); }
void StartPlayersRuns(Load&) { StartPlayersOnTheirRuns(); }
void StartCurrentRun(Load&) { StartRun(GetCurrentRun()); }
void LoadLocalHighScores(Load&) { LocalHighScores::Load(); }
void RunMountainPostLoadFunctions(Load&) { RunPostLoadFunctions(); }
void HideLoadingScreen(Load&) { ReleaseLoadingPlayer(); }
void LoadRunTexts(Load&) { StartLocation::LoadRunTexts(); }
void RunPostload(Load& load) { RunMountainScript(load.name, "postload.lua"); }
void RunDefaultWeather(Load&) { Lua::DoFile("cloudy.lua"); }

// The load's steps in order; the input thread is paused around all of them.
const LoadStep LoadSteps[] = {
    ShowLoadingScreen,
    KeepName,
    PointAtMountain,
    LoadSurfaceTypes,
    CheckNameLength,
    FormFileNames,
    ClearLocalHighScores,
    ClearRecordings,
    ResetWeather,
    ResetShadeTable,
    RunMountainInitFunctions,
    TellModesLoaded,
    NoteModificationTime,
    OpenMountainFile,
    ReadHeader,
    ReadTopography,
    ReadCoverage,
    ReadModelTables,
    ReadObjects,
    ReadRegions,
    CloseMountainFile,
    RunMountainPostLoadFunctions,
    LoadRunTexts,
    StartPlayersRuns,
    StartCurrentRun,
    LoadLocalHighScores,
    HideLoadingScreen,
    RunPostload,
    RunDefaultWeather,
};

// --- The unload ----------------------------------------------------------------------------------

void ClearRunState() {
    // The last step of the unload, so the steps before it can still ask for the mountain's name.
    ClearRuns();
    mountainName.clear();
    hasMountain = false;
}

using ClearStep = void (*)();

// The unload's steps in order.
const ClearStep ClearSteps[] = {
    SavePlayers,
    RunClearFunctions,
    UI::MountainCleared,
    Snowboarder::ClearPlayerTable,
    TerrainMesh::Clear,
    Surface::Clear,
    Regions::Clear,
    Terrain::Clear,
    Model::Clear,
    Overlay::Clear,
    ClearRunState,
};

void DrawLoadingScreen(int elapsed) {
    glViewport(0, 0, Render::GetScreenWidth(), Render::GetScreenHeight());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GameLoop::Begin2D();
    // The player must not be null; UpdateLoadingScreen tests it before coming here.
    loadingPlayer->play(elapsed);
    GameLoop::End2D();
    Render::ShowFrame();
}

// The progress handler takes no argument, so the choice not to force a redraw is fixed here;
// frequent progress calls are thereby thinned out.
void UpdateLoadingScreenUnforced() { UpdateLoadingScreen(false); }

const bool progressConnected = (GameLoop::RegisterInitFunction(ConnectLoadProgress), true);

}  // namespace

void ConnectLoadProgress() { LoadProgress::SetHandler(UpdateLoadingScreenUnforced); }

void LoadMountain(const char* name) {
    CheckFunctionLists();
    // The pause lasts as long as this object, so it ends on a normal return and on an exception
    // alike.
    GameLoop::ScopedInputPause pause;
    Load load{name, {}, {}, {}, nullptr};  // a copy: name may be a settings text the steps replace
    try {
        for (LoadStep step : LoadSteps) step(load);
    } catch (...) {
        ReleaseLoadingPlayer();
        throw;
    }
}

void Clear() {
    for (ClearStep step : ClearSteps) step();
}

// The pointer goes stale once the name is changed by another load or cleared by the unload, so
// callers that keep the name need a copy. Null, not an empty text, means that there is no
// mountain.
const char* GetMountainName() { return hasMountain ? mountainName.c_str() : nullptr; }

void SetLoadingCaption(const char* caption) {
    if (loadingPlayer == nullptr) return;
    loadingPlayer->getMovie()->setActorText(StepCaptionId, caption);
    // Forced, so that a new caption shows even if the last redraw was a moment ago.
    UpdateLoadingScreen(true);
}

void UpdateLoadingScreen(bool force) {
    if (loadingPlayer == nullptr) return;
    int now = Timer::GetTicks();
    int elapsed = now - lastRedraw;
    // An unforced call 99 ms after the last redraw returns and one at 100 ms draws. The time of
    // the last redraw is left alone on return, so the short waits add up.
    if (!force && elapsed <= RedrawInterval) return;
    lastRedraw = now;
    // After a step that took 1500 ms the movie moves on by 200 ms, not by the whole gap, so its
    // animation does not jump.
    DrawLoadingScreen(std::min(elapsed, LongestRedrawStep));
}

}  // namespace Game
