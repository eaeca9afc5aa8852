#include "app/GameLoopFrame.h"

#include <GL/gl.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "app/ConsoleRender.h"
#include "app/FrameStatistics.h"
#include "app/MusicCaption.h"
#include "core/Avi.h"
#include "core/Config.h"
#include "core/Console.h"
#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Geometry.h"
#include "core/Input.h"
#include "core/InputThread.h"
#include "core/Music.h"
#include "core/ProgramState.h"
#include "core/Render.h"
#include "core/RenderState.h"
#include "core/ScreenCapture.h"
#include "core/Timer.h"
#include "core/Utility.h"
#include "core/View.h"
#include "game/Game.h"
#include "game/Recording.h"
#include "game/UI.h"
#include "overlay/Overlay.h"
#include "terrain/Surface.h"
#include "terrain/TerrainMeshRender.h"
#include "terrain/TerrainMeshUpdate.h"
#include "terrain/Weather.h"
#include "world/Model.h"
#include "world/Object.h"
#include "world/BoarderShadow.h"
#include "world/Particle.h"

namespace GameLoop {
namespace {

constexpr int MaxTicksPerFrame = 30;
constexpr int MovieMicrosecondsPerFrame = 33333;
constexpr float FarPassNear = 85.3815f;
constexpr float NearPassNear = 0.3f;
constexpr float NearPassFarAfterFarPass = 94.86833f;
constexpr float ShortestFarPass = 500.0f;

// A step of one viewport's drawing; viewport is the player index.
using ViewStep = void (*)(View& view, int viewport);
// A step of one tick's game work.
using TickStep = void (*)(const InputSample& s);

// The game work of a tick, in order; the recorder stamps only while recording.
const std::initializer_list<TickStep> TickSteps = {
    [](const InputSample& s) { Recording::Update(s.time); },
    Music::Tick,
    UI::Update,
    Game::Update,
    Model::UpdateObjects,
    Particle::Update,
    Weather::UpdateClouds,
    Surface::Update,
    Overlay::Update,
};

// Each viewport's drawing, in order. Preparation runs before the fog and the depth passes; the
// scene effects after them, before Render::PostSceneHook; the layers after the hook.
const std::initializer_list<ViewStep> ViewPreparation = {
    [](View& view, int) { TerrainMesh::Update(view); },
};
const std::initializer_list<ViewStep> FarPassSteps = {
    [](View& view, int) { Weather::RenderSky(view); },
    [](View& view, int) { TerrainMesh::Render(view); },
    [](View& view, int) { Model::RenderObjects(view); },
};
const std::initializer_list<ViewStep> NearPassSteps = {
    [](View& view, int) { TerrainMesh::Render(view); },
    [](View& view, int) { Model::RenderObjects(view); },
};
const std::initializer_list<ViewStep> SceneEffectSteps = {
    [](View& view, int) {
        if (Config::GetBool("BoarderShadow")) BoarderShadow::Render(view);
    },
    [](View& view, int) { Particle::Render(view); },
    [](View& view, int viewport) { Weather::RenderSnow(view, viewport == 0); },
};
const std::initializer_list<ViewStep> LayerSteps = {
    [](View& view, int viewport) { UI::Render(view, viewport); },
    [](View& view, int) { Music::RenderCaption(view); },
    [](View& view, int) { Console::Render(view); },
};

struct Rect {
    int x, y, width, height;
};

int clockBase = 0;
int frameTime = 0;
int previousFrameTime = 0;
// Read by the frame-rate statistics: one entry per viewport drawn.
FrameTimeEntry frameTimes[FrameTimeRingSize];
int frameTimePosition = 0;
InputSample currentSample;

Utility::FilePtr movieFile;
std::unique_ptr<AVIWriter> movieWriter;
int capturedFrames = 0;

// The frame time here and where the modules read it (GameLoop::GetTime).
void SetFrameTime(int ms) {
    frameTime = ms;
    SetTime(ms);
}

void RunSteps(const std::initializer_list<ViewStep>& steps, View& view, int viewport) {
    for (ViewStep step : steps) step(view, viewport);
}

bool IsRecordingMovie() {
    const char* path = Config::GetString("RecordMoviePath");
    return path != nullptr && path[0] != 0;
}

// While a movie is recorded: one tick on the newest sample with a fixed step, so the movie
// plays at its own frame rate whatever the real one was.
void TickMovieFrame(int step) {
    do {
        TakeInputSample(&currentSample);
    } while (QueuedInputSamples() > 0);
    currentSample.time = frameTime;
    currentSample.step = step;
    Tick(currentSample);
}

// False when "LimitUpdateRate" found nothing to tick: the frame then draws nothing.
bool TickQueuedSamples() {
    int taken = 0;
    for (; taken < MaxTicksPerFrame && QueuedInputSamples() > 0; ++taken) {
        TakeInputSample(&currentSample);
        Tick(currentSample);
    }
    if (!Config::GetBool("LimitUpdateRate")) {
        TakeInputSample(&currentSample);
        Config::SetInt("LastUpdateBeforeRender", 1);
        Tick(currentSample);
        return true;
    }
    if (taken == 0) return false;
    Config::SetInt("LastUpdateBeforeRender", 1);
    return true;
}

// Split screen in GL window coordinates (origin bottom left); halves round toward zero.
Rect ViewportRect(int players, int player, int w, int h) {
    int halfW = w / 2, halfH = h / 2;
    switch (players) {
    case 1: return {0, 0, w, h};
    case 2: return player == 0 ? Rect{0, halfH, w, halfH} : Rect{0, 0, w, halfH};
    case 3: {
        const Rect rects[3] = {{0, halfH, w, halfH}, {0, 0, halfW, halfH}, {halfW, 0, halfW, halfH}};
        return rects[player];
    }
    default: {
        const Rect rects[4] = {{0, halfH, halfW, halfH}, {halfW, halfH, halfW, halfH}, {0, 0, halfW, halfH},
                               {halfW, 0, halfW, halfH}};
        return rects[player];
    }
    }
}

// The camera's forward, up and position: the camera object's X and Y axes and location, else
// the default pose along x from the origin. Unusable axes fall back together, an unusable
// location on its own.
void CameraPose(vec3* direction, vec3* up, vec3* position) {
    *direction = XAxis;
    *up = YAxis;
    *position = ZeroVector;
    const MOriented* camera = GetCameraObject();
    if (camera == nullptr) return;
    const matrix33& axes = camera->matrix.R;
    if (!vec3::IsOutOfRange(axes.X) && !vec3::IsOutOfRange(axes.Y)) {
        *direction = axes.X;
        *up = axes.Y;
    }
    if (!vec3::IsOutOfRange(camera->GetLocation())) *position = camera->GetLocation();
}

// The view's half-angle tangents, read from its side planes so the projection matches them.
float TanHalfWidth(const View& view) { return view.planes[1].normal.z / -view.planes[1].normal.x; }
float TanHalfHeight(const View& view) { return view.planes[3].normal.z / -view.planes[3].normal.y; }

// The perspective of the view's frustum between n and f. The camera looks along +z; the negative
// first entry mirrors x so the camera's x axis points left on the screen.
void LoadProjection(const View& view, float n, float f) {
    GLfloat m[16] = {};
    m[0] = -1.0f / TanHalfWidth(view);
    m[5] = 1.0f / TanHalfHeight(view);
    m[10] = (n + f) / (f - n);
    m[11] = 1.0f;
    m[14] = -2.0f * n * f / (f - n);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
}

// The visibility: how far the depth passes reach.
float VisibilityDistance() { return Weather::GetFogDistance(); }

// Linear fog from the camera to the visibility in the horizon's colour, when "Fog" is set; the
// passes switch it off and on as they need.
void SetUpFog() {
    if (!Config::GetBool("Fog")) return;
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, Weather::GetFogDistance());
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogfv(GL_FOG_COLOR, Weather::GetFogColor());
}

// The whole window, once a frame, to the horizon's colour: beyond a short visibility, where no
// sky is drawn, the world fades into it.
void ClearFrameToHorizon() {
    Render::SetViewport();
    Render::ClearFrame(Weather::GetFogColor());
}

// The far pass (when the visibility allows it) and the near pass, with the depth buffer
// cleared between them so each has its full depth precision.
void DrawDepthPasses(View& view, int viewport) {
    float distance = std::min(VisibilityDistance(), View::DefaultFar);
    float nearPassFar = distance;
    if (distance >= ShortestFarPass && !Config::GetBool("ZSinglePass")) {
        View::SetDepthRange(view, FarPassNear, distance);
        LoadProjection(view, FarPassNear, distance);
        glDisable(GL_FOG);
        RunSteps(FarPassSteps, view, viewport);
        nearPassFar = NearPassFarAfterFarPass;
    }
    Render::ClearDepth();
    View::SetDepthRange(view, NearPassNear, nearPassFar);
    LoadProjection(view, NearPassNear, nearPassFar);
    RunSteps(NearPassSteps, view, viewport);
    glDisable(GL_FOG);
}

void RecordFrameTime(int step) {
    frameTimes[frameTimePosition] = FrameTimeEntry{frameTime, step};
    frameTimePosition = (frameTimePosition + 1) % FrameTimeRingSize;
}

void SaveRequestedFrame() {
    const char* name = Config::GetString("SaveFramePPM");
    if (name == nullptr || name[0] == 0) return;
    Render::WritePPMFrame(name);
    Config::SetString("SaveFramePPM", nullptr);
}

void DrawViewport(int viewport, const Rect& rect, int step) {
    SetCurrentPlayer(viewport);
    View view;
    view.viewCounter = NextViewCounter();
    view.time = currentSample.time;
    vec3 direction, up, position;
    CameraPose(&direction, &up, &position);
    View::SetCamera(view, direction, up, position);
    View::SetFrustum(view, Config::GetFloat("ViewAngle"), Render::GetScreenWidth(), Render::GetScreenHeight(),
                     rect.width, rect.height);
    if (viewport == 0) ClearFrameToHorizon();
    Render::EnableZBuffer();
    Render::ApplyState();
    glDepthMask(GL_TRUE);
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LoadCameraMatrix(direction, up, position);
    RunSteps(ViewPreparation, view, viewport);
    SetUpFog();
    DrawDepthPasses(view, viewport);
    RunSteps(SceneEffectSteps, view, viewport);
    Render::PostSceneHook();
    RunSteps(LayerSteps, view, viewport);
    RecordFrameTime(step);
    DrawFrameStatistics(frameTimes, frameTimePosition, frameTime, step,
                        GetCameraObject() != nullptr ? &position : nullptr);
    Overlay::Render();
}

void RunDebugKeys() {
    bool ctrl = Input::IsCtrlDown();
    bool f4 = Input::WasButtonPressed(ButtonF4) != 0;
    bool f5 = Input::WasButtonPressed(ButtonF5) != 0;
    if (ctrl && f4) Config::SetInt("F4Pressed", 1);
    if (ctrl && f5) Config::Toggle("Snowfall");
    if (f5) Config::Toggle("RecordMoviePause");
}

}  // namespace

