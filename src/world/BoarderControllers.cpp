/*
 * Turns the player's input and the physical state into pose targets, forces and torques, one
 * controller for each part of the movement. LegExtension charges and releases the jump and sets
 * the depth; CheatTurn pushes and twists the body through a turn; SkidTurn aims the board;
 * StableLegs holds the body up with leg forces; ArmBounce swings the arms; FreeFall prepares the
 * landing. They reach each other through the shared Motion and through targets set earlier in the
 * same sub-step, so they depend on their running order. While the boarder is crashed, the turning
 * controllers stand aside and the legs take fixed values.
 */
#include "world/BoarderControllers.h"

#include <algorithm>
#include <cmath>

#include "core/Input.h"
#include "core/Utility.h"
#include "terrain/Terrain.h"
#include "world/Snowboarder.h"

namespace Boarder {
namespace {

constexpr float Pi = 3.14159265f;
constexpr float HalfPi = Pi * 0.5f;
constexpr int JumpButton = ButtonCtrl;  // game button 0
constexpr int JumpMouseButton = 1;      // bit 0

// Parameter 4's depth while crashed, and the legs'.
constexpr float CrashedDepth = 0.9f * 0.95f;
constexpr float CrashedLegLength = 0.8f * 0.95f;
constexpr float CrashedLegForce = 200.0f;

// The least share of the cheat turn's balance about the board, kept at rest: enough to stand.
constexpr float RestingBalance = 0.4f;

// Also keeps the argument of asinf within its domain when rounding takes a dot product of unit
// vectors just past 1, which would otherwise yield NaN.
float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }
float Sign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// Looser than grounded: ReachForSnow can keep a surface type for snow found up to 0.2 beyond the
// leg's length, where grounded is already false.
bool Touches(const BoarderFoot& foot) { return foot.surfaceType != -1; }

// The ground's up under the feet that touch it (normalised sum), else the boarder's y axis.
vec3 UpOfTouchingFeet(const Snowboarder& boarder, const BoarderFoot feet[2]) {
    vec3 sum = ZeroVector;
    for (int k = 0; k < 2; ++k)
        if (Touches(feet[k])) sum += feet[k].groundNormal;
    return Touches(feet[0]) || Touches(feet[1]) ? Unit(sum) : boarder.matrix.R.Y;
}

void SetVector(PoseTarget targets[], int first, const vec3& v) {
    SetTarget(targets, first, v.x);
    SetTarget(targets, first + 1, v.y);
    SetTarget(targets, first + 2, v.z);
}

}  // namespace

int PutCounter(uint8_t* buffer, int at, int value) {
    // Saturates instead of wrapping: 70000 is stored as 65535. The jump charge loses nothing by
    // it, as its effect stops growing at 1000.
    return Utility::PutU16LE(buffer, at, static_cast<uint16_t>(std::clamp(value, 0, 65535)));
}

int GetCounter(int* value, const uint8_t* buffer, int at) {
    uint16_t v;
    const int read = Utility::GetU16LE(&v, buffer, at);
    *value = v;
    return read;
}

float SteerOf(const InputSample& sample) {
    float steer = sample.state.steer;
    // The mouse share is not limited here, so the sum can pass 1 either way; LegExtension clamps
    // it, while the other controllers limit what they derive from it or use it as it is.
    if (IsMouseSteering()) steer += sample.state.mouseVelocityX / GetMouseSteeringScale();
    return steer;
}

float LeanOf(const InputSample& sample) {
    float lean = sample.state.lean;
    if (IsMouseSteering()) lean -= sample.state.mouseVelocityY / GetMouseSteeringScale();
    return lean;
}

void SetTarget(PoseTarget targets[], int index, float value) {
    targets[index].value = value;
    // The composite hands targets over at weight 0, so a plain set counts fully in the blend; a
    // weight chosen before is kept.
    if (targets[index].weight == 0.0f) targets[index].weight = 1.0f;
}

// --- LegExtension --------------------------------------------------------------------------------

