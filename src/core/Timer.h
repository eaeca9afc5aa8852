#pragma once
// The game's millisecond clock (monotonic) and sleep. Safe to call from any thread.

namespace Timer {

// Milliseconds since the first call; the first call returns 0.
int GetTicks();

// Sleeps for ms milliseconds (nothing for ms <= 0).
void Sleep(int ms);

}  // namespace Timer
