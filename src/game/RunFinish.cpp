/*
 * Carries a run from the finish line to the choice of what comes next. Three modes follow one
 * another: the first freezes the run's time and shows it for 2.5 s, the second turns the time
 * difference and the unused rewinds into points and stores the score, and the third offers a
 * restart, the next run or the exit. They pass nothing to each other directly; the run time, the
 * score and the recorder belong to the game, and the rewinds left are the setting
 * "RewindsAllowed". Each mode is one long-lived object, so Open has to reset whatever the last
 * visit left behind. The score may be stored only once per visit, which the stage number guards.
 */
#include "game/RunFinish.h"

#include <algorithm>
#include <cstdlib>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Music.h"
#include "core/ScreenCapture.h"
#include "core/Sound.h"
#include "game/Game.h"
#include "game/LocalHighScores.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/RunFlow.h"
#include "game/Score.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Overlay.h"
#include "overlay/Text.h"

namespace RunFinish {
namespace {

const char SheetMovie[] = "scoresheet.ggm";
const char SheetTextMovie[] = "scoresheet_text.ggm";

using namespace RunFlow;

constexpr int SheetCaptionActor = 315;

// The order of the values matters: the timed stages move on by adding 1, and the tests for what to
// show, skip or still count compare stages with < and >=.
enum Stage {
    Opening = 0,
    ShowPar = 1,
    ShowRunTime = 2,
    ShowDifference = 3,
    CountDifference = 4,
    CountRewinds = 5,
    Kept = 6,
    Waiting = 7,
};

constexpr int FinishShowMs = 2500;
constexpr int StageMs = 1000;
constexpr int KeptMs = 150;
constexpr int TallyTurnMs = 25;      // each turns 0.2 s of the difference into 10 points
// Together these make 0.2 s worth 10 points, or 50 points for a full second, and count down 8 s of
// difference in each second of screen time.
constexpr int HundredthsPerTurn = 20;
constexpr int PointsPerTurn = 10;
constexpr int ChimeMs = 125;
// About 25 steps double the pitch, and 25 of the slower ones halve it, so after some 3 s of chimes
// it reaches the limits 2.0 and 0.5 set in Chime.
constexpr float FasterPitchStep = 1.02811f;
constexpr float SlowerPitchStep = 0.972655f;
constexpr int RewindBonusMs = 500;
constexpr int RewindBonus = 200;
constexpr uint32_t White = 0xFFFFFFFF;
enum FinishItem { RestartItem = 0, NextRunItem = 1, ExitItem = 2 };

// The recorder keeps running while this mode is open, so the recording includes the moments after
// the line; it stops in Close, by whichever way the mode is left.
class ShowFinishMode : public UI::ModeHandler {
public:
    void Open(int) override {
        // The timer stops before the time is read, so the time shown equals the one the score
        // sheet compares with par.
        Game::SetRunTimerRunning(false);
        finalTime = Game::GetRunTime();
        timeLeft = FinishShowMs;
    }
    void Close() override { StopRecording(GameLoop::GetTime()); }
    void Update(const InputSample& sample) override {
        timeLeft -= sample.step;
        if (timeLeft > 0) return;
        timeLeft = 0;
        UI::SetMode(UI::ModeFinishTotal, sample.time);
    }
    void Render(View&) override {
        DrawShadowedText(PromptX, FirstPromptY, UI::GetText("finished_message", "FINISHED"));
        char time[Text::NumberTextSize];
        Text::FormatTime(time, sizeof time, finalTime);
        DrawShadowedText(PromptX, SecondPromptY, time);
        DrawRidingHUD();
    }
    void MenuAction(int, int action, int time) override {
        if (action == UI::ActionBack) UI::SetMode(UI::ModeFinishTotal, time);
    }

private:
    int timeLeft = 0;
    int finalTime = 0;
};

// The score sheet. Update drives the stages: Opening lasts as long as the sheet's movie, par, run
// time and difference get a second each, then the two counting stages run until nothing is left,
// and Kept leads to Waiting after a short pause. Render only shows what the stage and the
// remaining difference say.
class FinishTotalMode : public UI::ModeHandler {
public:
    void Open(int time) override {
        Game::SuspendBoarder(false);
        GameLoop::SetTimeScale(1.0f);
        Music::RampToLow();
        stage = Opening;
        const int run = Game::GetCurrentRun();
        // In hundredths, positive when the run beat par. With a par of 90000 ms and a run of 83450
        // ms it is 655, which later gives 32 turns and 320 points. The sign moves to slower so
        // that the counting can work on a plain amount.
        difference = (Game::GetRunParTime(run) - Game::GetRunTime()) / 10;
        slower = difference < 0;
        difference = std::abs(difference);
        accumulator = 0;
        GameLoop::PreloadMovie(SheetMovie);
        GameLoop::PreloadMovie(SheetTextMovie);
        sheet = Overlay::PlayMovie(SheetMovie, 0.0f, GG_PLAYMODE_HANG);
        text = 0;
        GG_Player* player = Overlay::GetPlayer(sheet);
        // Without a player the opening has no length, and the first update already goes on to the
        // par time.
        timeLeft = player != nullptr ? player->getDuration() : 0;
        // Kept because the recording is later cut back to this moment, after the opening and the
        // three display stages have passed.
        openTime = time;
        pitch = 1.0f;
        chimeLeft = 0;
        if (GG_Movie* movie = Overlay::GetMovie(sheet)) {
            movie->setActorText(SheetCaptionActor, UI::GetText("scoresheet_caption", "Scoresheet"));
        }
    }
    void Close() override {
        Overlay::StopMovie(sheet);
        Overlay::StopMovie(text);
        // Update takes a text handle of 0 as the sign that the movie has yet to start.
        sheet = text = 0;
        Recording::SetMode(Recording::ModeOff, GameLoop::GetTime());
    }
    void Update(const InputSample& sample) override {
        if (stage >= ShowPar && text == 0) StartTextMovie();  // also after a skip past stage 1
        switch (stage) {
        case CountDifference: CountTheDifference(sample.step); break;
        case CountRewinds: CountTheRewinds(sample.step); break;
        case Waiting: break;
        default: CountDownTheStage(sample); break;
        }
    }
    void Render(View&) override {
        Render::FillScreen(FillColour);
        DrawRidingHUD();
        GG_Movie* movie = Overlay::GetMovie(text);
        if (text == 0 || movie == nullptr) return;
        // The par time stays up through all three display stages, the run time joins in the second
        // and the difference in the third. Once counting starts only the shrinking difference
        // remains.
        const bool parShown = stage >= ShowPar && stage <= ShowDifference;
        const bool runTimeShown = stage == ShowRunTime || stage == ShowDifference;
        const bool differenceShown = stage == ShowDifference || stage == CountDifference;
        SetTimeOrEmpty(movie, ParTimeActor, parShown, Game::GetRunParTime(Game::GetCurrentRun()));
        SetTimeOrEmpty(movie, RunTimeActor, runTimeShown, Game::GetRunTime());
        // Back from hundredths to milliseconds. It shows the size alone, with no sign for a run
        // over par.
        SetTimeOrEmpty(movie, DifferenceActor, differenceShown, difference * 10);
        SetBestScores(movie);
    }
    void MenuAction(int, int action, int time) override {
        // Back leaves from any stage, while other actions leave only once the sheet is waiting.
        // From Kept on the score is already stored, so it must not be counted or submitted again.
        if (action == UI::ActionBack || stage == Waiting) {
            // Leaving before the score is kept would lose the run: it is counted up at once.
            if (stage < Kept) CountUpAtOnce();
            UI::SetMode(UI::ModeFinishQuery, time);
        } else if (stage >= ShowPar && stage <= ShowDifference) {
            stage = CountDifference;
            timeLeft = StageMs;
        }
    }

