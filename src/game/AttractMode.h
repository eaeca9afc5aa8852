#pragma once
// The attract mode: when nobody plays, a looping promotional movie over the world while a demo
// replays a random recording of the current mountain (or the run just ridden) with changing
// camera shots. The demo also runs behind the main menu; menu input leaves the attract screen for
// the player screens or the main menu.

struct InputSample;

namespace AttractMode {

// Chooses one of the mountain's recordings, or slot 1 (the run just ridden) when it holds data,
// at random, and plays it from its start.
void PlayRandomRecording();
// Starts the demo unless it runs: a random recording, the camera on the boarder with random shots.
void StartDemo();
// Advances a running demo by one tick (the game's update calls it every tick): the playback, the
// next recording at the end of one, a new camera shot every 3 to 5 s.
void UpdateDemo(const InputSample& sample);
// Ends the demo: the camera's own view again, the recorder off.
void StopDemo();
bool IsDemoRunning();

// The attract screen's movie when none is set: "attract.ggm".
const char* GetMovieName();

// Registers the attract screen as mode 1 (the start-up init function).
void RegisterMode();

}  // namespace AttractMode
