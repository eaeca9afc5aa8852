#pragma once
// Riding a chair lift (mode 30): one rider per mountain travels the cable of the lift whose base
// the boarder reached, from station to station, with the camera on it; the player leans to speed
// it up or stop it, steers to look around and backs out to play on. The boarder waits at the top
// station meanwhile; at the cable's end (or on back) every player plays on (mode 12).

#include "world/Object.h"

namespace LiftRide {

constexpr float Speed = 10.0f;             // units per second with no lean
constexpr float MostFactor = 6.0f;         // of Speed, leaning fully forward
const vec3 ChairOffset = {0.0f, 7.0f, 7.0f};  // in a station's or tower's frame: where the cable runs

// The mode handler of mode 30 registered (start-up).
void Register();
// The lift whose base started the ride; the mode's Open takes it.
void SetNextLift(int liftIndex);

}  // namespace LiftRide

// The travelling chair: moving, without a visual or a solid.
class LiftRider : public MOriented {
public:
    // While active: along the cable at the lean's speed, the view turned by the steering; at the
    // cable's end every player back to mode 12.
    void Update(const InputSample& sample) override;

    // The lean axis as a factor of LiftRide::Speed: 0 leaning back, 1 with none, 6 forward.
    static float SpeedFactor(float lean);

    bool active = false;
    float distance = 0.0f;  // along the cable from the base
    int liftIndex = 0;
    float lookAngle = 0.0f;  // radians, -pi..pi
};

namespace LiftRide {

// The mountain's rider; null without a loaded mountain.
LiftRider* GetRider();

}  // namespace LiftRide
