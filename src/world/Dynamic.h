#pragma once
// Moving objects: an MDynamic advances its own motion each tick (Integrate) and is swept through
// the object store as a vertical cylinder; at the first contact it stops, its velocity is
// reflected off the contact normal, and what is left of the tick is integrated again from there,
// at most five times per tick. The terrain is not part of the sweep: a moving object meets the
// ground in its own integration.

#include "core/Input.h"
#include "world/Object.h"

class MDynamic : public MOriented {
public:
    // The collision size every moving object sweeps with: {full height, radius}.
    static constexpr float CollisionSize[2] = {2.0f, 1.0f};
    static constexpr int MaxContactsPerTick = 5;
    static constexpr float Restitution = 1.3f;  // of an approaching normal speed (30 % given back)
    static constexpr float PushOff = 0.001f;    // along the normal of a receding contact

    // PreUpdate, then up to five rounds of Integrate and sweep, then PostUpdate (all with the
    // tick's sample but Integrate and OnCollision, which get the working sample: after a contact
    // its step in ms, rounded down, and in seconds are cut to what the movement left of them).
    void Update(const InputSample& sample) override;

    // Advances the motion by the sample's step.
    virtual void Integrate(const InputSample& sample) = 0;
    virtual void PreUpdate(const InputSample& /*sample*/) {}
    virtual void PostUpdate(const InputSample& /*sample*/) {}
    // After a contact: where the cylinder's centre stopped, the normal and the velocity change.
    virtual void OnCollision(const InputSample& /*sample*/, const vec3& /*point*/, const vec3& /*normal*/,
                             const vec3& /*change*/) {}

    vec3 velocity = ZeroVector;         // world units per second
    vec3 angularVelocity = ZeroVector;  // the subclass's own rotation state; Update leaves it
};
