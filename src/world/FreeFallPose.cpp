/*
 * Measures a boarder's flights, pays bonuses for air time, spins and flips after a landing, and
 * steers the body into grabs while the button is held. Each Update goes either to the ground or to
 * the air branch by whether a foot touches anything, then tries a grab. The air branch only
 * counts; the counts survive touchdown and are paid when a short landing delay runs out without a
 * crash, or at once if a new flight starts first. Grabs are paid on their own, as soon as the hand
 * reaches the board.
 */
#include "world/FreeFallPose.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/Input.h"
#include "core/Sound.h"
#include "core/Utility.h"
#include "game/Score.h"
#include "game/UI.h"
#include "world/Articulated.h"
#include "world/BoarderControllers.h"
#include "world/Snowboarder.h"

namespace Boarder {
namespace {

constexpr float Pi = 3.14159265f;
constexpr int GrabButton = ButtonShift;  // game button 1
constexpr int GrabMouseButton = 2;       // bit 1
constexpr int LeftHand = 0, RightHand = 1;
constexpr float GrabReach = 0.1f;  // the hand this near the grab point holds it
constexpr float SteadyGrabWeight = 1000000.0f;  // the tail grab's board pitch
// The tail grab tips the tail up toward the hand. In the air the board's pitch follows the legs,
// so the grab sets them too: the back leg drawn in, the front one let out about the grab's depth.
constexpr float TailGrabPitch = -1.0f, TailGrabDepth = 0.7f;

struct AirLevel {
    const char* id;
    const char* text;
    const char* sound;
};
// Indexed by whole seconds in the air less one, the last entry serving 4 seconds and more.
constexpr AirLevel AirLevels[4] = {{"air_bonus", "air", "ding1.wav"},
                                   {"nice_air_bonus", "nice air", "ding2.wav"},
                                   {"big_air_bonus", "big air", "ding3.wav"},
                                   {"tremendous_air_bonus", "tremendous air", "ding4.wav"}};

struct GrabKind {
    const char* id;
    const char* text;
    int hand;
    float pan;  // of its sound
};
// Indexed by the Grab value, so the rows must keep the order of that enumeration.
constexpr GrabKind GrabKinds[FreeFallPose::GrabSlots] = {{"heel_side_grab_bonus", "heel side grab +100", LeftHand, -1.0f},
                                                         {"toe_side_grab_bonus", "toe side grab +100", RightHand, 1.0f},
                                                         {nullptr, nullptr, RightHand, 0.0f},
                                                         {"tail_grab_bonus", "tail grab +100", RightHand, -1.0f}};

SoundParams BonusSound(float pan = 0.0f) { return {1.0f, pan, 1.0f, false}; }

int Saturated(int64_t points) { return static_cast<int>(std::min<int64_t>(points, INT_MAX)); }

// n · base << s(n).
int Multiplied(int n, int base) {
    // The multiplier is 1 for a single turn, 2 for two or three and 4 from four on. With a base of
    // 50, n = 2 gives 200, 3 gives 300 and 4 gives 800; the 64-bit product cannot overflow before
    // it is saturated.
    const int shift = n <= 1 ? 0 : n <= 3 ? 1 : 2;
    return Saturated((static_cast<int64_t>(n) * base) << shift);
}

void Announce(const char* text, int points, const char* sound, const SoundParams& params) {
    Game::AddBonusMessage(text, points, sound, params);
}

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

void SetWeighted(PoseTarget targets[], int index, float value, float weight) { targets[index] = {value, weight}; }

}  // namespace

// Points double with each second: 50, 100, 200 and so on, reaching INT_MAX at 27 seconds. The
// cutoff at 40 keeps the shift within what 64 bits can hold.
int AirPoints(int seconds) {
    if (seconds <= 0) return 0;
    return seconds > 40 ? INT_MAX : Saturated(int64_t{50} << (seconds - 1));
}

int SpinPoints(int halfTurns) { return halfTurns <= 0 ? 0 : Multiplied(halfTurns, 50); }

int FlipPoints(int flips) { return flips <= 0 ? 0 : Multiplied(flips, 200); }

int HalfTurnsOf(float angle) {
    // With the rounding below this is the floor of (|angle| + 45°) / 180°, so a half turn counts
    // from 45° short of complete: 134° gives 0, 135° gives 1 and 315° gives 2. The cap keeps the
    // cast to int in range.
    const float turns = (fabsf(angle) + Pi / 4.0f) / Pi - 0.5f;
    // Ties round up, also where the float arithmetic lands a hair below one (315°).
    constexpr float TieTolerance = 1e-5f;
    return static_cast<int>(floorf(std::min(turns, 1e6f) + 0.5f + TieTolerance));
}

// Steering is tested before leaning, so a tail grab needs steer within ±0.3 as well as a lean
// below -0.5.
FreeFallPose::Grab GrabOf(float steer, float lean) {
    if (steer < -0.3f) return FreeFallPose::HeelSide;
    if (steer > 0.3f) return FreeFallPose::ToeSide;
    if (lean < -0.5f) return FreeFallPose::Tail;
    return FreeFallPose::NoGrab;
}

// Of motion only airborne is cleared; landingEstimate keeps its value.
void FreeFallPose::Reset() {
    airTime = airSeconds = landingTimer = 0;
    std::fill(std::begin(grabTimers), std::end(grabTimers), 0);
    takeoffDirection = XAxis;
    halfTurns = flips = flipHalves = 0;
    spinAngle = 0.0f;
    motion.airborne = false;
}

void FreeFallPose::Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                          const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                          PoseTarget targets[BoarderPose::Count]) {
    const int dt = sample.step;
    if (feet[0].surfaceType != -1 || feet[1].surfaceType != -1) OnTheGround(context.crashed, dt);
    else InTheAir(boarder, context, pose, dt);
    // Comes last and on the ground too, because grabs depend on landingEstimate and not on the
    // feet; its targets replace those already set for the same parameters.
    TryGrab(boarder, sample, context, pose, feet, targets);
}

