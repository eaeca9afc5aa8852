/*
 * Turns SDL key symbols, mouse reports and joystick readings into two views of input: the state
 * held at a sample, and the presses and releases that happened between ticks. SetButton feeds
 * both, storing the state in an atomic slot and queueing an event in a ring guarded by eventLock.
 * BuildState merges slots, mouse values and the joystick into one InputState, carrying the
 * steering ramp and the previous state over from sample to sample. NextEventWindow exposes the
 * queued events to one tick, which GetButtonEvent and WasButtonPressed then read without consuming
 * them. Open must come before the first BuildState.
 */
#include "core/Input.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <cstring>
#include <mutex>

#include "core/Config.h"

namespace Input {
namespace {

// --- Key tables --------------------------------------------------------------

constexpr int FirstButtonKey = 13;
// The button range runs from SDLK_RETURN to SDLK_LALT, the lowest and highest symbols in
// ButtonKeys; a key outside it needs wider bounds here.
constexpr int LastButtonKey = 308;
constexpr int FirstTypedKey = 127;
constexpr int LastTypedKey = 293;

// Several symbols may share one code, but a symbol listed twice in a table would keep only its
// last code.
struct KeyCode {
    int key;
    int code;
};

constexpr KeyCode ButtonKeys[] = {
    {SDLK_RCTRL, ButtonCtrl},     {SDLK_LCTRL, ButtonCtrl},
    {SDLK_RSHIFT, ButtonShift},   {SDLK_LSHIFT, ButtonShift},
    {SDLK_SPACE, ButtonSpace},    {SDLK_RALT, ButtonAlt},
    {SDLK_LALT, ButtonAlt},       {SDLK_UP, ButtonUp},
    {SDLK_KP8, ButtonUp},         {SDLK_DOWN, ButtonDown},
    {SDLK_KP2, ButtonDown},       {SDLK_RIGHT, ButtonRight},
    {SDLK_KP6, ButtonRight},      {SDLK_LEFT, ButtonLeft},
    {SDLK_KP4, ButtonLeft},       {SDLK_e, ButtonPlayer1Up},
    {SDLK_d, ButtonPlayer1Down},  {SDLK_f, ButtonPlayer1Right},
    {SDLK_s, ButtonPlayer1Left},  {SDLK_i, ButtonPlayer2Up},
    {SDLK_k, ButtonPlayer2Down},  {SDLK_l, ButtonPlayer2Right},
    {SDLK_j, ButtonPlayer2Left},  {SDLK_g, ButtonPlayer3Up},
    {SDLK_b, ButtonPlayer3Down},  {SDLK_n, ButtonPlayer3Right},
    {SDLK_v, ButtonPlayer3Left},  {SDLK_RETURN, ButtonReturn},
    {SDLK_KP_ENTER, ButtonReturn}, {SDLK_ESCAPE, ButtonEscape},
    {SDLK_F1, ButtonF1},          {SDLK_F2, ButtonF2},
    {SDLK_F3, ButtonF3},          {SDLK_F4, ButtonF4},
    {SDLK_F5, ButtonF5},          {SDLK_F6, ButtonF6},
    {SDLK_F7, ButtonF7},          {SDLK_F8, ButtonF8},
    {SDLK_F9, ButtonF9},          {SDLK_F10, ButtonF10},
    {SDLK_F12, ButtonF12},
};

// Cursor and function keys appear here as well as in ButtonKeys, so one symbol can have both a
// game button and a typed code.
constexpr KeyCode TypedKeys[] = {
    {SDLK_INSERT, TypedInsert},     {SDLK_KP0, TypedInsert},
    {SDLK_END, TypedEnd},           {SDLK_KP1, TypedEnd},
    {SDLK_DOWN, TypedDown},         {SDLK_KP2, TypedDown},
    {SDLK_PAGEDOWN, TypedPageDown}, {SDLK_KP3, TypedPageDown},
    {SDLK_LEFT, TypedLeft},         {SDLK_KP4, TypedLeft},
    {SDLK_RIGHT, TypedRight},       {SDLK_KP6, TypedRight},
    {SDLK_HOME, TypedHome},         {SDLK_KP7, TypedHome},
    {SDLK_UP, TypedUp},             {SDLK_KP8, TypedUp},
    {SDLK_PAGEUP, TypedPageUp},     {SDLK_KP9, TypedPageUp},
    {SDLK_DELETE, TypedDelete},     {SDLK_KP_PERIOD, TypedDelete},
    {SDLK_F1, TypedF1},             {SDLK_F2, TypedF1 + 1},
    {SDLK_F3, TypedF1 + 2},         {SDLK_F4, TypedF1 + 3},
    {SDLK_F5, TypedF1 + 4},         {SDLK_F6, TypedF1 + 5},
    {SDLK_F7, TypedF1 + 6},         {SDLK_F8, TypedF1 + 7},
    {SDLK_F9, TypedF1 + 8},         {SDLK_F10, TypedF1 + 9},
    {SDLK_F12, TypedF12},
};

// A dense table over the symbols first..last, filled with none and then the pairs.
template <int First, int Last, size_t N>
constexpr std::array<uint8_t, Last - First + 1> BuildKeyTable(const KeyCode (&pairs)[N], uint8_t none) {
    std::array<uint8_t, Last - First + 1> table{};
    // The fill matters for buttons: 0 is ButtonCtrl, so an unlisted key left at zero would act as
    // Ctrl.
    for (auto& entry : table) entry = none;
    // The tables are constexpr, so a symbol outside First..Last stops the build instead of writing
    // past the array.
    for (const KeyCode& pair : pairs) table[pair.key - First] = static_cast<uint8_t>(pair.code);
    return table;
}

constexpr auto ButtonTable = BuildKeyTable<FirstButtonKey, LastButtonKey>(ButtonKeys, NoButton);
constexpr auto TypedKeyTable = BuildKeyTable<FirstTypedKey, LastTypedKey>(TypedKeys, 0);

// --- Module state --------------------------------------------------------------

constexpr float DeadZoneEdge = 0.1f;
// 1 / (1 - 0.1), which stretches the travel left beyond the dead zone back to full range.
constexpr float DeadZoneScale = 1.1111112f;
constexpr float RampReturnRate = 3.0f;
constexpr float RampPushRate = 6.0f;
constexpr int JoystickAxes = 4;
constexpr int JoystickButtons = 4;

// Written by the event pump, read by BuildState on the input thread.
struct ButtonSlot {
    std::atomic<uint8_t> state{0};
    std::atomic<int> pressCount{0};
};
ButtonSlot slots[GameButtonCount];

// The event ring. Every index change happens under eventLock; the window [start, end) is read
// by the ticks on the main thread, the only thread that moves it.
std::mutex eventLock;
// QueueEvent writes only at eventWrite, outside the current window, so the main thread can read
// the window's entries without eventLock.
ButtonEvent events[EventRingSize];
std::atomic<int> eventWrite{0};
std::atomic<int> windowStart{0};
std::atomic<int> windowEnd{0};
int windowNumber = 0;  // main thread only, like the window

// Main thread only: the event pump pushes, the console takes.
char typedKeys[TypedKeyCapacity + 1];
int typedKeyCount = 0;

bool ctrlDown = false;
int mouseX = 0;
int mouseY = 0;
// Atomic because BuildState reads the mask and the velocities, while the position is used only by
// SetMouse and GetMouse.
std::atomic<int> mouseMask{0};
std::atomic<float> mouseVelocityX{0.0f};
std::atomic<float> mouseVelocityY{0.0f};

// Set at Open, before the input thread starts; the rest is BuildState's, under the ring lock.
bool rudderEnabled = false;
SDL_Joystick* joystick = nullptr;
float joystickAxes[JoystickAxes];
int joystickButtonMask = 0;
float steeringRamp = 0.0f;
InputState previousState;
bool firstBuild = true;

// The index must not be negative, since % keeps the sign.
int Wrap(int index) { return index % EventRingSize; }

// Adding the ring size keeps the difference positive after a wrap: start 98 and end 2 give 4
// events.
int WindowLength() { return Wrap(windowEnd.load() - windowStart.load() + EventRingSize); }

// Never drops an event for a busy lock: a lost release would leave a button held. The lock is
// held for a few instructions by each side.
void QueueEvent(int code, uint8_t state) {
    std::lock_guard<std::mutex> guard(eventLock);
    int w = eventWrite.load();
    // One entry stays empty so that equal indices mean empty, not full; the ring thus holds 99
    // events, including those of the current window until it moves on.
    if (Wrap(w + 1) == windowStart.load()) return;  // full: the ring keeps the older events
    events[w] = ButtonEvent{code, state};
    eventWrite.store(Wrap(w + 1));
}

void ClearTypedKeys() {
    typedKeyCount = 0;
    typedKeys[0] = 0;
}

float Clamp(float value) { return std::clamp(value, -1.0f, 1.0f); }

bool KeyHeld(int code) { return slots[code].state.load() != 0; }

void PollJoystick() {
    if (joystick == nullptr) return;
    // Joystick events are switched off in Open, so the readings are refreshed by this explicit
    // call.
    SDL_JoystickUpdate();
    // SDL axes reach -32768, which lands just below -1; BuildState clamps the values it derives.
    for (int k = 0; k < JoystickAxes; ++k) joystickAxes[k] = SDL_JoystickGetAxis(joystick, k) / 32767.0f;
    joystickButtonMask = 0;
    for (int k = 0; k < JoystickButtons; ++k) {
        if (SDL_JoystickGetButton(joystick, k)) joystickButtonMask |= 1 << k;
    }
}

float KeyboardLean() {
    bool up = KeyHeld(ButtonUp), down = KeyHeld(ButtonDown);
    // Both keys held cancel out, the same as neither.
    if (up == down) return 0.0f;
    return up ? 1.0f : -1.0f;
}

// Joystick buttons 0..3 share the codes of Ctrl, Shift, Space and Alt; a button reads as held when
// either the key or the joystick holds it.
void BuildButtons(InputState* out) {
    for (int code = 0; code < GameButtonCount; ++code) out->button[code] = 0;
    for (int k = 0; k < JoystickButtons; ++k) {
        bool down = (joystickButtonMask & (1 << k)) != 0;
        out->button[k] = down ? 1 : 0;
        // Only the change from up to down queues an event, and no slot or press count changes. A
        // button already down at the first build is not a new press. previousState includes the
        // keys, so a joystick press queues nothing if the key was held in the previous sample.
        if (down && previousState.button[k] == 0 && !firstBuild) QueueEvent(k, 1);
    }
    for (int code = 0; code < GameButtonCount; ++code) {
        if (KeyHeld(code)) out->button[code] = 1;
    }
}

}  // namespace

void Open() {
    rudderEnabled = Config::GetBool("JoystickRudder");
    ClearTypedKeys();
    for (ButtonSlot& slot : slots) {
        slot.state.store(0);
        slot.pressCount.store(0);
    }
    // Only BuildState polls the joystick, under the ring lock: SDL's event pump must not update
    // it on the main thread at the same time.
    SDL_JoystickEventState(SDL_IGNORE);
    joystick = SDL_JoystickOpen(Config::GetInt("JoystickPort"));
    const float zero[JoystickAxes] = {};
    SetJoystickState(zero, 0);
    steeringRamp = 0.0f;
    previousState = InputState{};
    firstBuild = true;
}

void Close() {
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    joystick = nullptr;
}

// Call it once per sample: each call advances the ramp by dt and replaces the state that joystick
// presses are compared with.
void BuildState(InputState* out, float dt) {
    PollJoystick();
    out->mouseVelocityX = mouseVelocityX.load();
    out->mouseVelocityY = mouseVelocityY.load();
    out->mouseButtons = mouseMask.load();
    // SDL reports a stick pushed forward as negative, so subtracting makes it agree with the up
    // key. Key and stick together can reach 2, hence the clamp.
    out->lean = Clamp(KeyboardLean() - DeadZone(joystickAxes[1]));
    out->rudder = rudderEnabled ? Clamp(DeadZone(joystickAxes[2])) : 0.0f;
    steeringRamp = StepSteeringRamp(steeringRamp, KeyHeld(ButtonLeft), KeyHeld(ButtonRight), dt);
    out->steer = Clamp(steeringRamp + DeadZone(joystickAxes[0]));
    out->axis3 = Clamp(DeadZone(joystickAxes[3]));
    BuildButtons(out);
    // Must follow BuildButtons, which still needs the older state.
    previousState = *out;
    firstBuild = false;
}

void SetButton(int code, uint8_t state, bool count) {
    if (code < 0 || code >= GameButtonCount) return;
    // Slot and count are updated even if the full ring then drops the event.
    slots[code].state.store(state);
    if (count) slots[code].pressCount.fetch_add(1);
    QueueEvent(code, state);
}

int GetPressCount(int code) {
    if (code < 0 || code >= GameButtonCount) return 0;
    return slots[code].pressCount.load();
}

int GetButtonEvent(int i, ButtonEvent* out) {
    // Past the end, out is left untouched.
    if (i < 0 || i >= WindowLength()) return 0;
    *out = events[Wrap(windowStart.load() + i)];
    // The result doubles as the next index: with two events, passing 0, 1 and 2 returns 1, 2 and
    // 0.
    return i + 1;
}

// Finds a press even when the release came in the same window, which the held state alone would
// miss.
uint8_t WasButtonPressed(int code) {
    ButtonEvent event;
    for (int i = 0; GetButtonEvent(i, &event) != 0; ++i) {
        if (event.code == code && event.state != 0) return event.state;
    }
    return 0;
}

// Waits for the lock rather than skipping: a skipped advance would hand the next tick the
// same presses again.
void NextEventWindow() {
    ClearTypedKeys();
    std::lock_guard<std::mutex> guard(eventLock);
    // The old end becomes the start before the end moves up, so windows neither overlap nor leave
    // gaps: start 0, end 3 and write 5 become the window 3..5 with two events.
    windowStart.store(windowEnd.load());
    windowEnd.store(eventWrite.load());
    ++windowNumber;
}

void FlushEvents() {
    ClearTypedKeys();
    std::lock_guard<std::mutex> guard(eventLock);
    int w = eventWrite.load();
    // Start and end both move to the write index, leaving an empty window.
    windowStart.store(w);
    windowEnd.store(w);
    ++windowNumber;
}

int GetEventWindowNumber() { return windowNumber; }

void SetCtrlDown(bool down) { ctrlDown = down; }
bool IsCtrlDown() { return ctrlDown; }

void SetMouse(int x, int y, int mask) {
    mouseX = x;
    mouseY = y;
    mouseMask.store(mask);
}

void GetMouse(float* x, float* y, int* mask) {
    *x = static_cast<float>(mouseX);
    *y = static_cast<float>(mouseY);
    *mask = mouseMask.load();
}

void SetMouseVelocity(float vx, float vy) {
    mouseVelocityX.store(vx);
    mouseVelocityY.store(vy);
}

void PushTypedKey(char code) {
    if (code == 0) return;  // would end the text early
    if (typedKeyCount == TypedKeyCapacity) {
        // Moves the 18 newer keys down; the new one then goes to index 18 and the terminator to
        // 19, the last element.
        memmove(typedKeys, typedKeys + 1, TypedKeyCapacity - 1);
        --typedKeyCount;
    }
    typedKeys[typedKeyCount++] = code;
    typedKeys[typedKeyCount] = 0;
}

int GetTypedKeys(char* buf, int size) {
    if (size <= 0) return 0;
    // One byte is reserved for the terminator. The keys stay stored, so a second call in the same
    // tick gets them again.
    int count = std::min(typedKeyCount, size - 1);
    memcpy(buf, typedKeys, count);
    buf[count] = 0;
    return count;
}

int ButtonForKey(int keySymbol) {
    if (keySymbol < FirstButtonKey || keySymbol > LastButtonKey) return NoButton;
    return ButtonTable[keySymbol - FirstButtonKey];
}

int TypedKeyForKey(int keySymbol) {
    if (keySymbol < FirstTypedKey || keySymbol > LastTypedKey) return 0;
    return TypedKeyTable[keySymbol - FirstTypedKey];
}

float DeadZone(float a) {
    // Subtracting the edge first avoids a jump where the zone ends: 0.1 gives 0, 0.55 gives 0.5
    // and 1 gives 1.
    if (a >= DeadZoneEdge) return (a - DeadZoneEdge) * DeadZoneScale;
    if (a <= -DeadZoneEdge) return (a + DeadZoneEdge) * DeadZoneScale;
    return 0.0f;
}

float StepSteeringRamp(float s, bool left, bool right, float dt) {
    float back = RampReturnRate * dt;
    // A remainder smaller than the step snaps to 0; stepping past it would make the released ramp
    // flicker around the centre.
    if (std::fabs(s) <= back) {
        s = 0.0f;
    } else {
        s += s > 0.0f ? -back : back;
    }
    // The return still applies while a key is held, so the net rate outward is 3 per second: at dt
    // 0.016, holding RIGHT from 0 gives 0.096, then 0.144. Steering against the ramp adds both
    // rates, 9 per second.
    if (left) s -= RampPushRate * dt;
    if (right) s += RampPushRate * dt;
    return Clamp(s);
}

// These are plain variables that BuildState reads, so call it before the input thread starts or
// under the same ring lock.
void SetJoystickState(const float axes[4], int buttonMask) {
    for (int k = 0; k < JoystickAxes; ++k) joystickAxes[k] = axes[k];
    joystickButtonMask = buttonMask;
}

}  // namespace Input
