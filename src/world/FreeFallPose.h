#pragma once
// The seventh boarder controller: it watches every flight. In the air it counts the time, the
// half turns about the body's up axis and the flips past upside down, and lets the player grab
// the board (game button 1 or the right mouse button): steering left the heel side, right the
// toe side, leaning back (lean below -0.5) the tail, each paying 100 at once and again after a
// second held, never within 0.2 s of landing. 400 ms after a clean landing it pays the air, the
// spin and the flips through Game::AddBonusMessage; a crash before then drops them, a new flight
// pays them at once. It publishes "Airborne" and "EstimatedFreeFallTime" through the motion.
//
// Points saturate at the int range, so no flight however long pays a negative score.

#include "world/BoarderController.h"

namespace Boarder {

class FreeFallPose : public BoarderController {
public:
    static constexpr int Bytes = 36;
    static constexpr int LandingDelay = 400;  // ms from the landing to its bonuses
    static constexpr int GrabRepeat = 1000;   // ms a grab held pays again after
    static constexpr int GrabPoints = 100;
    // The grab timers' slots; the third is used by no grab.
    enum Grab { HeelSide = 0, ToeSide = 1, Tail = 3, GrabSlots = 4, NoGrab = -1 };

    explicit FreeFallPose(Motion& motion) : motion(motion) {}
    void Reset() override;
    void Update(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                const float pose[BoarderPose::Count], const BoarderFoot feet[2],
                PoseTarget targets[BoarderPose::Count]) override;
    int StateSize() const override { return Bytes; }
    // Little-endian: u16 airTime, airSeconds, landingTimer and the four grab timers; the take-off
    // direction (3 floats); spinAngle (float); u16 halfTurns, flips; flipHalves as a signed i16.
    // Counters beyond 16 bits are saved as 65535 (flipHalves within -32768..32767).
    int SaveState(uint8_t* buffer, int offset) const override;
    int LoadState(const uint8_t* buffer, int offset) override;

    int airTime = 0;      // ms in the air in this flight
    int airSeconds = 0;   // airTime / 1000
    int landingTimer = 0; // ms left before the landing's bonuses
    int grabTimers[GrabSlots] = {};  // ms left of each grab's repeat guard
    vec3 takeoffDirection = XAxis;  // horizontal, at take-off
    int halfTurns = 0;
    float spinAngle = 0.0f;  // radians about the body's up axis since take-off
    int flips = 0;
    int flipHalves = 0;  // half flips, negative backwards

private:
    void OnTheGround(bool crashed, int dt);
    void InTheAir(const Snowboarder& boarder, const ControllerContext& context, const float pose[], int dt);
    void CountFlips(const Snowboarder& boarder);
    void TryGrab(Snowboarder& boarder, const InputSample& sample, const ControllerContext& context,
                 const float pose[], const BoarderFoot feet[2], PoseTarget targets[]);
    // Pays the air, the spin and the flips that are not zero, and zeroes them.
    void PayBonuses();

    Motion& motion;
};

// The points of a landing, saturating at the int range: air 50 << (seconds - 1); n half turns
// n · 50 << s(n); f flips f · 200 << s(f), with s 0 for 1, 1 for 2 and 3, 2 for 4 and more.
int AirPoints(int seconds);
int SpinPoints(int halfTurns);
int FlipPoints(int flips);
// Half turns in a spin of angle radians (either way), ties rounding up: 135° is one.
int HalfTurnsOf(float angle);
// The grab the input asks for: the steering beats the lean.
FreeFallPose::Grab GrabOf(float steer, float lean);

}  // namespace Boarder
