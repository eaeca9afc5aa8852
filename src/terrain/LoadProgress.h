#pragma once
// How the terrain's section readers keep the loading screen moving: they call Update as they
// progress, and the game, which draws the screen, sets the handler at start-up.

namespace LoadProgress {

using Handler = void (*)();

// The function Update calls (null for none).
void SetHandler(Handler handler);
// Calls the handler; nothing while none is set.
void Update();

}  // namespace LoadProgress
