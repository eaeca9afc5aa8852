/*
 * Moves one camera object after a target each tick and turns it to look. CameraObject::Update
 * takes a position from the camera mode, raises it above the terrain, then builds axes from the
 * view mode for that new position. The settings are shared state at file scope, read by the next
 * Update. For an orbit, SetShot only draws random values; UpdateShot has to run each tick to
 * advance them and copy them into the parameters that PlacementPoint reads.
 */
#include "game/UserCamera.h"

#include <algorithm>
#include <cmath>

#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "terrain/Terrain.h"
#include "world/Dynamic.h"
#include "world/Model.h"

namespace UserCamera {
namespace {

constexpr float Pi = 3.14159265f;
constexpr float JumpDistance = 30.0f;   // farther than this the camera jumps to where it goes
constexpr float ApproachSpeed = 200.0f;  // units per second, nearer
constexpr float Clearance = 0.75f;      // above the ground
constexpr float LeastFacing = 0.2f;     // of a horizontal facing worth following
constexpr float LeastMotion = 1.0f;     // units per second of a motion worth following
constexpr float LeastAxis = 1e-6f;      // of a vector the camera can take as an axis

struct Parameters {
    vec3 offset;
    float along, ahead, side, height, angle;
};

struct Shot {
    int kind;
    float distance, distanceDrift;
    float angle, angleRate;
    float height, heightDrift;
};

MOriented* target = nullptr;
MDynamic* movingTarget = nullptr;
int cameraMode = 1;
int viewMode = 0;
Parameters parameters = {ZeroVector, -4.0f, 0.0f, 0.0f, 1.8f, 0.0f};
Shot shot = {};
CameraObject* camera = nullptr;

float Ground(float x, float z) { return Terrain::GetHeight(x, z); }

vec3 Horizontal(const vec3& v) { return vec3{v.x, 0.0f, v.z}; }

vec3 TurnedAboutY(const vec3& v) { return vec3::RotateAboutAxis(v, YAxis, parameters.angle); }

// v as a unit vector in out; false for a vector too short or not finite to give one.
bool Unit(const vec3& v, vec3* out) {
    float length = vec3::Magnitude(v);
    // A NaN length would slip through the comparison, so finiteness is tested first; out keeps its
    // value on failure.
    if (!std::isfinite(length) || length < LeastAxis) return false;
    *out = v * (1.0f / length);
    return true;
}

// The up that makes a right angle with direction, leaning toward towards.
bool UpFor(const vec3& direction, const vec3& towards, vec3* up) {
    // For a unit direction the double cross product is towards less its part along direction. It
    // shrinks to zero when the two are parallel, and Unit then reports failure.
    return Unit(vec3::Cross(vec3::Cross(direction, towards), direction), up);
}

// Where camera modes 1 and 5 go.
vec3 PlacementPoint(const vec3& ownX) {
    vec3 base = matrix::TransformPoint(target->matrix, parameters.offset);
    vec3 facing = Horizontal(target->matrix.R.X);
    if (vec3::Magnitude(facing) >= LeastFacing) {
        vec3::Normalize(facing);
    } else {
        facing = ownX;
    }
    facing = TurnedAboutY(facing);
    vec3 motion = movingTarget != nullptr ? Horizontal(movingTarget->velocity) : XAxis;
    // A slow target gives no steady heading, so the camera's own horizontal heading is used and it
    // stays on the side where it already is.
    if (vec3::Magnitude(motion) < LeastMotion) motion = Horizontal(ownX);
    vec3::Normalize(motion);
    motion = TurnedAboutY(motion);
    // With along and ahead at 0, side is a radius turned by the angle, which is how UpdateShot
    // makes an orbit.
    return base + parameters.ahead * facing + parameters.along * motion + TurnedAboutY(vec3{parameters.side, 0.0f, 0.0f}) +
           vec3{0.0f, parameters.height, 0.0f};
}

// Mode 5: horizontally toward the point at a speed that grows with the distance, high over the
// ground between, settling onto the point's height as it arrives.
vec3 FlyOver(const vec3& from, const vec3& point, float dt) {
    vec3 toPoint = Horizontal(point - from);
    float distance = vec3::Magnitude(toPoint);
    vec3 way = distance > 0.0f ? toPoint * (1.0f / distance) : ZeroVector;
    float speed = std::min(10.0f + 0.5f * distance, 1000.0f);
    vec3 next = from + way * std::min(speed * dt, distance);
    // Two seconds of travel ahead, so that the climb starts before rising ground is reached.
    vec3 ahead = next + way * (2.0f * speed);
    // From 50 units out the flying height counts fully; nearer, the point's own height takes over,
    // and at distance 0 it is the whole goal. At 100 units the flying height is 66.7 above the
    // higher ground sample.
    float weight = std::clamp(0.02f * distance, 0.0f, 1.0f);
    float flying = std::max(Ground(next.x, next.z), Ground(ahead.x, ahead.z)) +
                   100.0f * std::clamp(sqrtf(distance) / 15.0f, 0.0f, 1.0f);
    float goal = weight * flying + (1.0f - weight) * point.y;
    // Exponential decay makes the settling independent of the tick length: two ticks of half the
    // length keep the same share as one.
    float keep = expf(-2.0f * dt);
    next.y = keep * from.y + (1.0f - keep) * goal;
    return next;
}

vec3 Approach(const vec3& from, const vec3& to, float dt) {
    vec3 way = to - from;
    float distance = vec3::Magnitude(way);
    if (distance > JumpDistance) return to;
    float step = ApproachSpeed * dt;
    // The first test also covers a distance of 0, which the division could not take. With dt 0.01
    // the step is 2, so a gap of 10 closes by a fifth.
    return distance <= step ? to : from + way * (step / distance);
}

vec3 AboveGround(vec3 position) {
    float ground = Ground(position.x, position.z);
    // Ground one unit to each side counts too, so a steep slope beside the camera raises it as
    // well.
    const float around[4][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    for (const auto& d : around) ground = std::max(ground, Ground(position.x + d[0], position.z + d[1]));
    if (position.y < ground + Clearance) position.y = ground + Clearance;
    return position;
}

// The camera's new X and Y axes for the view mode; false when they cannot be had.
bool Axes(const vec3& position, vec3* direction, vec3* up) {
    if (viewMode == 1) {
        *direction = target->matrix.R.X;
        *up = target->matrix.R.Y;
        return true;
    }
    if (viewMode == 2) {
        const vec3& facing = target->matrix.R.X;
        vec3 velocity = ZeroVector;
        float k = 0.0f;
        if (movingTarget != nullptr) {
            // Speeds below 1 are divided by 1 and so give a vector shorter than 1, which weakens
            // the pull of a nearly still target's motion.
            velocity = movingTarget->velocity * (1.0f / std::max(vec3::Magnitude(movingTarget->velocity), 1.0f));
            // Motion counts only within 60 degrees of the facing: a dot product of 0.5 gives 0,
            // 0.75 gives 0.5, 1 gives 1.
            k = std::clamp(2.0f * (vec3::Dot(velocity, facing) - 0.5f), 0.0f, 1.0f);
        }
        if (!Unit((1.0f - k) * facing + k * velocity, direction)) return false;
        vec3 towards = (1.3f - k) * target->matrix.R.Y + (0.3f + k) * YAxis;
        return UpFor(*direction, towards, up);
    }
    return Unit(target->GetLocation() - position, direction) && UpFor(*direction, YAxis, up);
}

// An orbit's distance (either side), drift, angle and angle rate, drawn in this order.
void SetOrbit(float least, float most, float drift) {
    shot.distance = Utility::RandomFloat(least, most);
    if (Utility::RandomInt(10) < 5) shot.distance = -shot.distance;
    shot.distanceDrift = Utility::RandomFloat(-drift, drift);
    shot.angle = Utility::RandomFloat(-Pi, Pi);
    shot.angleRate = Utility::RandomFloat(-0.1f, 0.1f);
}

}  // namespace

void CameraObject::Update(const InputSample& sample) {
    if (target == nullptr) return;
    const float dt = sample.stepSeconds;
    const vec3 from = GetLocation();
    // A reference into the matrix: it holds the last tick's axis until the assignment at the end,
    // so the placement must be computed before that.
    const vec3& ownX = matrix.R.X;
    vec3 position;
    switch (cameraMode) {
    case 0: position = target->GetLocation(); break;
    case 1: position = Approach(from, PlacementPoint(ownX), dt); break;
    case 2: position = from; break;
    // FlyOver's result is a goal that Approach limits again: a step of up to 30 units is cut to
    // 200 units per second.
    case 5: position = Approach(from, FlyOver(from, PlacementPoint(ownX), dt), dt); break;
    default: position = target->GetLocation(); break;
    }
    if (cameraMode != 0) position = AboveGround(position);
    SetLocation(position);
    vec3 direction, up;
    if (!Axes(position, &direction, &up)) return;
    matrix.R = matrix33::FromTwoColumns(direction, up);
}

void SetTarget(MOriented* newTarget) {
    target = newTarget;
    movingTarget = dynamic_cast<MDynamic*>(newTarget);
}

MOriented* GetTarget() { return target; }

void SetMode(int mode) { cameraMode = mode; }
int GetMode() { return cameraMode; }
void SetViewMode(int mode) { viewMode = mode; }
int GetViewMode() { return viewMode; }

void SetParameters(const vec3& offset, float along, float ahead, float side, float height, float angle) {
    parameters = Parameters{offset, along, ahead, side, height, angle};
}

void SetShot(int kind) {
    shot.kind = kind;
    switch (kind) {
    case 1:
        SetOrbit(4.0f, 10.0f, 0.1f);
        shot.height = Utility::RandomFloat(-0.5f, 1.0f);
        shot.heightDrift = Utility::RandomFloat(-0.03f, 0.03f);
        cameraMode = 1;
        viewMode = 0;
        break;
    case 2:
        SetOrbit(12.0f, 20.0f, 1.0f);
        // The distance may be negative, hence fabsf: at 20 units on either side the height is 2 to
        // 4.
        shot.height = Utility::RandomFloat(0.1f, 0.2f) * fabsf(shot.distance);
        shot.heightDrift = Utility::RandomFloat(-0.3f, 0.3f);
        cameraMode = 1;
        viewMode = 0;
        break;
    case 3: {
        const MDynamic* boarder = Game::GetBoarder();
        const ::matrix placement = boarder != nullptr ? boarder->matrix : ::matrix::Identity();
        float up = Utility::RandomFloat(-0.4f, 0.4f);
        float across = Utility::RandomFloat(-0.2f, 0.2f);
        float distance = Utility::RandomFloat(8.0f, 35.0f);
        vec3 beside = (placement.R.X + up * placement.R.Y + across * placement.R.Z) * distance;
        if (camera != nullptr) camera->SetLocation(placement.origin + beside);
        cameraMode = 2;
        viewMode = 0;
        break;
    }
    default:
        viewMode = 1;
        cameraMode = 0;
        break;
    }
}

void SetRandomShot() {
    static const int kinds[6] = {1, 2, 2, 3, 3, 3};
    SetShot(kinds[Utility::RandomInt(6)]);
}

void UpdateShot(const InputSample& sample) {
    if (shot.kind < 1 || shot.kind > 3) return;
    const float dt = sample.stepSeconds;
    shot.angle += shot.angleRate * dt;
    if (shot.angle > Pi) shot.angle -= 2.0f * Pi;
    if (shot.angle < -Pi) shot.angle += 2.0f * Pi;
    shot.distance += shot.distanceDrift * dt;
    shot.height += shot.heightDrift * dt;
    // Keeps the orbit off the target without changing sides: 1.4 becomes 1.5 and -1.4 becomes
    // -1.5.
    if (fabsf(shot.distance) < 1.5f) shot.distance = shot.distance < 0.0f ? -1.5f : 1.5f;
    // The distance goes in as side and the offset is zero, so PlacementPoint circles the target's
    // origin.
    parameters = Parameters{ZeroVector, 0.0f, 0.0f, shot.distance, shot.height, shot.angle};
}

CameraObject* GetCameraObject() { return camera; }

void CreateForMountain() {
    camera = new CameraObject;
    SetTarget(nullptr);
    // Among player 0's moving objects: only lists below the count update.
    Model::AddDynamicObjectForPlayer(0, camera);
    GameLoop::SetCameraObject(camera);
}

// Takes the frame's camera away only if it is still this one, so a camera set by other code stays.
void ForgetForMountain() {
    SetTarget(nullptr);
    // The object store frees the object with the mountain; the frame must not render from it.
    if (GameLoop::GetCameraObject() == camera) GameLoop::SetCameraObject(nullptr);
    camera = nullptr;
}

namespace {
// The comma expression runs both registrations while static objects are initialised; the bool
// exists only to hold an initialiser.
const bool registered =
    (Game::RegisterInitFunction(CreateForMountain), Game::RegisterClearFunction(ForgetForMountain), true);
}  // namespace

}  // namespace UserCamera
