/*
 * Moves one boarder forward by a sub-step, with forces computed from the state the previous step
 * left behind. The targets from the controller chain become leg forces, a push and a torque
 * demand. Each foot over ground turns these into a contact force and torque, and the sums change
 * velocity and angular momentum, then position and orientation. Only after that are the pose and
 * board updated and the body's outline tested against the snow, whose impulses correct the new
 * velocities. The previous step's spray, airborne flag and submersion are kept in the boarder, so
 * steps must run in order.
 */
#include "world/BoarderPhysics.h"

#include <algorithm>
#include <cmath>

#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Sound.h"
#include "game/UI.h"
#include "terrain/CoverageLookup.h"
#include "terrain/Terrain.h"
#include "world/Articulated.h"
#include "world/Snowboarder.h"

namespace BoarderPhysics {
namespace {

// These index both DragSoundFiles and the boarder's dragSounds, so the two must keep the same
// order.
constexpr int SnowDrag = 0, IceDrag = 1, AirDragSound = 2;
constexpr const char* DragSoundFiles[3] = {"snowdrag.wav", "icedrag.wav", "airdrag.wav"};
// World units drawn per newton: the fixed weight of 784 N gives a ray 3.92 long.
constexpr float RayScale = 0.005f;
constexpr float ImpulseRayScale = 5.0f;
constexpr int SoundInterval = 25;  // ms between volume updates
constexpr int BumpInterval = 250;  // ms between landing bumps
constexpr float DragVolume = 0.7f;
constexpr float DragRate = 6.66667f;  // per second, of the drag level's smoothing
constexpr float AirDragSpeed = 15.0f;
constexpr float CrashReach = 0.2f;  // how far above the snow a body point touches it
constexpr float RisingSubmersionTime = 0.7f, FallingSubmersionTime = 0.15f;  // s
constexpr int CrashedPoints = 5, UprightPoints = 2;
// The body's outline in its frame: the shoulders first, then the back and the board's ends.
constexpr vec3 BodyPoints[CrashedPoints] = {
    {0.25f, 0.5f, 0}, {-0.25f, 0.5f, 0}, {0, 0.3f, 0}, {0.7f, -0.6f, 0}, {-0.7f, -0.6f, 0}};

// p[4] is a divisor in ContactOfFoot, so it must not be zero here; the zeros elsewhere remove
// friction and the edge's push.
const Surface::SurfaceParameters HardSnow = {{0, 0, 0, 0, 1, 0}};

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

SoundParams Volume(float volume) { return {volume, 0.0f, 1.0f, false}; }

}  // namespace

const Surface::SurfaceParameters& ParametersOf(int type) {
    const Surface::SurfaceParameters* p = Surface::GetType(type);
    return p != nullptr ? *p : HardSnow;
}

FootContact ContactOfFoot(const Body& body, const BoarderFoot& foot, int k, const Surface::SurfaceParameters& surface,
                          const vec3& push, vec3& torqueDemand, float& submersionSum, float dt) {
    const float* p = surface.p;
    const vec3& a = body.boardAxis;
    const vec3& n = foot.groundNormal;
    const vec3& C = foot.boardNormal;
    FootContact out;
    // The ground's tangent plane at the foot: e1 runs along the board and e2 across it.
    const vec3 e1 = Unit(a - n * vec3::Dot(a, n));
    const vec3 e2 = vec3::Cross(e1, n);
    const vec3 r = foot.contactPoint - body.location;
    const vec3 c = body.velocity + vec3::Cross(body.angularVelocity, r);
    // Negative while the contact point moves into the ground; the body's spin counts, since c
    // includes it.
    const float vn = vec3::Dot(c, n);
    const vec3 ct = c - n * vn;
    const float slide = vec3::Magnitude(ct);
    // Squared and halved per foot: at half of p[4] a foot adds 0.125, and from p[4] upward 0.5, so
    // two feet reach at most 1.
    const float planing = (slide + vn) / p[4];
    submersionSum += 0.5f * Clamp01(planing * planing);

    // The leg pushes square to the board from the foot toward the body.
    const vec3 d = body.location - foot.point;
    const vec3 u = Unit(d - a * vec3::Dot(d, a));
    // The snow pushes and never pulls: with the body sunk below a grounded foot the leg points
    // into the ground, and a pull would draw the body in further, turn the friction into a push
    // and leave the edge's hold below zero.
    const float N = foot.grounded ? std::max(vec3::Dot(u * foot.legForce, n), 0.0f)
                                  : std::clamp(-vn * p[3], 0.0f, 2500.0f);
    // Below a slide of 0.5, t is shorter than a unit vector (0.5 long at 0.25), so friction fades
    // out toward standstill instead of flipping direction at full size.
    const float sp = std::max(slide, 0.5f);
    const vec3 t = ct * (1.0f / sp);

    // The radius of the arc the edge follows: 10 with the board flat on the ground, shrinking to
    // 1.4 as it tips. The lower limit also keeps the square root below real, as 1.4 squared is
    // 1.96 against 0.49.
    const float edge = std::max(10.0f * vec3::Dot(C, n), 1.4f);
    const float g = sqrtf(edge * edge - 0.49f);
    const float sigma = vec3::Dot(C, e2) > 0.0f ? 1.0f : -1.0f;
    // Points from a foot 0.7 from the board's middle to the arc's centre, so the two feet get
    // opposite signs along e1. At radius 1.4 the direction leans 30 degrees from straight across,
    // at 10 only about 4.
    vec3 q = Unit(e2 * (sigma * g) + e1 * (k == 0 ? -0.7f : 0.7f));
    // The edge can only hold against the slide; a push along it would speed the boarder up.
    if (vec3::Dot(q, t) > 0.0f) q = -q;
    const float qt = fabsf(vec3::Dot(q, t));
    const float w = Clamp01(2.0f * (0.7f - qt));
    // A flat board has no component of C along e2 and so no hold. The bonus w is 0 when the slide
    // is mostly square to the edge (qt of 0.7 or more) and full at 0.2 or less.
    const float Fe = 3.0f * fabsf(vec3::Dot(C, e2)) * p[5] * N * qt * (1.0f + p[5] * w);
    const float hq = vec3::Dot(push * 0.5f, q);
    const vec3 Fpush = hq > 0.0f ? q * std::min(Fe, hq) : ZeroVector;

    const float Fmax = 0.95f * (fabsf(vec3::Dot(u, n)) + 0.1f) * (Fe + N);
    const float demand = vec3::Magnitude(torqueDemand);
    // Shortened in place, so the front foot's limit carries over to the back foot. A demand of 400
    // with limits of 300 and then 200 gives 150 from the front and 100 from the back, as each foot
    // applies half of what is left.
    if (demand > Fmax) torqueDemand *= Fmax / demand;
    const vec3 Ffric = -t * (p[1] * N + p[2] * sp * sp);
    const vec3 Fc = n * N + Fpush + Ffric;

    out.force = Fc;
    out.torque = torqueDemand * 0.5f + vec3::Cross(r, Fc);
    out.normalForce = N;
    out.push = Fpush;
    out.edgeLimit = Fe;
    out.tangential = fabsf(vec3::Dot(Fpush + Ffric, t));

    const float f = std::clamp(20.0f * vec3::Dot(e2, t), -1.0f, 1.0f);
    const vec3 b = vec3::Cross(a, C);
    const float across = fabsf(vec3::Dot(ct, e2));
    const float carve = std::max(-vec3::Dot(C, t), 0.0f);
    out.spray.position = foot.point + b * (0.2f * f) - n * 0.05f;
    out.spray.velocity = ct * 0.1f + b * (f * (2.2f * across * std::min(10.0f * carve, 1.0f) + 0.5f));
    out.spray.positionJitter = 0.07f;
    out.spray.velocityJitter = 2.6f * sqrtf(across) + 2.0f;
    // Particles per second, from the carving edge and from plain sliding. For the back foot
    // submersionSum already includes the front foot's share, so its sliding part can be smaller.
    const float thrown = carve * std::min(20.0f * vec3::Magnitude(Fpush), 1500.0f) +
                         (Clamp01(3.0f * p[0] * (1.0f - submersionSum)) + 0.2f) * 2000.0f * Clamp01(0.2f * sqrtf(sp));
    out.sprayCount = Particle::CountOf(thrown * dt);
    return out;
}

float DebugSteering(int mode, int clock, float steer) {
    if (mode == 1 && clock < 10000) {
        if (clock < 4000) return 0.0f;
        return clock < 7000 ? -0.75f : 0.75f;
    }
    if (mode == 2 && clock < 9000) {
        if (clock < 3000) return -0.25f;
        return (clock - 3000) / 2000 % 2 == 0 ? 0.25f : -0.25f;  // by turns every two seconds
    }
    return steer;
}

}  // namespace BoarderPhysics

