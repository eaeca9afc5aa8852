#pragma once
// The running game: opens every module in a fixed order and closes them in reverse, samples
// input on its own thread into a ring of input samples, and runs the frames and their ticks.

#include "core/Input.h"

class GameGUI;
class GG_Movie;
class GG_Player;
class MOriented;
struct vec3;

namespace GameLoop {

using InitFunction = void (*)();
constexpr int MaxInitFunctions = 100;
constexpr int InputRingSize = 16;  // holds at most 15 samples

// --- Start-up and shut-down -----------------------------------------------------

// Opens the modules, starts the input thread, runs the init functions and loads the default
// mountain; nothing when already open. On a failure everything opened so far is closed again,
// in reverse, and the Error passes on.
void Open();
// Stops and joins the input thread, then closes the modules in reverse open order; nothing
// when not open.
void Close();
bool IsOpen();

// Appends an init function, run in registration order by Open. Safe from static initialisers:
// the 101st is not stored but recorded, and Open throws "InitFunctionCount exceeded.".
void RegisterInitFunction(InitFunction function);
// Test hook: forgets every registered function and a recorded overflow.
void ResetInitFunctions();

// The object the frame renders from (null: the default camera at the origin).
void SetCameraObject(MOriented* object);
MOriented* GetCameraObject();

// Game-time scale: 1 normal, 0 frozen, 3 and -3 fast forward and rewind in playback.
float GetTimeScale();
void SetTimeScale(float scale);

// --- Frame and tick ----------------------------------------------------------------

// Frame time 0 from now; clears the frame state. Open calls it once the devices are open.
void StartFrameClock();
// One frame: ticks the queued samples, then draws every player's viewport and swaps.
void Frame();
// One game step on sample s; the event window advances last, also with the console open.
void Tick(const InputSample& s);
// Frame time: ms since Open, set at the start of each frame.
int GetTime();
// Viewports drawn so far.
int GetViewCounter();
// Multiplies the inverse of the camera transform (X = -(d x u), Y = u, Z = d, origin p) onto
// the current GL matrix.
void LoadCameraMatrix(const vec3& direction, const vec3& up, const vec3& position);
// Appends the current frame buffer to the movie named by "RecordMoviePath".
void CaptureMovieFrame();
// Finishes a recorded movie's file, if one is being written.
void CloseMovie();

// --- Frame statistics ---------------------------------------------------------------------

constexpr int FrameTimeRingSize = 200;

// One viewport drawn: the frame time and that frame's step, ms.
struct FrameTimeEntry {
    int time;
    int step;
};

// Queues the texts (and draws the frame-time graph) of "ShowFrameRate", "ShowRenderStats" and
// "ShowViewerLocation" for the current viewport. ring holds FrameTimeRingSize entries with the
// next write at position (the oldest); the entry before it is this frame's. cameraPosition is
// null without a camera object.
void DrawFrameStatistics(const FrameTimeEntry* ring, int position, int frameTime, int step,
                         const vec3* cameraPosition);

// --- GUI ---------------------------------------------------------------------------------

// The one GameGUI instance: made at the screen size with the file prefix "gui/"; null while the
// game loop is closed.
GameGUI* GetGUI();
// Makes the instance (Open's step after the input module); nothing when it exists.
void CreateGUI();
// Releases the cached movies and then the instance.
void ReleaseGUI();
// Plays "preintro.ggm" modally (Open's step after CreateGUI).
void RunPreIntro();

// Loads a movie and plays it modally to its end; throws "Can't load movie file '<name>'." when it
// does not load. The input thread is paused throughout.
void RunMovieFile(const char* name);
// Plays a loaded movie modally, full screen, to its end; no input is read meanwhile.
void RunMovie(GG_Movie* movie);
// Loads a movie into the movie cache unless a movie of that name is cached; throws as RunMovieFile.
void PreloadMovie(const char* name);
// A looping player for the cached movie of that name, or for the movie loaded now; the caller
// owns the player. Throws as RunMovieFile; null when the GUI cannot make a player.
GG_Player* CreateMoviePlayer(const char* name);
// Movies in the cache.
int GetCachedMovieCount();

// Bracket 2-D drawing: both GL matrices pushed and loaded with the identity, depth and alpha test
// off, no texture. End2D pops them and tells the render-state cache what GUI drawing changed.
void Begin2D();
void End2D();
// Scales the current GL matrix so GUI drawing keeps its proportions in the current GL viewport
// (the GUI assumes the viewport it was made with); nothing without the instance.
void ApplyGUIViewport();
// The GUI units the current GL viewport spans from its centre: (w/h, 1) when at least as wide as
// high, else (1, h/w).
void GetViewportExtent(float out[2]);

// --- Input thread and sample ring ----------------------------------------------------------

// Starts the sampling thread; throws "Can't create thread to poll input." when it cannot.
void StartInputThread();
// Sets the stop flag and joins the thread; nothing when it is not running.
void StopInputThread();
// From StartInputThread until the thread has ended.
bool IsInputThreadRunning();
// Pops the oldest queued sample into out; on an empty ring samples input now first.
void TakeInputSample(InputSample* out);
// Samples waiting in the ring (0..15).
int QueuedInputSamples();
// While paused at least once the thread takes no samples. Resume without a matching pause
// is a programming error and aborts.
void PauseInputs();
void ResumeInputs();
int GetInputPauseCount();
// The step of a sample taken d ms after the previous one: 1..100.
int ClampSampleStep(int d);

// Pauses the input thread for its scope, so an exception still resumes it.
class ScopedInputPause {
public:
    ScopedInputPause() { PauseInputs(); }
    ~ScopedInputPause() { ResumeInputs(); }
    ScopedInputPause(const ScopedInputPause&) = delete;
    ScopedInputPause& operator=(const ScopedInputPause&) = delete;
};

}  // namespace GameLoop

// Players sharing the screen, 1..4, and the one whose state the current code works on, 0..3.
int GetPlayerCount();
void SetPlayerCount(int count);
int GetCurrentPlayer();
void SetCurrentPlayer(int player);