void LegExtension::Reset() {
    charge = jumpTimer = 0;
    strength = bounce = 0.0f;
    motion.jumpSpeed = motion.flipRate = motion.spinRate = 0.0f;
}

void LegExtension::Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                          const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                          PoseTarget targets[BoarderPose::Count]) {
    constexpr int Depth = 4;
    // Returning here freezes the charge, the jump timer and the motion values until the crash is
    // over.
    if (context.crashed) {
        SetTarget(targets, Depth, CrashedDepth);
        return;
    }
    const float steer = Clamp1(SteerOf(sample));
    const bool held = sample.state.button[JumpButton] != 0 || (sample.state.mouseButtons & JumpMouseButton) != 0;
    if (held) {
        // Starting from at least 1 makes sure that the release is noticed even after a step of
        // length 0. Pressing again during a jump ends that jump.
        charge = std::max(charge, 1) + sample.step;
        jumpTimer = 0;
    } else if (charge > 0) {
        // The release fires the jump. A charge up to 240 gives the least strength 0.6, 400 gives
        // 1.0, and 1000 or more gives 2.5.
        strength = std::clamp(static_cast<float>(charge) * 0.0025f, 0.6f, 2.5f);
        charge = 0;
        jumpTimer = JumpTime;
        const float lean = LeanOf(sample);
        // Two turns a second, in the direction the lean chooses at the moment of release; a lean
        // within ±0.5 gives no flip.
        motion.flipRate = lean < -0.5f ? 4.0f * Pi : lean > 0.5f ? -4.0f * Pi : 0.0f;
        // Scaled so that full steering outside the dead zone of ±0.1 gives one turn a second: (0.1
        // − 1) · 1.1111112 · 2π = −2π. The rate starts from 0 at the edge of the zone, without a
        // jump.
        constexpr float SpinScale = 1.1111112f * 2.0f * Pi;
        if (steer > 0.1f) motion.spinRate = (0.1f - steer) * SpinScale;
        else if (steer > -0.1f) motion.spinRate = 0.0f;
        else motion.spinRate = (-0.1f - steer) * SpinScale;
    }

    float c = 0.0f;
    // Only with both feet on the snow does the board's pitching compress the legs. Riding straight
    // without pitching gives 0.25 · 0.1 = 0.025, and the most is 0.25.
    if (Touches(feet[0]) && Touches(feet[1])) {
        const float pitching = 0.8f * vec3::Dot(context.angularVelocity, boarder.matrix.R.Z) + targets[2].value - pose[2];
        c = 0.25f * std::clamp(0.1f * (1.0f - fabsf(steer)) + 0.4f * fabsf(pitching), 0.0f, 1.0f);
    }
    // Exponential smoothing with a time constant of 0.1 s, which makes the decay independent of
    // the sub-step length: 0.1 s closes about 63 % of the gap to c.
    const float e = expf(-10.0f * sample.stepSeconds);
    bounce = e * bounce + (1.0f - e) * c;

    float d;
    if (jumpTimer > 0) {
        jumpTimer = std::max(jumpTimer - sample.step, 0);
        // Full strength while the timer is at 250 or more, then a linear fade: at 100 the speed is
        // 0.4 of the strength.
        motion.jumpSpeed = std::min(static_cast<float>(jumpTimer) * 0.004f, 1.0f) * strength;
        d = static_cast<float>(jumpTimer) / 1300.0f - bounce;
        // The legs stretch to 1 early in the jump and draw back to 0.85 less the bounce at its
        // end; a timer of 130 without bounce gives 0.1 + 0.85 = 0.95.
        d = d <= -0.85f ? 0.0f : d < 0.15f ? d + 0.85f : 1.0f;
    } else {
        // Flip and spin therefore last for the whole jump and end on the first sub-step after the
        // timer has run out.
        motion.jumpSpeed = motion.flipRate = motion.spinRate = 0.0f;
        // Charging crouches the boarder, fully from a charge of 300. The limit of 0.25 covers
        // charge and bounce together, so d stays between 0.65 and 0.9.
        const float r = std::clamp(std::clamp(static_cast<float>(charge) / 300.0f, 0.0f, 1.0f) * 0.22f + bounce, 0.0f, 0.25f);
        d = 0.9f - r;
    }
    SetTarget(targets, Depth, 0.95f * d);
}

