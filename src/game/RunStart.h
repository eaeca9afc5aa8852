#pragma once
// The start of a run and the ride: the fly-over with the run's information (mode 9), the run
// information's pass to the wait (8), the wait for the other players (37), the countdown (10) and
// the ride itself (12) with its speedometer and the mouse-steering gauge.

class GG_Movie;

namespace UI {
class ModeHandler;
}

namespace RunStart {

UI::ModeHandler& ShowRunInfo();
UI::ModeHandler& RunFlyover();
UI::ModeHandler& WaitingForOthers();
UI::ModeHandler& Countdown();
UI::ModeHandler& Playing();

// The fly-over's movies playing for player: the intro and the run's information; null for none.
GG_Movie* GetIntroMovie(int player);
GG_Movie* GetRunInfoMovie(int player);
// The countdown's stage: 0 ready, 1 set, 2 go.
int GetCountdownStage();
// ms left of the ride's steering gauge; it shows while not 0.
int GetSteeringGaugeTime();
// The gauge's scale: mouse speeds (pixels per second) that move its marker to the frame's edge,
// for "MouseSteeringSensitivity" (kept within 1..10; higher is more sensitive).
float SteeringGaugeScale(float sensitivity);

}  // namespace RunStart