void FreeFallPose::OnTheGround(bool crashed, int dt) {
    motion.airborne = false;
    // airTime is cleared at the end of this method, so it is positive only in the first tick after
    // a flight and the delay starts once per landing.
    if (airTime > 0 && (airSeconds != 0 || halfTurns != 0 || flips != 0)) landingTimer = LandingDelay;
    // A crash at touchdown or during the delay forfeits everything not yet paid.
    if (crashed) {
        airSeconds = halfTurns = flips = 0;
        landingTimer = 0;
    } else if (landingTimer > 0) {
        landingTimer -= dt;
        if (landingTimer <= 0) {
            landingTimer = 0;
            PayBonuses();
        }
    }
    // airSeconds, halfTurns and flips are left alone, as PayBonuses still needs them when the
    // delay ends.
    airTime = flipHalves = 0;
    spinAngle = 0.0f;
}

void FreeFallPose::InTheAir(const Snowboarder& boarder, const ControllerContext& context, const float pose[], int dt) {
    motion.airborne = true;
    const matrix33& R = boarder.matrix.R;
    if (airTime == 0) {
        // Spins and flips are judged against the horizontal direction of travel at takeoff, which
        // stays fixed for the flight.
        takeoffDirection = Unit({context.velocity.x, 0.0f, context.velocity.z});
        if (R.Y.y > 0.2f) {
            const vec3 k = vec3::Cross(takeoffDirection, YAxis);
            // The spin starts from the board's angle to that direction, not from 0: a board
            // already 90° across needs only 45° more for a half turn. A board tipped far over (up
            // axis at 0.2 or below) has no useful heading and skips this.
            spinAngle = atan2f(-vec3::Dot(k, R.X), vec3::Dot(takeoffDirection, R.X));
        }
    }
    // A crash in the air freezes the counters; if it still lasts at touchdown, OnTheGround drops
    // them.
    if (context.crashed) return;
    if (landingTimer > 0) {  // a new flight within the last landing's delay
        // Paid before the counting below, which would overwrite the last flight's seconds and
        // turns.
        PayBonuses();
        flipHalves = 0;
        spinAngle = 0.0f;
        airTime = 0;
    }
    airTime += dt;
    landingTimer = 0;
    airSeconds = airTime / 1000;
    // Sums the turning about the boarder's own up axis, in radians; turning back reduces it, so
    // the net spin counts.
    spinAngle += vec3::Dot(context.angularVelocity, R.Y) * static_cast<float>(dt) / 1000.0f;
    // pose[1] is the board's yaw against the body, so twisting the board adds to the spin.
    halfTurns = HalfTurnsOf(spinAngle + pose[1]);
    CountFlips(boarder);
}