int LegExtension::SaveState(uint8_t* buffer, int offset) const {
    int at = offset;
    // LoadState must read the same fields in this order, and the composite checks their total
    // against StateSize. The motion's jump values belong to this block because this controller
    // alone sets them from the input.
    for (float v : {motion.jumpSpeed, motion.flipRate, motion.spinRate, strength, bounce})
        at += Utility::PutFloatLE(buffer, at, v);
    at += PutCounter(buffer, at, charge);
    at += PutCounter(buffer, at, jumpTimer);
    return at - offset;
}

int LegExtension::LoadState(const uint8_t* buffer, int offset) {
    int at = offset;
    for (float* v : {&motion.jumpSpeed, &motion.flipRate, &motion.spinRate, &strength, &bounce})
        at += Utility::GetFloatLE(v, buffer, at);
    at += GetCounter(&charge, buffer, at);
    at += GetCounter(&jumpTimer, buffer, at);
    return at - offset;
}

// --- CheatTurn -----------------------------------------------------------------------------------

void CheatTurn::Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                       const float[BoarderPose::Count], const BoarderFoot feet[2], PoseTarget targets[BoarderPose::Count]) {
    // Push and torque keep weight 0, so this controller has no say in them during a crash.
    if (context.crashed) return;
    const float steer = SteerOf(sample);
    const vec3 up = Touches(feet[0]) && Touches(feet[1]) ? Unit(feet[0].groundNormal + feet[1].groundNormal)
                                                        : boarder.matrix.R.Y;
    const vec3& A = context.boardAxis;
    const vec3& omega = context.angularVelocity;
    const float m = context.inverseMass;

    const vec3& v = context.velocity;
    const float speed = vec3::Magnitude(v);
    // The floor of 0.1 prevents a division by zero; below that speed vd is shorter than a unit
    // vector and its terms fade out. The same holds for t.
    const vec3 vd = v * (1.0f / std::max(speed, 0.1f));
    vec3 t = vd - up * vec3::Dot(vd, up);
    t = t * (1.0f / std::max(vec3::Magnitude(t), 0.1f));
    const float vt = vec3::Dot(t, v);
    const vec3 side = vec3::Cross(t, up);
    const vec3 bx = Unit(vec3::Cross(A, up));

    const float s2 = steer * steer, s8 = s2 * s2 * s2 * s2;
    // The tenth power of the steering with its sign, so that only hard steering asks for a skid:
    // 0.5 gives 0.001, 0.9 gives 0.35 and 1 gives 1.
    const float e = Sign(steer) * s8 * s2;
    const float eh = Clamp1(e / 2.0f);
    // The angle between the travel and the board: 0 when the board runs along t, 90° when it lies
    // square to it.
    const float drift = asinf(Clamp1(vec3::Dot(t, bx)));
    const float spinError = motion.spinRate - vec3::Dot(omega, up);

    const float pitch = asinf(Clamp1(vec3::Dot(Unit(vec3::Cross(A, YAxis)), up)));
    // The wanted lean grows with the speed and with the root of the steering: steer 0.25 at speed
    // 14 gives 0.5 · (0.5 + 0.1) = 0.3 rad.
    const float theta = Sign(steer) * sqrtf(fabsf(steer)) * (speed / 28.0f + 0.1f);
    // The bounds cross over on a board pitched beyond 60°: the upper one holds then.
    const float lean = std::min(std::max(theta, 1.5f * pitch - HalfPi), HalfPi - 1.5f * pitch);

    // From the middle of the board to the centre of mass. lambda is the body's lean about the
    // board's axis against the vertical, 0 when the body stands straight above the board; mu is
    // the lean against the ground's normal.
    const vec3 d = Unit(boarder.GetLocation() - (feet[0].point + feet[1].point) * 0.5f);
    const float lambda = asinf(Clamp1(-Unit(vec3::Cross(A, d)).y));
    const float mu = asinf(Clamp1(vec3::Dot(vec3::Cross(A, up), d)));
    const float sigma = lambda > 0.0f ? 1.0f : -1.0f;

    // The turn's radius: 10 when upright without drift, 5 at a mu of 60°, 20 at a drift of 60°.
    // The floor of 0.01 prevents a division by zero on a board square to the travel, and the
    // radius never falls below 2.
    const float R = std::max(10.0f * cosf(mu) / std::max(cosf(drift), 0.01f), 2.0f);
    // Fades the steering in with the square of the speed along the ground: 0.25 at 2, full from 4.
    const float g = std::min((vt / 4.0f) * (vt / 4.0f), 1.0f);
    // The balance about the board fades with the speed, but not below RestingBalance: standing
    // still, the feet carry the body on a line beneath it and nothing else keeps it from toppling
    // sideways (80 × 9.8 N times the 0.6..0.9 the body stands above the board, about 700 a radian
    // of lean, is below 0.4 of the 2500).
    const float balance = std::max(g, RestingBalance);

    // Dividing by the inverse mass m turns accelerations into forces. The first part is the
    // centripetal force v² / R towards the side the body leans to: 80 kg at speed 10 and radius 10
    // give 800. The second brakes, and only when the body leans and the board drifts.
    const vec3 push = side * (sigma * vt * vt / (m * R)) - vd * (40.0f * fabsf(sinf(lambda)) * fabsf(sinf(drift)) / m);
    // Two damped springs. About the board, the lean is pulled to the wanted one. About the
    // ground's up, the drift is pulled to −eh · 90° (45° at full steering) and the yaw rate to the
    // jump's spin less the rate σ · vt / R at which the path bends; this part vanishes at rest.
    const vec3 torque = A * (balance * (2500.0f * (sinf(lean) - sinf(lambda)) - 500.0f * vec3::Dot(A, omega))) +
                        up * (g * (-1500.0f * (eh * HalfPi + drift) - 250.0f * (sigma * vt / R - spinError)));
    SetVector(targets, BoarderPose::PushX, push);
    SetVector(targets, BoarderPose::TorqueX, torque);
}