    int GetStage() const { return stage; }
    GG_Movie* GetText() const { return Overlay::GetMovie(text); }

private:
    void StartTextMovie() {
        text = Overlay::PlayMovie(SheetTextMovie, 1.0f, GG_PLAYMODE_HANG);
        GG_Movie* movie = Overlay::GetMovie(text);
        if (movie == nullptr) return;
        movie->setActorText(ParCaptionActor, UI::GetText("par_time_caption", "Par Time:"));
        movie->setActorText(RunTimeCaptionActor, UI::GetText("your_time_caption", "Your Time:"));
        movie->setActorText(DifferenceCaptionActor, UI::GetText("difference_caption", "Difference"));
        movie->setActorText(YourHighCaptionActor, UI::GetText("your_high_caption", "Your High"));
        movie->setActorText(LocalHighCaptionActor, UI::GetText("local_high_caption", "Local High"));
    }

    // Called for every frame with both outcomes, so a time disappears as soon as its stage is
    // over.
    static void SetTimeOrEmpty(GG_Movie* movie, int actor, bool shown, int ms) {
        if (shown) {
            SetActorTime(movie, actor, ms);
        } else {
            movie->setActorText(actor, "");
        }
    }

    // The stages that only show something for a while.
    void CountDownTheStage(const InputSample& sample) {
        timeLeft -= sample.step;
        if (timeLeft > 0) return;
        stage += 1;
        // Adding instead of assigning carries the overshoot on: a stage that ends 10 ms late
        // leaves 990 ms for the next.
        timeLeft += StageMs;
        if (stage == CountDifference) {
            // The recording goes on from the moment of finishing.
            Recording::TruncateAt(openTime, sample.time);
            Recording::SetMode(Recording::ModeRecording, sample.time);
        } else if (stage == Waiting) {
            Recording::SetMode(Recording::ModeOff, GameLoop::GetTime());
        }
    }

