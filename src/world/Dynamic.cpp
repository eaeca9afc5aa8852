#include "world/Dynamic.h"

#include <cmath>

#include "world/Model.h"

namespace {

constexpr float ShortestMovement = 1e-6f;
constexpr float ShortestStepSeconds = 1e-5f;
// Rounding down allows this much below a whole ms, so a cut that is exact but for float
// rounding keeps its ms.
constexpr float WholeMsAllowance = 1e-3f;

// What is left of the working sample's step after a contact at that fraction of the movement.
void CutStep(InputSample& working, float leftFraction) {
    working.stepSeconds *= leftFraction;
    working.step = static_cast<int>(floorf(static_cast<float>(working.step) * leftFraction + WholeMsAllowance));
}

}  // namespace

void MDynamic::Update(const InputSample& sample) {
    PreUpdate(sample);
    InputSample working = sample;
    for (int round = 0; round < MaxContactsPerTick; ++round) {
        vec3 old = GetLocation();
        Integrate(working);
        vec3 movement = GetLocation() - old;
        float length = vec3::Magnitude(movement);
        bool moved = length > ShortestMovement;
        CollisionQuery query = {old, moved ? movement * (1.0f / length) : XAxis, length};
        Contact contact;
        if (!Model::CheckCollision(contact, query, CollisionSize)) break;

        SetLocation(old + query.delta * contact.tEnter);
        float normalSpeed = vec3::Dot(velocity, contact.normal);
        vec3 change = contact.normal * (normalSpeed < 0.0f ? -normalSpeed * Restitution : PushOff);
        velocity += change;
        OnCollision(working, contact.point, contact.normal, change);

        if (moved) CutStep(working, 1.0f - contact.tEnter / length);
        if (working.step < 1 || working.stepSeconds < ShortestStepSeconds) break;
    }
    PostUpdate(sample);
}
