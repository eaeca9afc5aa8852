#pragma once
// The boarder's physics: a single rigid body (mass properties from its figure) carried by two
// feet at the ends of the board. Snowboarder::PhysicsStep, here, runs one sub-step: the
// controllers choose the targets, the feet meet the ground's surface types with contact forces,
// gravity, air drag and the optional jets act, the body integrates, the pose moves toward its
// targets, the board is placed again, the body's outline collides with the snow (which is how
// the boarder crashes), and the drag sounds, the landing bump and the snow spray follow. Units:
// world units (metres), seconds, newtons; gravity acts on a fixed mass of 80.

#include "core/Geometry.h"
#include "terrain/Surface.h"
#include "world/BoarderPose.h"
#include "world/Particle.h"

namespace BoarderPhysics {

constexpr float Mass = 80.0f;  // of the gravity force
constexpr float Gravity = 9.8f;
constexpr float AirDrag = 0.35952f;  // times speed squared
constexpr float DefaultInverseMass = 0.0125f;
constexpr float DefaultInverseInertia = 1.0f / 30.0f;
constexpr float BoardHalfLength = 0.7f;
constexpr float JetForce = 600.0f;

// What a foot's contact reads of the body.
struct Body {
    vec3 location;
    vec3 velocity;
    vec3 angularVelocity;
    vec3 boardAxis;  // unit, from the back foot to the front foot
};

// A foot's contact with the ground under it in one sub-step.
struct FootContact {
    vec3 force;          // normal force, push and friction
    vec3 torque;         // half the torque demand and the contact force's torque about the body
    float normalForce;   // N
    vec3 push;           // the edge's push
    float edgeLimit;     // Fe
    float tangential;    // |(push + friction) · slide direction|
    EmitterState spray;  // the foot's spray emitter
    int sprayCount;      // particles it throws in the sub-step
};

// The contact of foot k (0 front, 1 back), which has a surface type with parameters p, given the
// body's desired push and torque demand; the demand is shortened to what the foot can hold (the
// next foot sees it so), and submersionSum gets the foot's share of the submersion measure.
FootContact ContactOfFoot(const Body& body, const BoarderFoot& foot, int k, const Surface::SurfaceParameters& p,
                          const vec3& push, vec3& torqueDemand, float& submersionSum, float dt);

// The parameters of a surface type; with no types loaded, hard snow without friction.
const Surface::SurfaceParameters& ParametersOf(int type);

// The steering of "DebugSteer" mode at debug clock ms: mode 1 steers 0 up to 4000 ms, then
// −0.75 for three seconds and 0.75 for three; mode 2 −0.25 up to 3000 ms, then 0.25 and −0.25 by
// turns for two seconds each until 9000 ms; steer as it was afterwards and otherwise.
float DebugSteering(int mode, int clock, float steer);

}  // namespace BoarderPhysics