// --- SkidTurn ------------------------------------------------------------------------------------

void SkidTurn::Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                      const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                      PoseTarget targets[BoarderPose::Count]) {
    if (context.crashed) return;
    const float steer = SteerOf(sample);
    SetTarget(targets, 6, 1.05f - (steer >= 0.0f ? 0.25f : 0.15f) * steer);

    vec3 up = boarder.matrix.R.Y;
    if (Touches(feet[0]) && Touches(feet[1])) up = Unit(feet[0].groundNormal + feet[1].groundNormal);
    else if (Touches(feet[0])) up = feet[0].groundNormal;
    else if (Touches(feet[1])) up = feet[1].groundNormal;

    const vec3& A = context.boardAxis;
    const vec3& omega = context.angularVelocity;
    const float speed = vec3::Magnitude(context.velocity);
    const vec3 vd = context.velocity * (1.0f / std::max(speed, 0.1f));
    // Points downhill: an up of (0.6, 0.8, 0) gives (0.48, −0.36, 0) before normalising.
    const vec3 fallLine = Unit(vec3::Cross(up, vec3::Cross(up, YAxis)));
    // Up to speed 3 the board is aimed by the fall line, from 6 on by the travel, and at 4.5 by
    // equal parts of both, because a slow velocity gives no steady direction.
    const float b = std::clamp((speed - 3.0f) / 3.0f, 0.0f, 1.0f);
    const vec3 reference = Unit(vd * b + fallLine * (1.0f - b));
    const vec3 bx = Unit(vec3::Cross(A, YAxis));

    // The asin of the sideways part does not tell the board from its reverse, so riding backwards
    // along the reference also counts as no deviation.
    const float deviation = asinf(Clamp1(vec3::Dot(reference, bx)));
    // In order: the heading error with the steering's share, the yaw rate, the wanted sideways
    // lean less the boarder's present one, and the pitch rate about the board, negated. The wanted
    // lean grows with the square of the speed and is full from about 24.5.
    const float terms[4] = {
        deviation + std::clamp(0.5497787f * steer, -HalfPi, HalfPi),
        vec3::Dot(omega, up),
        std::clamp(std::min(speed * speed / 600.0f, 1.0f) * steer * HalfPi, -HalfPi, HalfPi) -
            asinf(Clamp1(-boarder.matrix.R.Z.y)),
        -vec3::Dot(omega, A),
    };
    // Row k holds the weights of the four terms for output G[k]. Row 0 is all zeros, so target 5
    // comes out as 0 here.
    static constexpr float Gains[4][4] = {
        {0, 0, 0, 0}, {0.15f, 0.05f, 0.05f, 0.1f}, {0.15f, 0.1f, 0, 0}, {0, 0.06f, 0.25f, 0.4f}};
    float G[4];
    for (int k = 0; k < 4; ++k) {
        G[k] = 0.0f;
        for (int i = 0; i < 4; ++i) G[k] += Gains[k][i] * terms[i];
    }

    const float off = fabsf(deviation) * 3.0f / Pi;
    const float f = off >= 0.8f ? 0.2f : 1.0f - off;
    const float reach = fabsf(targets[4].value) / 1.7f;
    SetTarget(targets, 5, std::clamp(G[0] * f, -reach, reach));
    // At most 0.45 rad of yaw up to speed 5, then inversely less: 0.225 at speed 10.
    SetTarget(targets, 1, Clamp1(2.0f * G[1]) * 0.45f * (speed <= 5.0f ? 1.0f : 5.0f / speed));
    // +1 when the steering turns the board past the line it should follow.
    const float overshoot = terms[0] * deviation < 0.0f ? 1.0f : -1.0f;
    SetTarget(targets, 3, overshoot * fabsf(Clamp1(G[2])) * -0.1f + tanf(pose[2]) * pose[4]);
    // The second part rolls the board towards the ground's tilt across it, at most 0.3 rad; the
    // gains add up to 0.2 either way.
    SetTarget(targets, 0,
              Clamp1(1.8f * G[3]) * -0.2f + std::clamp(asinf(Clamp1(vec3::Dot(up, context.boardAcross))), -0.3f, 0.3f));
}