    void AddPoints(int points) {
        // The display is restarted with every change of the score, in both the gradual and the
        // immediate count.
        Game::RestartHUD();
        Game::AddScore(points);
    }

    // Each 25 ms turns 0.2 s of the difference into 10 points, with a chime every 125 ms; a
    // remainder under 0.2 s is dropped.
    void CountTheDifference(int step) {
        // Time too short for a turn waits for the next call. A step of 60 ms makes 2 turns and
        // leaves 10 ms.
        accumulator += step;
        int turns = accumulator / TallyTurnMs;
        accumulator -= TallyTurnMs * turns;
        // The last call may have time for more turns than the difference holds, so they are
        // capped. A difference under 20 hundredths ends here at once with 0 turns and no points.
        if (turns >= difference / HundredthsPerTurn) {
            turns = difference / HundredthsPerTurn;
            difference = 0;
            stage = CountRewinds;
        } else {
            difference -= HundredthsPerTurn * turns;
        }
        if (turns > 0) AddPoints((slower ? -PointsPerTurn : PointsPerTurn) * turns);
        Chime(step);
    }

    void Chime(int step) {
        // A long step that spans several chimes plays one, and the loop then moves the next chime
        // into the future.
        chimeLeft -= step;
        if (chimeLeft > 0) return;
        while (chimeLeft <= 0) chimeLeft += ChimeMs;
        Sound::Play("ding1.wav", SoundParams{1.0f, 0.0f, pitch, false});
        pitch = std::clamp(pitch * (slower ? SlowerPitchStep : FasterPitchStep), 0.5f, 2.0f);
    }

    // Each rewind left is worth 200 points, one every half second.
    void CountTheRewinds(int step) {
        const int rewinds = Config::GetInt("RewindsAllowed");
        // The end of the tally, also reached straight away when no rewinds were left.
        if (rewinds <= 0) {
            KeepTheScore();
            return;
        }
        accumulator += step;
        // One call pays for one rewind at most; surplus time stays in the accumulator. Three
        // rewinds add 600 points in about 1.5 s.
        if (accumulator <= RewindBonusMs) return;
        accumulator -= RewindBonusMs;
        AddPoints(RewindBonus);
        // The setting is itself the counter of this stage, so it must fall with each bonus or the
        // stage would never end.
        Config::SetInt("RewindsAllowed", rewinds - 1);
        Sound::Play("rewind.wav", SoundParams{1.0f, 0.0f, 1.0f, false});
    }

