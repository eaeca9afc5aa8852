/*
 * Leads each player from the fly-over of a run into the ride itself. The fly-over plays an intro
 * and then the run's information, and any key sends the player through a set-up mode that passes
 * straight on to waiting for the others. The countdown prepares the run again, lets the boarder go
 * a second before its end and starts the recording, and the riding mode then draws the display and
 * watches the mouse. All players share the one object of each mode, so counters advance through a
 * tick gate and the fly-over keeps a slot per player. The number of rewinds goes back to 3 before
 * each ride.
 */
#include "game/RunStart.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Music.h"
#include "core/ProgramState.h"
#include "game/AttractMode.h"
#include "game/Game.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/RunFlow.h"
#include "game/Score.h"
#include "game/UI.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Overlay.h"
#include "overlay/Text.h"
#include "world/Dynamic.h"

namespace RunStart {
namespace {

const char IntroMovie[] = "runintro.ggm";
const char InfoMovie[] = "runinfo_text.ggm";

using namespace RunFlow;

enum RunInfoActor {
    DropCaptionActor = 311,
    RunNameActor = 400,
    DescriptionActor = 401,
    DropActor = 402,
    CaptionActor = 403,
};

// From 3000 to 2000 ms left the prompt is "Ready", down to 1000 it is "Set", and for the last
// second it is "Go!" with the boarder already moving.
constexpr int CountdownMs = 3000;
constexpr int SetStepMs = 2000;  // the countdown's time left when "Set" shows
constexpr int GoStepMs = 1000;   // and when the boarder is let go
constexpr int RunNameSize = 100;
constexpr int GaugeShowMs = 1000;
constexpr float GaugeMouseSpeed = 5.0f;  // pixels per second the mouse must beat to show it
constexpr float SpeedToDisplay = 2.216f;

const char* RunInfoCaption() { return UI::GetText("run_info_caption", "Run Info:"); }

const char* PlayerName() {
    Player* player = Game::GetPlayer();
    return player != nullptr ? player->GetName() : "";
}

// The run's information in the movie: its texts, drop, par and the best scores.
void FillRunInfo(GG_Movie* movie) {
    const int run = Game::GetCurrentRun();
    movie->setActorText(RunNameActor, Game::GetRunName(run));
    movie->setActorText(DescriptionActor, Game::GetRunDescription(run));
    movie->setActorText(CaptionActor, RunInfoCaption());
    movie->setActorText(DropCaptionActor, UI::GetText("run_drop_caption", "Vertical drop:"));
    movie->setActorText(ParCaptionActor, UI::GetText("par_time_caption", "Par Time:"));
    movie->setActorText(YourHighCaptionActor, UI::GetText("your_high_caption", "Your High"));
    movie->setActorText(LocalHighCaptionActor, UI::GetText("local_high_caption", "Local High:"));
    SetActorTime(movie, ParTimeActor, Game::GetRunParTime(run));
    const float drop = Game::GetRunVerticalDrop(run);
    // Stays as it is for a run whose drop is zero or negative. The buffer has one character more
    // than the number may use, which leaves room for the unit.
    char dropText[Text::NumberTextSize + 1] = "???";
    if (drop > 0.0f) {
        Text::FormatNumber(dropText, Text::NumberTextSize, drop, 3, 0);
        // The size 2 covers the letter and its terminator, so a drop of 250 ends as "250m" without
        // passing the buffer's end.
        snprintf(dropText + strlen(dropText), 2, "m");
    }
    movie->setActorText(DropActor, dropText);
    SetBestScores(movie);
}

// The boarder on the current run's start and frozen, no demo, the camera flying over it.
void PutBoarderOnTheStart() {
    Game::StartRun(Game::GetCurrentRun());
    // In these modes false holds the boarder and true lets it go, whatever the name suggests.
    Game::SuspendBoarder(false);
    AttractMode::StopDemo();
    RunFlow::AimFlyoverCamera();
}

// Open and Close touch the current player's slot, while Update counts down the slots of all
// players at once. Players can therefore enter and leave at different times without disturbing
// each other's movies.
class RunFlyoverMode : public UI::ModeHandler {
public:
    void Open(int time) override {
        PutBoarderOnTheStart();
        Slot& slot = slots[GetCurrentPlayer()];
        slot.introLeft = 0;
        GameLoop::PreloadMovie(IntroMovie);
        GameLoop::PreloadMovie(InfoMovie);
        slot.intro = Overlay::PlayMovie(IntroMovie, 0.0f, GG_PLAYMODE_HANG);
        slot.info = 0;
        if (GG_Player* player = Overlay::GetPlayer(slot.intro)) slot.introLeft = player->getDuration();
        if (GG_Movie* movie = Overlay::GetMovie(slot.intro)) movie->setActorText(CaptionActor, RunInfoCaption());
        gate.Start(time);
    }
    void Close() override {
        Slot& slot = slots[GetCurrentPlayer()];
        Overlay::StopMovie(slot.intro);
        if (slot.info != 0) Overlay::StopMovie(slot.info);
        // A player who leaves early must not get the information later, when another player's
        // update counts the slots down.
        slot = Slot{};
    }
    void Update(const InputSample& sample) override {
        // The gate lets one player's call through per tick, and that call does the work for
        // everyone; otherwise each intro would run out faster the more players are watching.
        if (!gate.FirstCallThisTick(sample)) return;
        for (int player = 0; player < UI::MaxPlayers; ++player) {
            Slot& slot = slots[player];
            // 0 marks a slot that is not counting: nobody is in it, its information already shows
            // or its intro gave no duration.
            if (slot.introLeft == 0) continue;
            slot.introLeft -= sample.step;
            if (slot.introLeft > 0) continue;
            slot.introLeft = 0;
            // The information goes to the slot's own viewport.
            const int caller = GetCurrentPlayer();
            SetCurrentPlayer(player);
            slot.info = Overlay::PlayMovie(InfoMovie, 1.0f, GG_PLAYMODE_HANG);
            SetCurrentPlayer(caller);
        }
    }
    void Render(View&) override {
        const Slot& slot = slots[GetCurrentPlayer()];
        if (slot.info == 0) return;
        // The texts are written again for every frame while the information plays, so a changed
        // best score or run shows without a restart of the movie.
        if (GG_Movie* movie = Overlay::GetMovie(slot.info)) FillRunInfo(movie);
    }
    // Any action goes on to the ride, Back included.
    void MenuAction(int, int, int time) override { UI::SetMode(UI::ModeShowRunInfo, time); }