// Counts half flips with a sign, one on passing upside down and one on passing upright again, so
// that turning back takes them off.
void FreeFallPose::CountFlips(const Snowboarder& boarder) {
    const vec3& Y = boarder.matrix.R.Y;
    const vec3 k = vec3::Cross(takeoffDirection, YAxis);
    // With the up axis pointing mostly sideways the flip angle below is ill-defined, and its jumps
    // could count as flips.
    if (!(fabsf(vec3::Dot(k, Y)) < 0.85f)) return;
    // 0 is upright and ±π upside down, growing with positive rotation about k. In a positive flip
    // it passes π and wraps below -π/2, making flipHalves 1, then passes 0 and makes it 2.
    const float phi = atan2f(-vec3::Dot(takeoffDirection, Y), Y.y);
    const bool even = flipHalves % 2 == 0;
    if (vec3::Dot(boarder.angularVelocity, k) > 0.0f) {
        if (even ? phi < -Pi / 2.0f : phi > 0.0f && phi < Pi / 2.0f) ++flipHalves;
    } else {
        if (even ? phi > Pi / 2.0f : phi > -Pi / 2.0f && phi < 0.0f) --flipHalves;
    }
    // A flip counts once the boarder is past upside down: 1 or 2 halves give 1 flip, 3 or 4 give
    // 2.
    flips = (std::abs(flipHalves) + 1) / 2;
}

void FreeFallPose::TryGrab(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                           const float pose[], const BoarderFoot feet[2], PoseTarget targets[]) {
    // The weight of the grab's targets fades out as the estimate falls: 10 from 0.4 up, 5 at 0.3
    // and none at 0.2 or below, where the grab ends and its timers clear.
    const float g = std::clamp((motion.landingEstimate - 0.2f) * 5.0f, 0.0f, 1.0f) * 10.0f;
    if (g <= 0.0f) {
        std::fill(std::begin(grabTimers), std::end(grabTimers), 0);
        return;
    }
    // The timers run down whether or not the button is held.
    for (int& timer : grabTimers) timer = std::max(timer - sample.step, 0);
    const bool held = sample.state.button[GrabButton] != 0 || (sample.state.mouseButtons & GrabMouseButton) != 0;
    if (!held) return;
    const Grab grab = GrabOf(Clamp1(SteerOf(sample)), Clamp1(LeanOf(sample)));
    if (grab == NoGrab) return;

    const vec3 middle = (feet[0].point + feet[1].point) * 0.5f;
    const vec3 point = grab == HeelSide ? middle + context.boardAcross * -0.08f
                       : grab == ToeSide ? middle + context.boardAcross * 0.15f
                                         : middle + context.boardAxis * -1.0f;
    vec3 hand = ZeroVector;  // the boarder's own position, without a figure
    if (auto* figure = dynamic_cast<BoarderModel*>(boarder.GetFigure())) {
        // Boarders may share the figure: it answers for the pose it was last given.
        for (int i = 0; i < BoarderPose::Count; ++i) figure->SetPose(static_cast<unsigned>(i), pose[i]);
        hand = figure->GetHandPosition(GrabKinds[grab].hand);
    }
    // The way from the hand to the grab point, in the boarder's frame.
    const vec3 d = matrix::InverseTransformPoint(boarder.matrix, point) - hand;
    // Full correction from 0.05 units off, proportional within: 0.01 off gives 0.2, an arm step of
    // 0.04. Aiming at most 0.2 beyond the current pose each tick lets the hand close in without
    // overshooting far.
    auto c = [](float x) { return Clamp1(20.0f * x); };
    auto set = [&](int index, float value) { SetWeighted(targets, index, value, g); };
    switch (grab) {
        // The left arm (7, 9, 11) follows the grab point while the right one and the body take
        // fixed targets.
        case HeelSide:
            set(7, pose[7] - 0.2f * c(d.y));
            set(9, pose[9] - 0.2f * c(d.z));
            set(11, pose[11] + 0.2f * c(d.x));
            set(8, 0.6f);
            set(10, 0.6f);
            set(0, 1.5f);
            set(1, 0.0f);
            set(5, -0.75f);
            set(6, Pi / 2.0f);
            set(13, -1.0f);
            set(14, -Pi / 4.0f);
            set(15, 0.1f);
            set(16, 0.1f);
            break;
        // Mirrors the heel side: the right arm (8, 10, 12) reaches and the left one is held out.
        case ToeSide:
            set(8, pose[8] - 0.2f * c(d.y));
            set(10, pose[10] + 0.2f * c(d.z));
            set(12, pose[12] + 0.2f * c(d.x));
            set(7, 0.6f);
            set(9, 1.0f);
            set(0, 0.0f);
            set(1, 0.0f);
            set(5, 0.0f);
            set(6, Pi / 4.0f);
            set(14, Pi / 3.0f);
            set(15, 0.3f);
            set(16, 0.3f);
            break;
        // The right arm reaches back here, so its reach follows x, its raise y and its swing z,
        // unlike in the side grabs.
        default:
            set(8, pose[8] - 0.2f * c(d.x));
            set(10, pose[10] + 0.2f * c(d.y));
            set(12, pose[12] + 0.2f * c(d.z));
            set(0, 0.0f);
            set(1, 0.0f);
            // This weight does not fade with g as the others do.
            SetWeighted(targets, 2, TailGrabPitch, SteadyGrabWeight);
            set(3, -0.2f);
            set(4, TailGrabDepth);
            set(5, 0.0f);
            set(6, 0.0f);
            set(13, 1.0f);
            set(14, 1.0f);
            set(15, StableLegs::LegLength(TailGrabDepth, TailGrabPitch, 0));
            set(16, StableLegs::LegLength(TailGrabDepth, TailGrabPitch, 1));
            break;
    }
    // Pays when the hand arrives, then not again for the same grab until GrabRepeat has run down;
    // a grab held that long pays once more. Each kind has its own timer, so changing grabs can pay
    // at once.
    if (vec3::Magnitude(d) <= GrabReach && grabTimers[grab] == 0) {
        const GrabKind& kind = GrabKinds[grab];
        Announce(UI::GetText(kind.id, kind.text), GrabPoints, "ching0.wav", BonusSound(kind.pan));
        grabTimers[grab] = GrabRepeat;
    }
}

