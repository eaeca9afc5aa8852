#pragma once
// The boarder's muscles. Every physics sub-step hands the controller the boarder, the sub-step's
// sample, a context of physical quantities, the pose, the feet and the 25 pose targets; the
// controller turns the player's input into targets (board direction and roll, legs, push and
// torque, arms, landing and air poses). The boarder owns one CompositeController, whose children
// run in a fixed order and whose targets are their blend by weight. State that must survive a
// rewind goes into each checkpoint as a block of bytes.

#include <cstdint>
#include <memory>

#include "core/Geometry.h"
#include "world/BoarderPose.h"

class Snowboarder;
struct InputSample;

namespace Boarder {

// The physical quantities of the sub-step, as the physics computed them before the controllers.
struct ControllerContext {
    float inverseMass;
    matrix33 worldInverseInertia;
    vec3 velocity;
    vec3 angularVelocity;
    vec3 lastAcceleration;
    vec3 lastAngularAcceleration;
    vec3 boardAxis;    // from the back foot to the front foot
    vec3 boardAcross;  // boardAxis × boardUp
    vec3 boardUp;
    bool crashed;
};

// What one boarder's controllers share: the jump's values that LegExtension sets and the others
// read, and the flight's that FreeFall and FreeFallPose find. Each boarder has its own, so one
// boarder's jump never moves another's legs.
struct Motion {
    float jumpSpeed = 0.0f;  // 0 when no jump runs
    float flipRate = 0.0f;
    float spinRate = 0.0f;
    float landingEstimate = 0.0f;  // s to the landing; 0 while a foot touches
    bool airborne = false;
};

class BoarderController {
public:
    BoarderController() = default;
    virtual ~BoarderController() = default;
    BoarderController(const BoarderController&) = delete;
    BoarderController& operator=(const BoarderController&) = delete;

    // Clears the controller's state (a start, a checkpoint restored).
    virtual void Reset() = 0;
    // One sub-step: writes the values of the targets it controls and sets their weights.
    virtual void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                        const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                        PoseTarget targets[BoarderPose::Count]) = 0;
    // Bytes of checkpoint state.
    virtual int StateSize() const { return 0; }
    // Writes the state at buffer + offset (StateSize bytes); the bytes written.
    virtual int SaveState(uint8_t* /*buffer*/, int /*offset*/) const { return 0; }
    // Reads what SaveState wrote at buffer + offset; the bytes read.
    virtual int LoadState(const uint8_t* /*buffer*/, int /*offset*/) { return 0; }
};

// The children in their order, each given the blend of those before it as its starting values;
// their state blocks follow one another in the same order.
class CompositeController : public BoarderController {
public:
    static constexpr int MaxChildren = 7;

    // Appends a child (owned from then on); more than MaxChildren is a programmer's mistake.
    void Add(std::unique_ptr<BoarderController> child);
    int GetChildCount() const { return childCount; }

    // Once per tick: reads the mouse steering settings ("MouseSteering" with "Fullscreen", or
    // "ForceMouseSteering", and "MouseSteeringSensitivity") that the updates publish.
    void ReadSettings();
    // Once per tick after the physics: publishes "Airborne" and "EstimatedFreeFallTime" of the
    // motion.
    void WriteSettings() const;
    // The motion its children share.
    Motion& GetMotion() { return motion; }

    void Reset() override;
    // Publishes the mouse steering flag and scale, then runs each child on targets of its own
    // (the current values at weight 0) and blends: for each target a child gave weight, the
    // value becomes the weighted mean of all children so far, and a weight of 0 becomes 1.
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;
    int StateSize() const override;
    int SaveState(uint8_t* buffer, int offset) const override;
    int LoadState(const uint8_t* buffer, int offset) override;

private:
    std::unique_ptr<BoarderController> children[MaxChildren];
    int childCount = 0;
    bool mouseSteering = false;
    float mouseSteeringScale = 0.0f;
    Motion motion;
};

// The boarder's controller: the composite with its children in their order, each reset.
std::unique_ptr<CompositeController> MakeBoarderController();

// The mouse steering flag and scale the last composite update published, shared by all
// boarders: with the flag set, controllers add mouse x velocity / scale to the steering and
// subtract mouse y velocity / scale from the lean.
bool IsMouseSteering();
float GetMouseSteeringScale();
// 5 · e^(0.5886667 · (10 − sensitivity)), the sensitivity limited to 1..10.
float MouseSteeringScale(float sensitivity);

}  // namespace Boarder