using namespace BoarderPhysics;

namespace {

void StartDragSounds(SoundHandle sounds[3]) {
    for (int i = 0; i < 3; ++i) {
        // Only empty handles are started, which lets PhysicsStep call this every time. Snow and
        // ice begin silent and get their volume from the drag level later.
        if (sounds[i] == 0) sounds[i] = Sound::Play(DragSoundFiles[i], {i == AirDragSound ? 1.0f : 0.0f, 0.0f, 1.0f, true});
    }
}

}  // namespace

void Snowboarder::PhysicsStep(const InputSample& s) {
    // Cleared before the running check, so a stopped boarder keeps no rays from its last step.
    rayLists[0].count = rayLists[1].count = 0;
    if (!running) return;
    const float dt = s.stepSeconds;
    const vec3 location = GetLocation();

    float inverseMass = DefaultInverseMass;
    matrix33 inverseInertia = {{DefaultInverseInertia, 0, 0}, {0, DefaultInverseInertia, 0}, {0, 0, DefaultInverseInertia}};
    if (GArticulated* figure = GetFigure()) {
        PoseFigure(BoarderPose::Count);  // another boarder may share the figure
        vec3 offset;
        figure->GetMassProperties(offset, inverseMass, inverseInertia);
    }
    // The inverse inertia in world axes at the starting orientation; the whole step uses it,
    // including the collisions after the body has turned.
    const matrix33 W = matrix33::Conjugate(matrix.R, inverseInertia);
    // The member angularVelocity holds angular momentum: torque times dt is added to it directly,
    // and W turns it into the rate omega. Code that sets or reads it must convert.
    const vec3 L = angularVelocity;
    vec3 omega = matrix33::Apply(W, L);
    StartDragSounds(dragSounds);

    InputSample sub = s;
    debugClock += s.step;
    // Changes only the copy the controllers see.
    sub.state.steer = DebugSteering(debugSteer, debugClock, sub.state.steer);

    PoseTarget targets[BoarderPose::Count];
    // A target no controller writes stays at the middle of its range.
    for (int i = 0; i < BoarderPose::Count; ++i) targets[i] = {BoarderPose::Midpoint(i), 1.0f};
    const vec3 a = Unit(feet[0].point - feet[1].point);
    if (controller != nullptr) {
        const vec3 up = Unit(feet[0].boardNormal + feet[1].boardNormal);
        const Boarder::ControllerContext context = {inverseMass, W, velocity, omega, lastAcceleration,
                                                    lastAngularAcceleration, a, Unit(vec3::Cross(a, up)), up, crashed};
        controller->Update(*this, sub, context, pose, feet, targets);
    }
    // Leg forces, push and torque act at once in this step; they do not wait for the rate-limited
    // pose further down.
    feet[0].legForce = targets[BoarderPose::LegForce0].value;
    feet[1].legForce = targets[BoarderPose::LegForce0 + 1].value;
    const vec3 push = {targets[BoarderPose::PushX].value, targets[BoarderPose::PushX + 1].value,
                       targets[BoarderPose::PushX + 2].value};
    vec3 torqueDemand = {targets[BoarderPose::TorqueX].value, targets[BoarderPose::TorqueX + 1].value,
                         targets[BoarderPose::TorqueX + 2].value};

    vec3 F = ZeroVector, torque = ZeroVector;
    float submersionSum = 0.0f, tangential = 0.0f;
    Spray current[2] = {};
    bool airborne = true;
    // A crashed boarder gets no foot forces and counts as airborne below, which fades the drag
    // sound and lets submersion fall.
    if (!crashed) {
        const Body body = {location, velocity, omega, a};
        for (int k = 0; k < 2; ++k) {
            const BoarderFoot& foot = feet[k];
            if (foot.surfaceType == -1) continue;
            const FootContact contact =
                ContactOfFoot(body, foot, k, ParametersOf(foot.surfaceType), push, torqueDemand, submersionSum, dt);
            F += contact.force;
            torque += contact.torque;
            tangential += contact.tangential;
            rayLists[0].Add(foot.contactPoint, foot.groundNormal * (contact.normalForce * RayScale));
            rayLists[1].Add(foot.contactPoint, contact.push * RayScale);
            current[k] = {contact.spray, true, contact.sprayCount};
            airborne = false;
        }
    }

    const float speed = vec3::Magnitude(velocity);
    // Weight uses the fixed mass while acceleration uses the figure's inverse mass, so free fall
    // is 9.8 only when that is 1/80.
    F += vec3{0.0f, -Gravity * Mass, 0.0f};
    F += velocity * (-AirDrag * speed);
    rayLists[0].Add(location, F * RayScale);
    if (UI::GetMode() == UI::ModePlaying && !airborne && !crashed && s.state.button[ButtonShift] != 0 && jetsEnabled)
        F += a * JetForce;

    // The exponential makes the smoothing independent of the step length; submersion builds up
    // slowly and drops quickly.
    const float e = expf(-dt / (submersionSum > submersion ? RisingSubmersionTime : FallingSubmersionTime));
    submersion = Clamp01(submersion * e + (1.0f - e) * submersionSum);

    const vec3 acceleration = F * inverseMass;
    lastAcceleration = acceleration;
    const vec3 newVelocity = velocity + acceleration * dt;
    lastAngularAcceleration = matrix33::Apply(W, torque);
    const vec3 newL = L + torque * dt;
    // Averages the old and new velocity, which is exact for a constant acceleration over the step.
    matrix.origin = location + (velocity + newVelocity) * (0.5f * dt);
    const vec3 meanOmega = matrix33::Apply(W, (L + newL) * 0.5f);
    if (vec3::Magnitude(meanOmega) > 1e-6f) {
        quaternion q = quaternion::FromMatrix(matrix.R);
        // The quaternion's rate of change is half the spin times q. Adding it lengthens q
        // slightly, hence the normalising before it becomes a matrix again.
        const quaternion dq = quaternion::Multiply({0.0f, meanOmega.x * 0.5f, meanOmega.y * 0.5f, meanOmega.z * 0.5f}, q);
        q = {q.w + dq.w * dt, q.x + dq.x * dt, q.y + dq.y * dt, q.z + dq.z * dt};
        quaternion::Normalize(q);
        matrix.R = quaternion::ToMatrix(q);
    }
    velocity = newVelocity;
    vec3 momentum = newL;
    omega = matrix33::Apply(W, momentum);

    // Drag sounds.
    const bool soundUpdate = s.time - lastSoundTime > SoundInterval;
    if (soundUpdate) lastSoundTime = s.time;
    if (dragSounds[SnowDrag] != 0 && dragSounds[IceDrag] != 0) {
        // With an inverse mass of 1/80 the level is full at about 444 N along the slide.
        const float level = airborne || crashed ? 0.0f : Clamp01(inverseMass * 0.18f * tangential);
        const float k = expf(-dt * DragRate);
        dragLevel = k * dragLevel + (1.0f - k) * level;
        if (soundUpdate) {
            const int surface = feet[0].surfaceType != -1 ? feet[0].surfaceType : feet[1].surfaceType;
            const float volume = std::clamp(DragVolume * dragLevel, 0.0f, DragVolume);
            // With both feet off the ground surface is -1, so the fading level plays on the snow
            // channel.
            const bool ice = surface > 0;
            Sound::SetChannelVolume(dragSounds[IceDrag], Volume(ice ? volume : 0.0f));
            Sound::SetChannelVolume(dragSounds[SnowDrag], Volume(ice ? 0.0f : volume));
        }
    }
    if (soundUpdate && dragSounds[AirDragSound] != 0) {
        const float x = speed / AirDragSpeed;
        Sound::SetChannelVolume(dragSounds[AirDragSound], Volume(x == 0.0f ? 0.0f : x < 1.0f ? sqrtf(x) : 1.0f));
    }

    // The landing bump.
    if (!airborne && !crashed) {
        vec3 sum = ZeroVector;
        for (int k = 0; k < 2; ++k)
            if (current[k].active) sum += feet[k].groundNormal;
        const float down = vec3::Dot(velocity, Unit(sum));
        // wasAirborne still describes the previous step here, so only the first step of a contact
        // can bump; it must be updated after this test.
        if (down < 0.0f && wasAirborne && s.time - lastBumpTime > BumpInterval) {
            // Moving into the ground at 3 gives a volume of 0.85; from 5.25 on it is 1.
            Sound::Play("snowbump.wav", Volume(std::min(0.65f - down / AirDragSpeed, 1.0f)));
            lastBumpTime = s.time;
        }
    }
    wasAirborne = airborne;

    // Snow spray over the band both ends of the board swept.
    if (spray[0].active && spray[1].active && current[0].active && current[1].active) {
        // The mean of four counts, two ends in two steps, because one band replaces them all.
        const int count = (spray[0].count + spray[1].count + current[0].count + current[1].count) / 4;
        Particle::EmitEdge(spray[0].state, current[0].state, spray[1].state, current[1].state, count, s.step);
        sprayCount += count;
    }
    spray[0] = current[0];
    spray[1] = current[1];

    for (int i = 0; i < BoarderPose::Count; ++i) {
        const BoarderPose::Range& range = BoarderPose::Ranges[i];
        // The furthest a pose value may move in this step, so a jump in a target becomes a steady
        // motion.
        const float most = range.rate * dt;
        pose[i] += std::clamp(targets[i].value - pose[i], -most, most);
        pose[i] = std::clamp(pose[i], range.min, range.max);
    }
    PlaceBoard();
    // Loose when either foot has no surface under it or submersion has reached 0.95.
    boardLoose = !(feet[0].surfaceType != -1 && feet[1].surfaceType != -1 && submersion < 0.95f);

    // The body's outline against the snow: the shoulders while upright, all of it once crashed.
    const int points = crashed ? CrashedPoints : UprightPoints;
    // The number of points is fixed before the loop, so a crash found at a shoulder brings in the
    // remaining points only from the next step.
    for (int i = 0; i < points; ++i) {
        vec3 w = matrix::TransformPoint(matrix, BodyPoints[i]);
        const float h = Terrain::GetHeight(w);
        const float depth = (h - w.y) - ParametersOf(Terrain::GetSurfaceType(w)).p[0];
        if (depth < -CrashReach) continue;
        crashed = true;
        w.y = h;
        const vec3 r = w - GetLocation();
        const vec3 c = velocity + vec3::Cross(omega, r);
        vec3 n;
        Terrain::GetNormal(n, w);
        const float vn = vec3::Dot(c, n);
        const vec3 ct = c - n * vn;
        // The wanted change of speed along the normal. Moving in at 5 asks for 6, leaving 1
        // outward; a resting point is still pushed out, by at most 0.3.
        const float J = std::max(1.5f * std::min(depth + CrashReach, CrashReach), vn < 0.0f ? -1.2f * vn : 0.0f);
        // Divides by how easily this point moves, turning included, so that the impulse yields the
        // speed change J along n.
        const float kImpulse = J / (inverseMass + vec3::Dot(n, vec3::Cross(matrix33::Apply(W, vec3::Cross(r, n)), r)));
        vec3 impulse = n * kImpulse;
        vec3 friction = ZeroVector;
        const float slide = vec3::Magnitude(ct);
        if (slide > 0.0001f) friction = ct * (-0.4f * kImpulse / slide);
        impulse += friction;
        // Applied at once, so the next point starts from the corrected motion and does not answer
        // the same impact twice.
        velocity += impulse * inverseMass;
        momentum += vec3::Cross(r, impulse);
        omega = matrix33::Apply(W, momentum);
        // Friction opposes the slide, so subtracting it throws the snow forward along the slide.
        const vec3 snow = (impulse - friction * 8.0f) * (1.0f / 110.0f);
        const float snowSpeed = vec3::Magnitude(snow);
        const EmitterState burst = {w, snow, 0.2f, 0.5f * snowSpeed};
        Particle::EmitPoint(burst, burst, Particle::CountOf((snowSpeed - 0.3f) * 35.0f), s.step);
        rayLists[1].Add(w, impulse * (inverseMass * ImpulseRayScale));
    }
    angularVelocity = momentum;
    // The mode test keeps the crash screen and its timer from being started again once the mode
    // has left ModePlaying.
    if (crashed && UI::GetMode() == UI::ModePlaying) {
        crashTimer = CrashDelay;
        UI::ChangeMode(UI::ModeShowCrash, s.time, GetCurrentPlayer());
    }
}