    // The player number indexes the slots directly and must lie from 0 to UI::MaxPlayers - 1.
    GG_Movie* GetIntro(int player) const { return Overlay::GetMovie(slots[player].intro); }
    GG_Movie* GetInfo(int player) const { return Overlay::GetMovie(slots[player].info); }

private:
    struct Slot {
        int introLeft = 0;  // ms; 0 once the information shows
        int intro = 0;      // overlay handles
        int info = 0;
    };
    Slot slots[UI::MaxPlayers];
    RunFlow::TickGate gate;
};

// A mode that does its work in Open and is left before Open returns, so its other methods have
// nothing to do.
class ShowRunInfoMode : public UI::ModeHandler {
public:
    void Open(int time) override {
        RunFlow::ClearRun();
        PutBoarderOnTheStart();
        Config::SetInt("RewindsAllowed", 3);
        // Comes last, because the change of mode is asked for from inside Open and the run must be
        // ready by then.
        UI::SetMode(UI::ModeWaitingForOthers, time);
    }
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int, int, int) override {}
};

// The mode itself reacts to Back alone; it keeps no count of the players still missing.
class WaitingForOthersMode : public UI::ModeHandler {
public:
    void Open(int) override {}
    void Close() override {}
    void Update(const InputSample&) override {}
    void Render(View&) override {
        RunFlow::DrawShadowedText(RunFlow::PromptX, RunFlow::FirstPromptY,
                                  UI::GetText("waiting_prompt", "Waiting for other players ..."));
    }
    void MenuAction(int, int action, int time) override {
        if (action == UI::ActionBack) UI::SetMode(UI::ModeMainMenu, time);
    }
};

// Holds the boarder on the start while the prompts change, then hands over to the riding mode. The
// time left drives everything, and stage only records which prompt to draw.
class CountdownMode : public UI::ModeHandler {
public:
    void Open(int time) override {
        timeLeft = CountdownMs;
        // Kept as a copy: a localised name lives only until the next settings call.
        snprintf(runName, sizeof runName, "%s", Game::GetRunName(Game::GetCurrentRun()));
        stage = 0;
        RunFlow::ClearRun();
        Game::StartRun(Game::GetCurrentRun());
        Game::SuspendBoarder(false);
        // The game's time stands still during "Ready" and "Set", while the countdown goes on with
        // the sample's own step. Go sets the scale back to 1.
        GameLoop::SetTimeScale(0.0f);
        Music::RampToFull();
        Game::AimPlayerCamera();
        Recording::SetMode(Recording::ModeOff, time);
        Config::SetInt("RewindsAllowed", 3);
        Game::RestartHUD();
        gate.Start(time);
    }
    void Close() override {}
    void Update(const InputSample& sample) override {
        if (!gate.FirstCallThisTick(sample)) return;
        // Comparing the time before and after the step makes each threshold fire once, in the tick
        // that crosses it: with a step of 16, going from 1008 to 992 triggers Go.
        const int before = timeLeft, after = before - sample.step;
        timeLeft = after;
        // Once the time is below zero the ride has been asked for, and further ticks must not ask
        // again.
        if (before < 0) return;
        if (after < 0) {
            UI::SetMode(UI::ModePlaying, sample.time);
        } else if (before >= GoStepMs && after < GoStepMs) {
            Go(sample.time);
        } else if (before >= SetStepMs && after < SetStepMs) {
            stage = 1;
        }
    }
    void Render(View&) override {
        RunFlow::DrawShadowedText(RunFlow::PromptX, RunFlow::FirstPromptY, runName);
        const char* prompt = stage == 0   ? UI::GetText("ready_prompt", "Ready")
                             : stage == 1 ? UI::GetText("set_prompt", "Set")
                                          : UI::GetText("go_prompt", "Go!");
        RunFlow::DrawShadowedText(RunFlow::PromptX, RunFlow::SecondPromptY, prompt);
        RunFlow::DrawRidingHUD();
    }
    void MenuAction(int, int action, int time) override {
        if (action != UI::ActionBack) return;
        // In the last second the timer and the recorder are already running, so both are stopped
        // and the score cleared before the menu opens.
        RunFlow::ClearRun();
        Recording::SetMode(Recording::ModeOff, time);
        UI::SetMode(UI::ModeMainMenu, time);
    }

