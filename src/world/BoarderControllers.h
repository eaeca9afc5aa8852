#pragma once
// The boarder's seven controllers, in the order the composite runs them: LegExtension (the jump
// and the legs' depth), CheatTurn (the steering push and torque), SkidTurn (the board's yaw, roll
// and offsets), StableLegs (leg lengths and forces), ArmBounce (the arms), FreeFall (getting
// ready to land) and FreeFallPose (the air's grabs and trick bonuses, world/FreeFallPose.h).
// Each writes only the targets it controls; those of one boarder share a Boarder::Motion, so one
// boarder's jump moves only its own legs.
//
// steer and lean are the sub-sample's, with the mouse terms while mouse steering is on.

#include <cmath>

#include "world/BoarderController.h"

namespace Boarder {

// The sub-sample's steering and lean with the mouse terms; limited to -1..1 only where a
// controller says so.
float SteerOf(const InputSample& sample);
float LeanOf(const InputSample& sample);

// Sets a target's value; a weight of 0 becomes 1.
void SetTarget(PoseTarget targets[], int index, float value);

// A counter of a checkpoint block as u16 at buffer + at, kept within 0..65535 rather than
// wrapped; the bytes used.
int PutCounter(uint8_t* buffer, int at, int value);
int GetCounter(int* value, const uint8_t* buffer, int at);

// Jump and leg depth (target 4). Held, the jump button charges and sinks the board; released,
// it throws the board down for 500 ms with a strength of 0.6 to 2.5, starting a flip with the
// lean and a spin with the steering. State: charge, jump timer, strength and bounce, with the
// motion's jump speed, flip rate and spin rate; 24 bytes.
class LegExtension : public BoarderController {
public:
    static constexpr int Bytes = 24;
    static constexpr int JumpTime = 500;  // ms the legs push after a release
    explicit LegExtension(Motion& motion) : motion(motion) {}
    void Reset() override;
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;
    int StateSize() const override { return Bytes; }
    int SaveState(uint8_t* buffer, int offset) const override;
    int LoadState(const uint8_t* buffer, int offset) override;

    int charge = 0;     // ms the jump button is held
    int jumpTimer = 0;  // ms left of the jump's push
    float strength = 0.0f;
    float bounce = 0.0f;

private:
    Motion& motion;
};

// The steering's push and torque (targets 19..24): the body turns along the carve the board's
// edge would cut, and spins at the jump's spin rate. Nothing once crashed.
class CheatTurn : public BoarderController {
public:
    explicit CheatTurn(const Motion& motion) : motion(motion) {}
    void Reset() override {}
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;

private:
    const Motion& motion;
};

// The board's roll, yaw, offsets and the upper body's twist (targets 0, 1, 3, 5, 6): the board
// points along the fall line when slow (up to 3 units/s), along the motion when fast (6 and
// more), turned by the steering. Nothing once crashed.
class SkidTurn : public BoarderController {
public:
    void Reset() override {}
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;
};

// Leg lengths and forces (targets 15..18): springs over the legs' compression, damped, with the
// jump's speed and the flip's rate; never negative and together never more than 5000.
class StableLegs : public BoarderController {
public:
    static constexpr float FootReach = 0.7f;  // each foot's distance along the board from its middle
    static constexpr float MostForce = 5000.0f;
    // The length of foot 0's (front) or foot 1's leg that holds the board at this depth and pitch.
    static float LegLength(float depth, float pitch, int foot) {
        return depth + (foot == 0 ? -FootReach : FootReach) * sinf(pitch);
    }
    explicit StableLegs(const Motion& motion) : motion(motion) {}
    void Reset() override {}
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;

private:
    const Motion& motion;
};

// The arms (targets 7..12) on a damped spring that follows the legs' depth and the body's
// vertical acceleration. State: position and speed; 8 bytes.
class ArmBounce : public BoarderController {
public:
    static constexpr int Bytes = 8;
    void Reset() override;
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;
    int StateSize() const override { return Bytes; }
    int SaveState(uint8_t* buffer, int offset) const override;
    int LoadState(const uint8_t* buffer, int offset) override;

    float position = -0.5f;
    float speed = 0.0f;
};

// Getting ready to land: while both feet are free it predicts the flight to the ground (the
// motion's landing estimate, 0 otherwise) and, within a second of landing, turns the board along
// the ground's fall of the flight (targets 1, 2, 3, 5, 13 at weights below 1).
class FreeFall : public BoarderController {
public:
    static constexpr float PredictionStep = 0.033f;  // s
    static constexpr int PredictionSteps = 152;
    explicit FreeFall(Motion& motion) : motion(motion) {}
    void Reset() override;
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;

private:
    Motion& motion;
};

// The time to landing of a flight from location at velocity, its centre of mass height above
// the board's feet, and the terrain's normal where it lands: steps of PredictionStep under
// gravity until the clearance is gone while moving into the ground, at most PredictionSteps,
// interpolated inside the last step.
float PredictLanding(const vec3& location, const vec3& velocity, float height, vec3* landingNormal);

}  // namespace Boarder
