/*
 * Gives the run's modes their common steps and connects those modes to the UI. The helpers keep no
 * state of their own and act on the game, the recorder, the camera or a movie passed in. The
 * exception is the tick gate, which each mode with a shared counter owns and must start in its
 * Open. Registration is handed to the game loop as an init function, so no mode has to be
 * registered by hand.
 */
#include "game/RunFlow.h"

#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/ScreenCapture.h"
#include "game/Game.h"
#include "game/LocalHighScores.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/RunCrash.h"
#include "game/RunFinish.h"
#include "game/RunStart.h"
#include "game/Score.h"
#include "game/UI.h"
#include "game/UserCamera.h"
#include "gamegui/GameGUI.h"
#include "overlay/Text.h"

namespace RunFlow {
namespace {

constexpr int ShadowOffset = 2;  // left and down
constexpr uint32_t ShadowColour = 0x60202020;
constexpr uint32_t White = 0xFFFFFFFF;
constexpr int FlyoverViewMode = 3;
constexpr int FlyoverCameraMode = 5;

}  // namespace

void ClearRun() {
    Game::SetRunTimerRunning(false);
    Game::SetRunTime(0);
    Game::SetScore(0);
}

void AimFlyoverCamera() {
    Game::AimPlayerCamera();
    UserCamera::SetViewMode(FlyoverViewMode);
    UserCamera::SetMode(FlyoverCameraMode);
}

void DrawShadowedText(int x, int y, const char* text) {
    // The shadow goes first so that the white text covers it: a prompt at (320, 100) has its
    // shadow at (318, 102).
    Text::Draw(x - ShadowOffset, y + ShadowOffset, Text::MenusFont, Text::AlignCentre, text, ShadowColour);
    Text::Draw(x, y, Text::MenusFont, Text::AlignCentre, text, White);
}

void DrawRidingHUD() {
    Game::DrawHUD();
    Game::DrawRewindIcons();
}

void StopRecording(int time) {
    Recording::SetScore(Game::GetScore());
    Recording::SetMode(Recording::ModeStopped, time);
}

// The movie must not be null; callers check it before they fill in any text.
void SetActorTime(GG_Movie* movie, int actor, int ms) {
    char text[Text::NumberTextSize];
    Text::FormatTime(text, sizeof text, ms);
    movie->setActorText(actor, text);
}

void SetActorNumber(GG_Movie* movie, int actor, int value) {
    char text[Text::NumberTextSize];
    Text::FormatNumber(text, sizeof text, static_cast<float>(value), 5, 0);
    movie->setActorText(actor, text);
}

void SetBestScores(GG_Movie* movie) {
    const int run = Game::GetCurrentRun();
    // The profile is optional, but the local best is shown with or without one.
    Player* player = Game::GetPlayer();
    SetActorNumber(movie, YourHighActor, player != nullptr ? player->GetHighScore(run) : 0);
    SetActorNumber(movie, LocalHighActor, LocalHighScores::GetValue(run, LocalHighScores::Kind));
    const char* holder = LocalHighScores::GetName(run, LocalHighScores::Kind);
    // A null name becomes an empty text, which also replaces a holder shown for another run.
    movie->setActorText(LocalHighNameActor, holder != nullptr ? holder : "");
}

void RunMenu::Render(View&) {
    Render::FillScreen(FillColour);
    DrawRidingHUD();
}

void TickGate::Start(int time) { lastTime = time; }

// Samples are told apart by their time alone. After Start(5000) a sample at 5000 is refused, the
// first one at 5016 passes and a second one at 5016 is refused; without this, two players would
// make a countdown run twice as fast.
bool TickGate::FirstCallThisTick(const InputSample& sample) {
    if (sample.time == lastTime) return false;
    lastTime = sample.time;
    return true;
}

// Registers the addresses of the mode objects themselves, so these have to live as long as the UI
// uses them; they are static objects in their own files.
void RegisterModes() {
    UI::RegisterModeHandler(UI::ModeShowRunInfo, &RunStart::ShowRunInfo());
    UI::RegisterModeHandler(UI::ModeRunFlyover, &RunStart::RunFlyover());
    UI::RegisterModeHandler(UI::ModeCountdown, &RunStart::Countdown());
    UI::RegisterModeHandler(UI::ModeResume, &RunCrash::Resume());
    UI::RegisterModeHandler(UI::ModePlaying, &RunStart::Playing());
    UI::RegisterModeHandler(UI::ModeShowCrash, &RunCrash::ShowCrash());
    UI::RegisterModeHandler(UI::ModeShowRewind, &RunCrash::ShowRewind());
    UI::RegisterModeHandler(UI::ModeShowFinish, &RunFinish::ShowFinish());
    UI::RegisterModeHandler(UI::ModeFinishTotal, &RunFinish::FinishTotal());
    UI::RegisterModeHandler(UI::ModeFinishQuery, &RunFinish::FinishQuery());
    UI::RegisterModeHandler(UI::ModeCrashQuery, &RunCrash::CrashQuery());
    UI::RegisterModeHandler(UI::ModeWaitingForOthers, &RunStart::WaitingForOthers());
}

namespace {
// The comma expression exists for its side effect: initialising the constant hands over the
// function, and the value true is merely something to store.
const bool registered = (GameLoop::RegisterInitFunction(RegisterModes), true);
}  // namespace

}  // namespace RunFlow