void StartFrameClock() {
    clockBase = Timer::GetTicks();
    SetFrameTime(0);
    previousFrameTime = 0;
    currentSample = InputSample{};
}

void Frame() {
    SetFrameTime(Timer::GetTicks() - clockBase);
    int step;
    if (IsRecordingMovie()) {
        step = capturedFrames % 3 == 0 ? 34 : 33;  // three frames make 100 ms
        SetFrameTime(previousFrameTime + step);
        TickMovieFrame(step);
    } else {
        step = frameTime - previousFrameTime;
        if (!TickQueuedSamples()) return;
    }
    previousFrameTime = frameTime;
    if (IsQuitRequested()) return;
    int players = GetPlayerCount();
    for (int i = 0; i < players; ++i) {
        DrawViewport(i, ViewportRect(players, i, Render::GetScreenWidth(), Render::GetScreenHeight()), step);
    }
    // Once a frame, after the last viewport: a whole image of every player's view.
    if (IsRecordingMovie() && !Config::GetBool("RecordMoviePause")) CaptureMovieFrame();
    SaveRequestedFrame();
    Render::ShowFrame();
    Config::SetInt("F4Pressed", 0);
}

void Tick(const InputSample& s) {
    Console::HandleKeys();
    if (!Console::IsOpen()) {
        for (TickStep step : TickSteps) step(s);
        RunDebugKeys();
    }
    Input::NextEventWindow();
}


void LoadCameraMatrix(const vec3& direction, const vec3& up, const vec3& position) {
    matrix cameraToWorld(matrix33::FromColumns(-vec3::Cross(direction, up), up, direction), position);
    matrix::InvertOrthonormal(cameraToWorld);
    Render::MultMatrix(cameraToWorld);
}

void CaptureMovieFrame() {
    int width = Render::GetScreenWidth(), height = Render::GetScreenHeight();
    if (movieWriter == nullptr) {
        const char* path = Config::GetString("RecordMoviePath");
        if (path == nullptr) path = "";
        movieFile.reset(fopen(path, "wb"));
        if (movieFile == nullptr) throw Error("Couldn't open movie file %s", path);
        movieWriter = std::make_unique<AVIWriter>();
        movieWriter->Open(movieFile.get(), width, height, MovieMicrosecondsPerFrame);
    }
    movieWriter->AddFrame(Render::GrabFrame(), width, height);
    ++capturedFrames;
}

void CloseMovie() {
    if (movieWriter == nullptr) return;
    movieWriter->Close();
    movieWriter.reset();
    if (fclose(movieFile.release()) != 0) Console::Printf("Couldn't finish the movie file.");
    capturedFrames = 0;
}

}  // namespace GameLoop