// --- StableLegs ----------------------------------------------------------------------------------

void StableLegs::Update(Snowboarder& boarder, const InputSample&, const ControllerContext& context,
                        const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                        PoseTarget targets[BoarderPose::Count]) {
    constexpr int Length = BoarderPose::LegLength0, Force = BoarderPose::LegForce0;
    // The spring below is skipped in a crash: fixed short legs with a fixed force replace it, so
    // neither jump nor flip acts.
    if (context.crashed) {
        SetTarget(targets, Length, CrashedLegLength);
        SetTarget(targets, Length + 1, CrashedLegLength);
        SetTarget(targets, Force, CrashedLegForce);
        SetTarget(targets, Force + 1, CrashedLegForce);
        return;
    }
    const vec3 up = UpOfTouchingFeet(boarder, feet);
    const float pitchRate = vec3::Dot(context.angularVelocity, context.boardAcross);
    // The body's speed away from the ground; the legs damp it towards the jump speed.
    const float vn = vec3::Dot(context.velocity, up);
    const float P = 1000.0f * (targets[2].value - pose[2]);
    const float z = targets[4].value;
    const float s = sinf(targets[2].value);
    float F[2];
    for (int k = 0; k < 2; ++k) {
        // Foot 0 is the front one. The opposite signs let the flip and pitch terms load one leg
        // and relieve the other, which turns the body.
        const float y = k == 0 ? -1.0f : 1.0f;
        const vec3 local = matrix::InverseTransformPoint(boarder.matrix, feet[k].point);
        // Measures how far the foot stands above the place that the target depth and pitch give
        // it: local.y = −0.8 with z = 0.83 on a level board gives 0.03.
        const float w = local.y + z + y * FootReach * s;  // the leg's compression
        // Stiffens a strongly compressed leg: the factor is 1 at 0.2 and about 2.7 at 0.7. From
        // 2.0 on it is 1 again, which keeps the exponential from growing without bound.
        const float l = w > 0.2f && w < 2.0f ? expf(2.0f * (w - 0.2f)) : 1.0f;
        // The damping term also makes the jump: a jump speed of 2.5 on a body at rest adds 750 ·
        // 2.5 = 1875 to each leg.
        const float force = y * -1200.0f * (motion.flipRate - pitchRate) +
                            l * (2000.0f * w + 750.0f * (motion.jumpSpeed - vn)) + std::clamp(y * P, -1500.0f, 1500.0f);
        // A leg can push against the snow but not pull on it.
        F[k] = std::max(force, 0.0f);
    }
    if (F[0] + F[1] > MostForce) {
        // Cuts the sum to MostForce but keeps the difference, and with it the pitching moment, as
        // far as possible: 1.5 and 0.5 times MostForce become 1 and 0 times.
        const float delta = std::clamp(F[0] - F[1], -MostForce, MostForce);
        F[0] = (delta + MostForce) / 2.0f;
        F[1] = (MostForce - delta) / 2.0f;
    }
    SetTarget(targets, Length, LegLength(z, targets[2].value, 0));
    SetTarget(targets, Length + 1, LegLength(z, targets[2].value, 1));
    SetTarget(targets, Force, F[0]);
    SetTarget(targets, Force + 1, F[1]);
}

