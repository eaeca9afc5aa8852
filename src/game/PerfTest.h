#pragma once
// The performance test (mode 35, registered when "PerfTest" is on): on each mountain load a
// tester object flies the player camera along "PerfTestPath.dat", a fixed 0.33 of a point per
// rendered view, so a faster machine finishes sooner. It waits 2 s at the first point, and at
// the end prints "Average FPS: %3.1f" (views a second), shows it on screen and, with
// "PerfTestExit" on, quits. The back action quits too.

#include "game/PerfTestPath.h"
#include "game/UI.h"
#include "world/Object.h"

namespace PerfTest {

constexpr int WaitMs = 2000;
constexpr float PointsPerView = 0.33f;
constexpr float FirstStep = 0.1f;  // where the flight begins after the wait

// The flying object: each tick it takes the path's pose at its position, and once past the
// last point it reports the views a second since the flight began.
class PerfTester : public MOriented {
public:
    explicit PerfTester(PerfTestPath::Path path);
    void Update(const InputSample& sample) override;

    float position = 0.0f;  // in path points
    float end;              // the last point
    int startTime = 0;      // ms; 0 until the first update
    int startView = 0;      // the view counter when the flight began
    bool done = false;

private:
    PerfTestPath::Path path;
};

// The mode's handler: its MountainLoaded makes the tester (the path missing or bad throws), puts
// it among player 0's moving objects and the player camera on it; its Render advances it.
UI::ModeHandler& Handler();
// The current mountain's tester; null before a load and after the unload.
PerfTester* GetTester();
// Whether the result is shown, and the result.
bool IsResultShown();
float GetResult();

}  // namespace PerfTest
