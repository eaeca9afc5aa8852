#pragma once
// After the finish line: the finish screen with the run's time (mode 16), the score sheet that
// counts the time under or over par and the rewinds left into the score and keeps it (17), and
// the finish menu (18).

class GG_Movie;

namespace UI {
class ModeHandler;
}

namespace RunFinish {

UI::ModeHandler& ShowFinish();
UI::ModeHandler& FinishTotal();
UI::ModeHandler& FinishQuery();

// The score sheet's stage: 0 opening, 1 par time, 2 run time, 3 difference, 4 counting the
// difference, 5 counting the rewinds, 6 kept, 7 waiting for a key.
int GetFinishStage();
// The score sheet's text movie; null while it does not play.
GG_Movie* GetScoreSheetText();

}  // namespace RunFinish