// --- ArmBounce -----------------------------------------------------------------------------------

void ArmBounce::Reset() {
    position = -0.5f;
    speed = 0.0f;
}

void ArmBounce::Update(Snowboarder&, const InputSample& sample, const ControllerContext& context,
                       const float[BoarderPose::Count], const BoarderFoot[2], PoseTarget targets[BoarderPose::Count]) {
    const float dt = sample.stepSeconds;
    // A damped spring towards the depth target less 0.5, driven by the body's vertical
    // acceleration, so the arms drop when the body is thrown up. The damping is below critical (6
    // against about 16), so they swing past and settle. The position is advanced with the new
    // speed, which keeps the integration steadier than using the old one.
    speed += dt * (65.0f * (targets[4].value - 0.5f - position) - (6.0f * speed + context.lastAcceleration.y));
    position = Clamp1(position + dt * speed);
    for (int arm = 0; arm < 2; ++arm) {
        // Both arms get the same values, so they swing together.
        SetTarget(targets, 9 + arm, (position - 0.9f) * 1.2f);
        SetTarget(targets, 11 + arm, 0.0f);
        SetTarget(targets, 7 + arm, position * 0.35f + 0.45f);
    }
}

int ArmBounce::SaveState(uint8_t* buffer, int offset) const {
    // Position first, then speed; LoadState reads them in the same order.
    const int at = offset + Utility::PutFloatLE(buffer, offset, position);
    return at + Utility::PutFloatLE(buffer, at, speed) - offset;
}

int ArmBounce::LoadState(const uint8_t* buffer, int offset) {
    const int at = offset + Utility::GetFloatLE(&position, buffer, offset);
    return at + Utility::GetFloatLE(&speed, buffer, at) - offset;
}

// --- FreeFall ------------------------------------------------------------------------------------

