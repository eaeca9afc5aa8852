#pragma once
// Keyboard, mouse and joystick: per-sample device states, button press and release events
// read in windows of one tick, and the typed keys for text entry and the console.
//
// Threads: the event pump and the ticks run on the main thread; BuildState runs on the input
// thread (or on the main thread when it samples itself), always under the sample ring's lock.

#include <cstdint>

// Game button codes. Player p's menu block is 8p..8p+7: +4 up, +5 down, +6 right, +7 left.
enum GameButton {
    ButtonCtrl = 0,
    ButtonShift = 1,
    ButtonSpace = 2,
    ButtonAlt = 3,
    ButtonUp = 4,
    ButtonDown = 5,
    ButtonRight = 6,
    ButtonLeft = 7,
    ButtonPlayer1Up = 12,
    ButtonPlayer1Down = 13,
    ButtonPlayer1Right = 14,
    ButtonPlayer1Left = 15,
    ButtonPlayer2Up = 20,
    ButtonPlayer2Down = 21,
    ButtonPlayer2Right = 22,
    ButtonPlayer2Left = 23,
    ButtonPlayer3Up = 28,
    ButtonPlayer3Down = 29,
    ButtonPlayer3Right = 30,
    ButtonPlayer3Left = 31,
    ButtonReturn = 32,
    ButtonEscape = 33,
    ButtonF1 = 34,  // F1..F10 are 34..43
    ButtonF2 = 35,
    ButtonF3 = 36,
    ButtonF4 = 37,
    ButtonF5 = 38,
    ButtonF6 = 39,
    ButtonF7 = 40,
    ButtonF8 = 41,
    ButtonF9 = 42,
    ButtonF10 = 43,
    ButtonF12 = 45,
    GameButtonCount = 46,
    NoButton = 46
};

// Typed-key codes above the plain characters 1..127, pushed on a key press.
enum TypedKey {
    TypedInsert = 128,
    TypedEnd = 129,
    TypedDown = 130,
    TypedPageDown = 131,
    TypedLeft = 132,
    TypedRight = 134,
    TypedHome = 135,
    TypedUp = 136,
    TypedPageUp = 137,
    TypedDelete = 138,
    TypedF1 = 141,  // F1..F10 are 141..150
    TypedF12 = 152
};

// One sample's device state; every player's update receives the same one.
struct InputState {
    float lean;            // -1..1: +1 up, -1 down, minus the joystick's axis 1
    float rudder;          // -1..1: joystick axis 2 when "JoystickRudder" is on
    float steer;           // -1..1: keyboard steering ramp plus joystick axis 0
    float axis3;           // -1..1: joystick axis 3
    float mouseVelocityX;  // smoothed, pixels per second
    float mouseVelocityY;
    int mouseButtons;      // 1 left, 2 right, 4 middle
    uint8_t button[GameButtonCount];  // 1 held, 0 not
};

// One game tick's input: when it was taken, the step since the previous one and the state.
struct InputSample {
    int time;           // Timer::GetTicks when taken, ms
    int step;           // ms since the previous sample, 1..100
    float stepSeconds;  // step * 0.001
    InputState state;
};

struct ButtonEvent {
    int code;       // GameButton
    uint8_t state;  // 1 press, 0 release
};

namespace Input {

constexpr int EventRingSize = 100;
constexpr int TypedKeyCapacity = 19;

// Reads "JoystickRudder", clears the typed keys and every button slot, opens joystick
// "JoystickPort" (none when that fails) and zeroes the joystick's axes and buttons.
void Open();
// Closes the joystick. The input thread must have ended before.
void Close();

// Builds one sample's state; dt is the sample's step in seconds. Caller holds the ring lock.
void BuildState(InputState* out, float dt);

// Sets a button slot (codes above 45 are ignored), counts a press when count is set, and
// queues the event {code, state}; a full event ring drops it.
void SetButton(int code, uint8_t state, bool count);
// Presses counted for code since Open.
int GetPressCount(int code);

// The window's i-th event into out and i + 1; 0 when i is past the window's end.
int GetButtonEvent(int i, ButtonEvent* out);
// The state of the first press of code in the window, else 0.
uint8_t WasButtonPressed(int code);
// Clears the typed keys; the events queued since the last call become the next window.
void NextEventWindow();
// Clears the typed keys and drops every queued event.
void FlushEvents();
// The number of the current window: NextEventWindow and FlushEvents count on from it, never
// back, so code that several objects run in one tick can answer a press once per window.
int GetEventWindowNumber();

void SetCtrlDown(bool down);
bool IsCtrlDown();

// Mouse position and button mask from the event pump.
void SetMouse(int x, int y, int mask);
void GetMouse(float* x, float* y, int* mask);
// The smoothed velocity from the main loop, in pixels per second.
void SetMouseVelocity(float vx, float vy);

// Appends a typed key (codes 1..255, stored as char); when 19 are held the oldest goes.
void PushTypedKey(char code);
// Copies at most size - 1 typed keys and a terminator into buf; returns the count.
// Read the codes through unsigned char: 128 and above are the TypedKey codes.
int GetTypedKeys(char* buf, int size);

// The game button of an SDL key symbol; NoButton for none.
int ButtonForKey(int keySymbol);
// The TypedKey code of an SDL key symbol; 0 for none.
int TypedKeyForKey(int keySymbol);

// The joystick dead zone: |a| < 0.1 gives 0, the rest maps linearly onto 0..1.
float DeadZone(float a);
// One step of the keyboard steering ramp: s returns toward 0 at 3 per second, then LEFT and
// RIGHT push it at 6 per second; the result is clamped to -1..1.
float StepSteeringRamp(float s, bool left, bool right, float dt);

// Stores a joystick reading (axes -1..1, buttons 0..3 as a bit mask) as the device poll does;
// tests set it without a device, since the poll overwrites it only while a joystick is open.
void SetJoystickState(const float axes[4], int buttonMask);

}  // namespace Input
