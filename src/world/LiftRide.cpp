/*
 * Carries the player's view along a lift's cable from the base to the top. SetNextLift leaves the
 * lift index for the mode handler, whose Open copies it, points the camera at the rider and starts
 * the rider from distance 0. LiftRider::Update then advances along the cable measured by LiftTable
 * until it returns the player to playing; the back action ends the ride sooner.
 */
#include "world/LiftRide.h"

#include "core/GameLoop.h"
#include "core/Input.h"
#include "game/UI.h"
#include "game/UserCamera.h"
#include "overlay/Text.h"
#include "world/BoarderReach.h"
#include "world/Dynamic.h"
#include "world/Lift.h"
#include "world/Model.h"
#include "world/UserType.h"

namespace {

constexpr float Pi = 3.14159265f;
constexpr float LeanScale = 5.0f;
constexpr uint32_t CaptionColour = 0xFFFFFFFF;
const vec3 RiderStart = {0.0f, 1500.0f, 0.0f};

int nextLift = 0;

// Does nothing when the player's boarder is null or not a UserType, as the cast then gives null.
void Freeze(int player) {
    if (auto* user = dynamic_cast<UserType*>(BoarderReach::BoarderOf(player))) user->Suspend(false);
}

// The handler of mode 30.
class RideLiftUI : public UI::ModeHandler {
public:
    void MountainLoaded() override {
        rider = new LiftRider;
        rider->matrix = matrix::FromTwoColumnsAndOrigin(ZAxis, YAxis, RiderStart);
        // Player 0's list is updated whatever the player count.
        const int caller = GetCurrentPlayer();
        SetCurrentPlayer(0);
        Model::AddDynamicObject(rider);
        SetCurrentPlayer(caller);
    }
    // Only forgets the pointer; the rider was handed to the model's object list.
    void MountainCleared() override { rider = nullptr; }

    // The boarder that reached the base waits at the top while the player rides.
    void Open(int) override {
        Freeze(GetCurrentPlayer());
        liftIndex = nextLift;
        if (rider == nullptr) return;
        UserCamera::SetTarget(rider);
        UserCamera::SetMode(0);
        UserCamera::SetViewMode(1);
        rider->liftIndex = liftIndex;
        rider->distance = 0.0f;
        rider->lookAngle = 0.0f;
        rider->active = true;
    }
    void Close() override {
        if (rider != nullptr) rider->active = false;
    }
    void Update(const InputSample&) override {}
    void Render(View&) override {
        const LiftBase* base = LiftTable::Get(liftIndex).base;
        if (base != nullptr) Text::Draw(620, 50, Text::MenusFont, Text::AlignRight, base->name, CaptionColour);
    }
    void MenuAction(int, int action, int time) override {
        if (action == UI::ActionBack) UI::SetMode(UI::ModePlaying, time);
    }

    LiftRider* rider = nullptr;
    int liftIndex = 0;
};

RideLiftUI handler;

// The cable's ends about the rider: from the base (or the tower behind it) to the next tower (or
// the top), with their distances along the cable.
struct Segment {
    const MOriented* from;
    const MOriented* to;
    float start, end;
};

// Relies on ascending node distances. With towers at 50 and 120 on a cable of 200, distance 80
// lies between the two towers, while exactly 120 already belongs to the stretch from the second
// tower to the top.
Segment FindSegment(const LiftTable::Entry& entry, float distance) {
    Segment segment = {entry.base, entry.top, 0.0f, entry.cableLength};
    for (const LiftTable::SupportNode* node = entry.supports; node != nullptr; node = node->next) {
        if (node->distance > distance) {
            segment.to = node->support;
            segment.end = node->distance;
            return segment;
        }
        segment.from = node->support;
        segment.start = node->distance;
    }
    return segment;
}

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// Square to the direction, in the plane of it and the world's up.
vec3 UpAcross(const vec3& direction) { return Unit(vec3::Cross(vec3::Cross(direction, YAxis), direction)); }

// Corrects by a single turn, which is enough while one step changes the angle by less than that:
// 3.2 becomes about -3.08.
float Wrapped(float angle) {
    if (angle < -Pi) angle += 2.0f * Pi;
    if (angle > Pi) angle -= 2.0f * Pi;
    return angle;
}

}  // namespace

namespace LiftRide {

void Register() { UI::RegisterModeHandler(UI::ModeRideLift, &handler); }
void SetNextLift(int liftIndex) { nextLift = liftIndex; }
LiftRider* GetRider() { return handler.rider; }

}  // namespace LiftRide

// Lean 0 gives the normal speed, and leaning back to -0.2 or beyond stops the chair; it never runs
// backwards.
float LiftRider::SpeedFactor(float lean) {
    const float s = LeanScale * lean;
    if (s <= -1.0f) return 0.0f;
    if (s >= LiftRide::MostFactor - 1.0f) return LiftRide::MostFactor;
    return s + 1.0f;
}

void LiftRider::Update(const InputSample& sample) {
    if (!active) return;
    const LiftTable::Entry& entry = LiftTable::Get(liftIndex);
    distance += SpeedFactor(sample.state.lean) * LiftRide::Speed * sample.stepSeconds;
    // Leaving here also protects the code below: an unmeasured lift has length 0 and may lack a
    // station, which FindSegment would return as a null end.
    if (distance >= entry.cableLength) {
        UI::SetMode(UI::ModePlaying, sample.time);
        return;
    }
    const Segment segment = FindSegment(entry, distance);
    const vec3 start = matrix::TransformPoint(segment.from->matrix, LiftRide::ChairOffset);
    const vec3 end = matrix::TransformPoint(segment.to->matrix, LiftRide::ChairOffset);
    const float span = segment.end - segment.start;
    // Distance 80 between 50 and 120 gives 30 / 70, about 0.43. Stations at the same distance
    // would otherwise divide by zero.
    const float t = span > 0.0f ? (distance - segment.start) / span : 0.0f;
    SetLocation(start + (end - start) * t);
    lookAngle = Wrapped(lookAngle - sample.state.steer * sample.stepSeconds);
    const vec3 along = Unit(end - start);
    // The look turns about the axis square to the cable, so on a slope the view stays in the
    // cable's plane at angle 0 and tilts with it as it turns.
    const vec3 heading = vec3::RotateAboutAxis(along, UpAcross(along), lookAngle);
    matrix.R = matrix33::FromTwoColumns(heading, UpAcross(heading));
}
