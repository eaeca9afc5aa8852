/*
 * Runs the boarder's child controllers one after another and blends what they ask for into the 25
 * pose targets. Update publishes the mouse steering first, since the children read it through
 * IsMouseSteering and GetMouseSteeringScale, and then feeds the blend so far to each child. The
 * children share one Motion, and their checkpoint blocks are written and read in the order in
 * which they were added.
 */
#include "world/BoarderController.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "formats/Assert.h"
#include "world/BoarderControllers.h"
#include "world/FreeFallPose.h"

namespace Boarder {
namespace {

constexpr float ShownWeight = 0.0001f;  // a blended weight above it sets the value

bool mouseSteeringFlag = false;
float mouseSteeringScaleValue = 0.0f;

}  // namespace

void CompositeController::Add(std::unique_ptr<BoarderController> child) {
    KESTRUNE_ASSERT(childCount < MaxChildren && child != nullptr, "give the composite at most seven controllers");
    children[childCount++] = std::move(child);
}

void CompositeController::ReadSettings() {
    mouseSteering = (Config::GetBool("MouseSteering") && Config::GetBool("Fullscreen")) ||
                    Config::GetBool("ForceMouseSteering");
    mouseSteeringScale = MouseSteeringScale(Config::GetFloat("MouseSteeringSensitivity"));
}

void CompositeController::WriteSettings() const {
    Config::SetBool("Airborne", motion.airborne);
    Config::SetFloat("EstimatedFreeFallTime", motion.landingEstimate);
}

void CompositeController::Reset() {
    // The shared motion is not cleared here directly; LegExtension and FreeFall reset their own
    // fields of it.
    for (int i = 0; i < childCount; ++i) children[i]->Reset();
}

void CompositeController::Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                                 const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                                 PoseTarget targets[BoarderPose::Count]) {
    mouseSteeringFlag = mouseSteering;
    mouseSteeringScaleValue = mouseSteeringScale;
    float weightSum[BoarderPose::Count] = {};
    float valueSum[BoarderPose::Count] = {};
    PoseTarget own[BoarderPose::Count];
    for (int i = 0; i < childCount; ++i) {
        // The child sees the blend so far as its values, but at weight 0, so a target it leaves
        // alone adds nothing to the sums.
        for (int j = 0; j < BoarderPose::Count; ++j) own[j] = {targets[j].value, 0.0f};
        children[i]->Update(boarder, sample, context, pose, feet, own);
        for (int j = 0; j < BoarderPose::Count; ++j) {
            const float w = own[j].weight;
            weightSum[j] += w;
            valueSum[j] += w * own[j].value;
            // The value that came in is no part of the mean. A child asking 1.0 at weight 1 and a
            // later one asking 0.4 at weight 0.5 give (1.0 + 0.2) / 1.5 = 0.8.
            if (weightSum[j] > ShownWeight) {
                targets[j].value = valueSum[j] / weightSum[j];
                if (targets[j].weight == 0.0f) targets[j].weight = 1.0f;
            }
        }
    }
}

int CompositeController::StateSize() const {
    int size = 0;
    for (int i = 0; i < childCount; ++i) size += children[i]->StateSize();
    return size;
}

int CompositeController::SaveState(uint8_t* buffer, int offset) const {
    int at = offset;
    for (int i = 0; i < childCount; ++i) {
        const int written = children[i]->SaveState(buffer, at);
        KESTRUNE_ASSERT(written == children[i]->StateSize(), "write exactly StateSize bytes of controller state");
        at += written;
    }
    return at - offset;
}

int CompositeController::LoadState(const uint8_t* buffer, int offset) {
    int at = offset;
    for (int i = 0; i < childCount; ++i) {
        const int read = children[i]->LoadState(buffer, at);
        KESTRUNE_ASSERT(read == children[i]->StateSize(), "read exactly StateSize bytes of controller state");
        at += read;
    }
    return at - offset;
}

std::unique_ptr<CompositeController> MakeBoarderController() {
    auto composite = std::make_unique<CompositeController>();
    Motion& motion = composite->GetMotion();
    // The order matters: LegExtension sets the depth target 4 that SkidTurn, StableLegs and
    // ArmBounce read in the same sub-step, and the jump and spin values for StableLegs and
    // CheatTurn. It is also the order of the checkpoint blocks.
    composite->Add(std::make_unique<LegExtension>(motion));
    composite->Add(std::make_unique<CheatTurn>(motion));
    composite->Add(std::make_unique<SkidTurn>());
    composite->Add(std::make_unique<StableLegs>(motion));
    composite->Add(std::make_unique<ArmBounce>());
    composite->Add(std::make_unique<FreeFall>(motion));
    composite->Add(std::make_unique<FreeFallPose>(motion));
    composite->Reset();
    return composite;
}

bool IsMouseSteering() { return mouseSteeringFlag; }
float GetMouseSteeringScale() { return mouseSteeringScaleValue; }

float MouseSteeringScale(float sensitivity) {
    // The result is a divisor, so a higher sensitivity gives a smaller one: 5 at sensitivity 10,
    // about 1000 at 1.
    const float c = std::clamp(sensitivity, 1.0f, 10.0f);
    return 5.0f * expf(0.5886667f * (10.0f - c));
}

}  // namespace Boarder
