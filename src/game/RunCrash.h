#pragma once
// After a crash: the crash screen (mode 13), the crash menu that is also the ride's pause menu
// (14), the rewind through the recording to the boarder's oldest checkpoint (15) and the
// countdown that lets the boarder go again from there (11).

namespace UI {
class ModeHandler;
}

namespace RunCrash {

UI::ModeHandler& ShowCrash();
UI::ModeHandler& CrashQuery();
UI::ModeHandler& ShowRewind();
UI::ModeHandler& Resume();

// ms of screen time a rewind takes: a third of the game time since the checkpoint, sinceCheckpoint,
// as far as the recording (recorded ms, at most 12 s) reaches back; 0 when nothing lies between.
int RewindDuration(int sinceCheckpoint, int recorded);

}  // namespace RunCrash
