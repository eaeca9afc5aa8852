#pragma once
// What the modules share of the game loop: the init-function registry, the frame clock and view
// counter, the camera object, the game-time scale and the players. The loop itself (open order,
// frames and ticks) is the program's, in src/app; it sets what is read here.

class MOriented;

namespace GameLoop {

using InitFunction = void (*)();
constexpr int MaxInitFunctions = 100;

// Appends an init function, run in registration order when the game loop opens. Safe from static
// initialisers: the 101st is not stored but recorded, and CheckInitFunctions throws.
void RegisterInitFunction(InitFunction function);
// Throws "InitFunctionCount exceeded." after an overflow (the loop's open calls it first).
void CheckInitFunctions();
// Runs the registered functions in registration order.
void RunInitFunctions();
// Forgets the registered functions (the loop's close); a recorded overflow stays.
void ForgetInitFunctions();
// Test hook: forgets every registered function and a recorded overflow.
void ResetInitFunctions();

// Frame time: ms since the frame clock started, set by the frame at its start.
int GetTime();
void SetTime(int ms);
// Viewports drawn so far; NextViewCounter counts one more (the frame, per viewport) and gives it.
int GetViewCounter();
int NextViewCounter();

// The object the frame renders from (null: the default camera at the origin).
void SetCameraObject(MOriented* object);
MOriented* GetCameraObject();

// Game-time scale: 1 normal, 0 frozen, 3 and -3 fast forward and rewind in playback.
float GetTimeScale();
void SetTimeScale(float scale);

}  // namespace GameLoop

// Players sharing the screen, 1..4, and the one whose state the current code works on, 0..3.
int GetPlayerCount();
void SetPlayerCount(int count);
int GetCurrentPlayer();
void SetCurrentPlayer(int player);
