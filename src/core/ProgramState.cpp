/*
 * Keeps the quit flag and a low-pass filter that turns pointer positions into a velocity for the
 * input module. The warp and the filter share one smoothing record: the warp overwrites the last
 * position, so the next step measures from the centre.
 */
#include "core/ProgramState.h"

#include <SDL/SDL.h>

#include <atomic>
#include <cmath>

#include "core/Input.h"
#include "core/Render.h"

namespace {

constexpr int StillMouseHold = 50;
constexpr float MouseDecayRate = 5.0f;

std::atomic<bool> quitRequested{false};

struct MouseSmoothing {
    int time = 0;
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
};
MouseSmoothing smoothing;

}  // namespace

bool IsQuitRequested() { return quitRequested.load(); }
void RequestQuit() { quitRequested.store(true); }

void WarpMouseToCenter() {
    int x = Render::GetScreenWidth() / 2, y = Render::GetScreenHeight() / 2;
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    smoothing.x = static_cast<float>(x);
    smoothing.y = static_cast<float>(y);
}

void SmoothMouse(int now) {
    int dt = now - smoothing.time;
    float x, y;
    int mask;
    Input::GetMouse(&x, &y, &mask);
    if (dt <= 0) return;
    // time stays unchanged here, so dt grows; past 50 ms a step with zero movement runs and decays
    // the velocity.
    if (dt <= StillMouseHold && x == smoothing.x && y == smoothing.y) return;
    // The share of the old velocity kept: dt = 100 gives exp(-0.5), about 0.61, so 0.39 comes from
    // the new movement.
    float k = expf(-MouseDecayRate * dt / 1000.0f);
    float perSecond = 1000.0f / dt;
    smoothing.vx = k * smoothing.vx + (1.0f - k) * (x - smoothing.x) * perSecond;
    smoothing.vy = k * smoothing.vy + (1.0f - k) * (y - smoothing.y) * perSecond;
    Input::SetMouseVelocity(smoothing.vx, smoothing.vy);
    smoothing.x = x;
    smoothing.y = y;
    smoothing.time = now;
}

void ResetProgramState() {
    quitRequested.store(false);
    smoothing = MouseSmoothing{};
}