    int GetStage() const { return stage; }

private:
    // A second before the ride: the boarder on the start again and let go, the clocks running, a
    // fresh recording.
    void Go(int time) {
        stage = 2;
        // Placed on the start afresh, so that the ride and its recording begin from the same
        // position however long the prompts took.
        Game::StartRun(Game::GetCurrentRun());
        Game::SuspendBoarder(true);
        Game::SetRunTimerRunning(true);
        GameLoop::SetTimeScale(1.0f);
        // The slot is chosen before recording begins, and the recorder is switched off in between
        // so that it starts anew instead of continuing.
        Recording::SelectSlot(1);
        Recording::SetMode(Recording::ModeOff, time);
        Recording::SetMode(Recording::ModeRecording, time);
        Recording::SetScore(0);
        Recording::SetPlayerName(PlayerName());
        Recording::SetRunIndex(Game::GetCurrentRun());
    }

    int timeLeft = 0;
    // A longer name is cut to 99 characters by the snprintf in Open.
    char runName[RunNameSize] = "";
    int stage = 0;
    RunFlow::TickGate gate;
};

struct Point {
    float x, y;
};

// Only sends vertices, so it has to be called between glBegin(GL_TRIANGLES) and glEnd. Rectangle
// has the same condition.
void Triangle(const Point& a, const Point& b, const Point& c) {
    glVertex2f(a.x, a.y);
    glVertex2f(b.x, b.y);
    glVertex2f(c.x, c.y);
}

// A rectangle of half sizes (w, h) around c as two triangles.
void Rectangle(const Point& c, float w, float h) {
    Triangle({c.x - w, c.y - h}, {c.x + w, c.y - h}, {c.x + w, c.y + h});
    Triangle({c.x - w, c.y - h}, {c.x + w, c.y + h}, {c.x - w, c.y + h});
}

// The steering gauge at the bottom right, in the viewport's -1..1 coordinates with y up: a dim
// frame, a marker that the mouse's velocity pushes off its centre and four wedges joining them.
void DrawSteeringGauge(float velocityX, float velocityY) {
    // The mouse speed that pushes the marker all the way out. Faster movement is clamped to the
    // same place.
    const float k = SteeringGaugeScale(Config::GetFloat("MouseSteeringSensitivity"));
    // y is negated because the gauge's coordinates grow upwards.
    const float x = std::clamp(velocityX / k, -1.0f, 1.0f), y = std::clamp(-velocityY / k, -1.0f, 1.0f);
    const Point c = {0.90625f, -0.875f};  // (610, 450) of the 640 x 480 screen
    // At full deflection the marker's centre is 15 screen units off. With its half size of 3 that
    // makes 18, exactly the frame's half size, so it touches the edge without crossing it.
    const Point m = {c.x + 15.0f * x / 320.0f, c.y + 15.0f * y / 240.0f};
    const float w = 0.009375f, h = 0.0125f;  // the marker's half sizes, 6 by 6 screen units
    GameLoop::Begin2D();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_TRIANGLES);
    glColor4f(0.0f, 0.0f, 0.0f, 0.3f);
    Rectangle(c, 0.05625f, 0.075f);
    glColor4f(0.1f, 0.3f, 0.1f, 1.0f);
    // Each wedge runs from the gauge's centre to one side of the marker. The marker is drawn after
    // them and covers their inner ends.
    Triangle(c, {m.x + w, m.y - h}, {m.x + w, m.y + h});
    Triangle(c, {m.x + w, m.y - h}, {m.x - w, m.y - h});
    Triangle(c, {m.x - w, m.y - h}, {m.x - w, m.y + h});
    Triangle(c, {m.x + w, m.y + h}, {m.x - w, m.y + h});
    glColor4f(0.2f, 0.6f, 0.2f, 1.0f);
    Rectangle(m, w, h);
    glEnd();
    // OpenGL keeps the current colour, so it goes back to white or later drawing could be tinted
    // green.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    GameLoop::End2D();
}

