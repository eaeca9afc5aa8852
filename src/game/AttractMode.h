#pragma once
// The attract mode: recordings played as a demo while nobody plays. What the game's other
// modules ask of it is here.
//
// The demo stands empty until the attract mode lands: there is never a demo to run or stop.

struct InputSample;

namespace AttractMode {

// Advances a running demo by one tick (the game's update calls it every tick).
void UpdateDemo(const InputSample& sample);
// Ends a running demo.
void StopDemo();

}  // namespace AttractMode