// Each count is cleared as it is paid, so a second call pays nothing twice. Three half turns, for
// example, announce 540 degrees and 300 points.
void FreeFallPose::PayBonuses() {
    char message[128];
    if (airSeconds != 0) {
        const AirLevel& level = AirLevels[std::min(airSeconds, 4) - 1];
        const int points = AirPoints(airSeconds);
        snprintf(message, sizeof message, "%s +%d", UI::GetText(level.id, level.text), points);
        Announce(message, points, level.sound, BonusSound());
        airSeconds = 0;
    }
    if (halfTurns != 0) {
        const int points = SpinPoints(halfTurns);
        snprintf(message, sizeof message, "%d %s +%d", halfTurns * 180, UI::GetText("degrees_bonus", "degrees"), points);
        Announce(message, points, "deedoodeedoo.wav", BonusSound());
        halfTurns = 0;
    }
    if (flips != 0) {
        const int points = FlipPoints(flips);
        snprintf(message, sizeof message, "%s x%d +%d", UI::GetText("flip_bonus", "flip"), flips, points);
        Announce(message, points, "doodooding.wav", BonusSound());
        flips = 0;
    }
}

// Returns the number of bytes written. The order of the fields is the format, and LoadState must
// read them in the same one; motion is not saved.
int FreeFallPose::SaveState(uint8_t* buffer, int offset) const {
    int at = offset;
    for (int counter : {airTime, airSeconds, landingTimer, grabTimers[0], grabTimers[1], grabTimers[2], grabTimers[3]})
        at += PutCounter(buffer, at, counter);
    for (float v : {takeoffDirection.x, takeoffDirection.y, takeoffDirection.z, spinAngle})
        at += Utility::PutFloatLE(buffer, at, v);
    at += PutCounter(buffer, at, halfTurns);
    at += PutCounter(buffer, at, flips);
    // flipHalves can be negative, so it is clamped to 16 signed bits and stored as their bit
    // pattern: -3 becomes 65533.
    const int16_t halves = static_cast<int16_t>(std::clamp(flipHalves, -32768, 32767));
    at += Utility::PutU16LE(buffer, at, static_cast<uint16_t>(halves));
    return at - offset;
}

int FreeFallPose::LoadState(const uint8_t* buffer, int offset) {
    int at = offset;
    for (int* counter : {&airTime, &airSeconds, &landingTimer, &grabTimers[0], &grabTimers[1], &grabTimers[2], &grabTimers[3]})
        at += GetCounter(counter, buffer, at);
    for (float* v : {&takeoffDirection.x, &takeoffDirection.y, &takeoffDirection.z, &spinAngle})
        at += Utility::GetFloatLE(v, buffer, at);
    at += GetCounter(&halfTurns, buffer, at);
    at += GetCounter(&flips, buffer, at);
    uint16_t halves;
    at += Utility::GetU16LE(&halves, buffer, at);
    // The cast back to int16_t restores the sign, turning 65533 into -3 again.
    flipHalves = static_cast<int16_t>(halves);
    return at - offset;
}

}  // namespace Boarder