void DrawSpeedometer() {
    const MDynamic* boarder = Game::GetBoarder();
    if (!Config::GetBool("Speedometer") || boarder == nullptr) return;
    char speed[Text::NumberTextSize];
    // A velocity of length 10 is shown as about 22.2; direction plays no part, so falling counts
    // as speed too.
    Text::FormatNumber(speed, sizeof speed, vec3::Magnitude(boarder->velocity) * SpeedToDisplay, 3, 1);
    Text::Draw(600, 400, Text::MenusFont, Text::AlignRight, speed, 0xFFFFFFFF);
}

// The ride itself. Update decides whether the steering gauge shows and for how long, and Render
// draws it from the velocity last seen.
class PlayingMode : public UI::ModeHandler {
public:
    void Open(int) override {
        gaugeLeft = 0;
        velocityX = velocityY = 0.0f;
        Game::SuspendBoarder(true);
        GameLoop::SetTimeScale(1.0f);
        Game::AimPlayerCamera();
        Music::RampToFull();
    }
    void Close() override {}
    void Update(const InputSample& sample) override {
        if (gaugeLeft != 0) gaugeLeft = std::max(0, gaugeLeft - sample.step);
        const bool mouseSteering = Config::GetBool("MouseSteering");
        // The gauge needs mouse steering, full screen and real movement on at least one axis. Each
        // such tick sets the full second again, so it disappears one second after the mouse comes
        // to rest.
        if (mouseSteering && Config::GetBool("Fullscreen") &&
            (std::fabs(sample.state.mouseVelocityX) > GaugeMouseSpeed ||
             std::fabs(sample.state.mouseVelocityY) > GaugeMouseSpeed)) {
            gaugeLeft = GaugeShowMs;
        }
        // Stored even when the mouse is too slow to trigger the gauge, so that the marker returns
        // to the centre while the gauge is still up.
        velocityX = sample.state.mouseVelocityX;
        velocityY = sample.state.mouseVelocityY;
        // Done after the velocities are read; recentring gives the mouse room to move on in every
        // direction.
        if (mouseSteering) WarpMouseToCenter();
    }
    void Render(View&) override {
        RunFlow::DrawRidingHUD();
        DrawSpeedometer();
        if (gaugeLeft != 0) DrawSteeringGauge(velocityX, velocityY);
    }
    void MenuAction(int, int action, int time) override {
        if (action != UI::ActionBack) return;
        // Pausing ends the recording with the score so far, before the crash menu, which also
        // serves as the pause menu, opens.
        Recording::SetScore(Game::GetScore());
        Recording::SetMode(Recording::ModeStopped, time);
        UI::SetMode(UI::ModeCrashQuery, time);
    }

    int GetGaugeTime() const { return gaugeLeft; }

private:
    int gaugeLeft = 0;  // ms
    float velocityX = 0.0f, velocityY = 0.0f;
};

RunFlyoverMode runFlyover;
ShowRunInfoMode showRunInfo;
WaitingForOthersMode waitingForOthers;
CountdownMode countdown;
PlayingMode playing;

}  // namespace

UI::ModeHandler& ShowRunInfo() { return showRunInfo; }
UI::ModeHandler& RunFlyover() { return runFlyover; }
UI::ModeHandler& WaitingForOthers() { return waitingForOthers; }
UI::ModeHandler& Countdown() { return countdown; }
UI::ModeHandler& Playing() { return playing; }

GG_Movie* GetIntroMovie(int player) { return runFlyover.GetIntro(player); }
GG_Movie* GetRunInfoMovie(int player) { return runFlyover.GetInfo(player); }

int GetCountdownStage() { return countdown.GetStage(); }
int GetSteeringGaugeTime() { return playing.GetGaugeTime(); }

// The scale falls exponentially with the sensitivity: 10 gives 5 pixels per second, 5.5 about 71
// and 1 about 1000. Settings outside 1 to 10 count as the nearer end, so the result is never zero
// and can be divided by.
float SteeringGaugeScale(float sensitivity) {
    const float s = std::clamp(sensitivity, 1.0f, 10.0f);
    return 5.0f * expf((10.0f - s) * 0.588667f);
}

}  // namespace RunStart