float PredictLanding(const vec3& location, const vec3& velocity, float height, vec3* landingNormal) {
    constexpr float dt = FreeFall::PredictionStep;
    vec3 position = location, v = velocity;
    // The clearance is measured from the feet, which hang height below the centre of mass, so the
    // landing is theirs and not the centre's.
    float before = position.y - height - Terrain::GetHeight(position);
    for (int step = 1; step <= FreeFall::PredictionSteps; ++step) {
        const vec3 next = v + vec3{0.0f, -9.8f * dt, 0.0f};
        // The mean of the old and new velocity gives the exact path under constant gravity,
        // whatever the step length.
        position += (v + next) * (0.5f * dt);
        v = next;
        const float clearance = position.y - height - Terrain::GetHeight(position);
        // The last step goes on even when still in the air, so landingNormal also holds the
        // ground's normal at the end of a flight that does not land in time.
        if (clearance > 0.0f && step < FreeFall::PredictionSteps) {
            before = clearance;
            continue;
        }
        Terrain::GetNormal(*landingNormal, position);
        // The velocity must point into the ground; otherwise a boarder just leaving a slope would
        // count as landing at once.
        if (clearance <= 0.0f && vec3::Dot(v, *landingNormal) < 0.0f) {
            // Where the clearance ran out inside the step; it may have been gone before while
            // the flight still rose from the ground, and then the step's end is taken.
            float inside = 1.0f;
            // Linear interpolation within the step: clearances of 0.3 before and −0.1 after give
            // 0.75, so a landing in step 4 comes at 3.75 steps.
            if (fabsf(before - clearance) > 0.001f) inside = std::clamp(before / (before - clearance), 0.0f, 1.0f);
            return (static_cast<float>(step) - 1.0f + inside) * dt;
        }
        before = clearance;
    }
    return static_cast<float>(FreeFall::PredictionSteps) * dt;
}

void FreeFall::Reset() { motion.landingEstimate = 0.0f; }

void FreeFall::Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                      const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                      PoseTarget targets[BoarderPose::Count]) {
    // Cleared first, so that the early return leaves 0 while a foot touches.
    motion.landingEstimate = 0.0f;
    if (Touches(feet[0]) || Touches(feet[1])) return;
    const vec3 location = boarder.GetLocation();
    const float height = fabsf(location.y - (feet[0].point.y + feet[1].point.y) * 0.5f);
    vec3 n = YAxis;
    const float time = PredictLanding(location, context.velocity, height, &n);
    motion.landingEstimate = time;
    // The landing pose fades in over the last second: 0.25 s before the landing w is 0.75. A
    // second or more away, the targets stay at weight 0.
    const float w = 1.0f - std::clamp(time, 0.0f, 1.0f);
    if (w <= 0.0f) return;

    const float steer = SteerOf(sample);
    const vec3& v = context.velocity;
    const vec3 vd = v * (1.0f / std::max(vec3::Magnitude(v), 0.1f));
    const vec3 along = Unit(vd - n * vec3::Dot(vd, n));
    const vec3 across = vec3::Cross(along, n);
    // The travel along the landing slope, raised slightly so that the board's front comes in high,
    // then turned about the slope's normal by up to 0.8 rad at full steering.
    const vec3 direction = vec3::RotateAboutAxis(Unit(along + vec3{0.0f, 0.1f, 0.0f}), n, -0.8f * steer);
    const vec3 offset = across * std::clamp(0.7f * vec3::Dot(vd, across) - 0.3f * steer, -0.5f, 0.5f) +
                        along * std::clamp(0.7f * vec3::Dot(vd, along), -0.3f, 0.3f);

    vec3 o = matrix::InverseTransformDirection(boarder.matrix, offset);
    o.y -= pose[4];
    const vec3 e = matrix::InverseTransformDirection(boarder.matrix, direction);
    // Yaw and pitch are taken from the direction as PlaceBoard takes them from the feet. SkidTurn
    // gives targets 1, 3 and 5 weight 1, so at w = 0.5 the values here make up a third of that
    // blend.
    targets[1] = {atan2f(-e.z, e.x), w};
    targets[2] = {asinf(Clamp1(e.y)), w};
    targets[3] = {o.x, w};
    targets[5] = {o.z, w};
    targets[13] = {(offset.x - 0.1f) * w, w};
}

}  // namespace Boarder