    // The score goes to the recording, the profile and the local table; a player without a
    // profile has no name to keep it under.
    void KeepTheScore() {
        // Leaving the counting stages first is what keeps a later Back from storing the score a
        // second time.
        stage = Kept;
        const int score = Game::GetScore(), run = Game::GetCurrentRun();
        Recording::SetScore(score);
        if (Player* player = Game::GetPlayer()) {
            player->SetHighScore(run, score);
            LocalHighScores::Submit(player->GetName(), run, score);
        }
        timeLeft = KeptMs;
    }

    // What the tally would still add, added now, and the score kept.
    void CountUpAtOnce() {
        if (stage <= CountDifference) {
            // The difference holds only what is still uncounted, so leaving halfway gives the same
            // total: with 655 and 10 turns done, 455 remain and give the other 22.
            const int turns = difference / HundredthsPerTurn;
            difference = 0;
            if (turns > 0) AddPoints((slower ? -PointsPerTurn : PointsPerTurn) * turns);
        }
        const int rewinds = std::max(0, Config::GetInt("RewindsAllowed"));
        if (rewinds > 0) AddPoints(RewindBonus * rewinds);
        Config::SetInt("RewindsAllowed", 0);
        KeepTheScore();
    }

    int timeLeft = 0;
    int stage = Opening;
    int difference = 0;  // hundredths of a second still to count
    bool slower = false;
    int accumulator = 0;
    int sheet = 0, text = 0;  // overlay handles
    int openTime = 0;
    float pitch = 1.0f;
    int chimeLeft = 0;
};

// The item numbers stay the same when the next run is left out, so MenuAction needs no separate
// case for the last run.
class FinishQueryMode : public RunMenu {
public:
    void Open(int) override {
        Game::SuspendBoarder(false);
        GameLoop::SetTimeScale(1.0f);
        Music::RampToLow();
        UI::SetMenuItem(RestartItem, UI::GetText("restart_run", "Restart Run"), true, White);
        if (HasNextRun()) {
            UI::SetMenuItem(NextRunItem, UI::GetText("next_run", "Next Run"), true, White);
            UI::SetMenuItem(ExitItem, UI::GetText("exit", "Exit"), true, White);
            UI::SetMenuCursor(NextRunItem);
        } else {
            UI::SetMenuItem(ExitItem, UI::GetText("exit", "Exit"), true, White);
            UI::SetMenuCursor(RestartItem);
        }
    }
    void MenuAction(int item, int action, int time) override {
        if (action == UI::ActionBack || item == ExitItem) {
            UI::SetMode(UI::ModeMainMenu, time);
        } else if (item == RestartItem) {
            UI::SetMode(UI::ModeRunFlyover, time);
        } else if (item == NextRunItem) {
            // The run has to change before the fly-over opens, since that puts the boarder on the
            // start of whichever run is current.
            Game::SetCurrentRun(Game::GetCurrentRun() + 1);
            UI::SetMode(UI::ModeRunFlyover, time);
        }
    }

private:
    // Runs count from 0: of five runs, number 3 has a next one and number 4 has none.
    static bool HasNextRun() { return Game::GetCurrentRun() < Game::GetRunCount() - 1; }
};

ShowFinishMode showFinish;
FinishTotalMode finishTotal;
FinishQueryMode finishQuery;

}  // namespace

UI::ModeHandler& ShowFinish() { return showFinish; }
UI::ModeHandler& FinishTotal() { return finishTotal; }
UI::ModeHandler& FinishQuery() { return finishQuery; }

// Close leaves the stage as it was, so after the sheet is left this still gives the last stage
// until it opens again.
int GetFinishStage() { return finishTotal.GetStage(); }
GG_Movie* GetScoreSheetText() { return finishTotal.GetText(); }

}  // namespace RunFinish
