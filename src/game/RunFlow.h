#pragma once
// What the run's modes share, from the fly-over to the finish menu (game/RunStart.h,
// game/RunCrash.h, game/RunFinish.h): clearing the run, the cameras, shadowed prompts, the riding
// heads-up display, counters that several players' updates share, the texts of the information
// and score sheet movies, the recorder's stop and the menus over the ride; and the start-up
// function that registers the twelve modes.

#include <cstdint>

#include "game/UI.h"

class GG_Movie;

namespace RunFlow {

// The texts the run's information (runinfo_text.ggm) and the score sheet (scoresheet_text.ggm)
// share, by application ID.
enum SheetActor {
    ParTimeActor = 301,
    RunTimeActor = 302,
    DifferenceActor = 303,
    YourHighActor = 304,
    LocalHighActor = 305,
    LocalHighNameActor = 306,
    ParCaptionActor = 309,
    RunTimeCaptionActor = 310,
    YourHighCaptionActor = 312,
    LocalHighCaptionActor = 313,
    DifferenceCaptionActor = 314,
};

constexpr int PromptX = 320;      // shadowed prompts are centred on it
constexpr int FirstPromptY = 100;
constexpr int SecondPromptY = 150;
constexpr uint32_t FillColour = 0x50303030;  // the dimming behind a run's menus and score sheet

// The run timer stopped, the run time 0 and the current player's score 0.
void ClearRun();
// The player camera on the boarder ("PlayerCameraMode"), then flying over its start.
void AimFlyoverCamera();
// The text centred on (x, y) in the menus font, white over its shadow.
void DrawShadowedText(int x, int y, const char* text);
// The heads-up display and the rewind icons of every riding screen.
void DrawRidingHUD();

// True for the first call with a tick's sample, false for later ones with the same sample: a
// counter that all players in a mode share advances once per tick, however many of them the
// mode updates. Start it with the time the mode opened at, so a tick that opened it does not
// count again.
class TickGate {
public:
    void Start(int time);
    bool FirstCallThisTick(const InputSample& sample);

private:
    int lastTime = 0;
};

// The recorder keeps the current player's score and stops recording, at time.
void StopRecording(int time);

// An actor's text as a time ("1:23.45"), or as a number five wide.
void SetActorTime(GG_Movie* movie, int actor, int ms);
void SetActorNumber(GG_Movie* movie, int actor, int value);
// The player's best score on the current run (0 without a profile), the local best and its
// holder's name (empty for none).
void SetBestScores(GG_Movie* movie);

// A menu over the dimmed ride with its heads-up display (the crash and finish menus).
class RunMenu : public UI::ModeHandler {
public:
    void Close() override {}
    void Update(const InputSample&) override {}
    void Render(View&) override;
};

// Registers the twelve modes (8 to 18 and 37) with the UI; the start-up init function.
void RegisterModes();

}  // namespace RunFlow
