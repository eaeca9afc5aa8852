/*
 * Keeps one score per player and pays bonus points into it through five slots held newest first.
 * AddBonusMessage shifts the slots and starts the movie of slot 0. The game's update only gathers
 * milliseconds in pendingTime; DrawHUD spends them, and AdvanceSlot then plays a slot's sound and
 * credits its points as timeLeft falls past two marks. Points therefore normally arrive while
 * drawing, not in the update. OpenHUD loads the movies that AddBonusMessage needs, and CloseHUD
 * releases them.
 */
#include "game/Score.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/OGLTexture.h"
#include "core/Sound.h"
#include "formats/Assert.h"
#include "game/Game.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Image.h"
#include "overlay/Text.h"

namespace Game {
namespace {

const char HudMovie[] = "hud.ggm";
const char BonusMovie[] = "bonus.ggm";
constexpr int ScoreActor = 1000;
constexpr int TimesActor = 1001;
constexpr int PointsActor = 1010;
constexpr int MessageActor = 1011;

constexpr int SoundDelay = 849;    // ms after its start a message plays its sound (at 850)
constexpr int PointsDelay = 1999;  // and adds its points (at 2000)
constexpr int FollowDelay = 500;   // a message waits until the one before has shown this long
constexpr float RewindIconScale = 0.625f;
constexpr int MaxPlayers = 4;
constexpr size_t SoundNameSize = 80;

// The two pointers travel with the slot when AddBonusMessage shifts the array, so the oldest
// slot's movie is reused for the newest message instead of being loaded again.
struct BonusSlot {
    int points;  // not yet added to the score
    int player;  // whose score they go to
    char sound[SoundNameSize];
    SoundParams params;
    GG_Movie* movie;
    // Null until the slot's movie first carries a message, then kept until CloseHUD. A running
    // slot has one, which DurationOf relies on.
    GG_Player* moviePlayer;
    int timeLeft;  // ms; 0: idle
};

int scores[MaxPlayers];
BonusSlot slots[BonusSlotCount];
GG_Player* hud = nullptr;
Render::Texture* rewindIcon = nullptr;
bool rewindIconTried = false;
Game::BonusMessageHook bonusHook = nullptr;
// Game time in ms that DrawHUD has not played yet.
int pendingTime = 0;

bool IsRunning(const BonusSlot& slot) { return slot.timeLeft != 0; }
int DurationOf(const BonusSlot& slot) { return slot.moviePlayer->getDuration(); }

int& ScoreOf(int player) {
    KESTRUNE_ASSERT(player >= 0 && player < MaxPlayers, "players are 0..3");
    return scores[player];
}

// Saturating: a flight long enough pays the whole int range.
void AddTo(int player, int points) {
    int& score = ScoreOf(player);
    // The sum is made in 64 bits, since an int sum could overflow before the clamp: INT_MAX - 10
    // plus 50 stays at INT_MAX.
    score = static_cast<int>(std::clamp<int64_t>(int64_t{score} + points, INT_MIN, INT_MAX));
}

// The slot's points reach its player's score; the display marks the change.
void CreditPoints(BonusSlot& slot) {
    // AdvanceSlot can call this twice in one long step, at the points mark and at the movie's end;
    // the zeroed points make the second call do nothing.
    if (slot.points == 0) return;
    AddTo(slot.player, slot.points);
    slot.points = 0;
    if (hud != nullptr) hud->setTime(0);
}

// The first slot that moves: a slot waits while the older one beside it started less than
// FollowDelay ago.
int FirstMovingSlot() {
    int i = 0;
    // With a duration of 3000, slot 0 waits while slot 1 has 2500 or more left and moves from 2499
    // on. IsRunning is tested first because DurationOf needs the slot's player. The search ends at
    // the first pair that need not wait, and every slot from there on may move.
    while (i < BonusSlotCount - 1 && IsRunning(slots[i]) && IsRunning(slots[i + 1]) &&
           slots[i + 1].timeLeft >= DurationOf(slots[i + 1]) - FollowDelay) {
        ++i;
    }
    return i;
}

// timeLeft counts down, so a mark is passed once. With a duration of 3000 the sound's mark is
// 2151: going from 2151 to 2150 crosses it, 850 ms after the start. A step of 0 crosses nothing,
// so redrawing for another viewport repeats no sound.
bool Crosses(int before, int after, int mark) { return before >= mark && after < mark; }

void AdvanceSlot(BonusSlot& slot, int elapsed) {
    const int duration = DurationOf(slot), before = slot.timeLeft, after = before - elapsed;
    slot.moviePlayer->play(elapsed);
    if (Crosses(before, after, duration - SoundDelay) && slot.sound[0] != '\0') Sound::Play(slot.sound, slot.params);
    if (Crosses(before, after, duration - PointsDelay)) CreditPoints(slot);
    // A movie shorter than two seconds adds its points as it ends; ending exactly at 0 ends it too.
    if (after <= 0) {
        // Exactly 0 and not the negative rest, because IsRunning takes every other value for a
        // running slot.
        slot.timeLeft = 0;
        CreditPoints(slot);
    } else {
        slot.timeLeft = after;
    }
}

// Needs hud, which DrawHUD has checked. The score is the current player's, so the texts are set
// again for each viewport.
void UpdateHUDTexts() {
    char score[Text::NumberTextSize];
    Text::FormatNumber(score, sizeof score, static_cast<float>(GetScore()), 5, 0);
    hud->getMovie()->setActorText(ScoreActor, score);
    char runTime[Text::NumberTextSize], parTime[Text::NumberTextSize];
    Text::FormatTime(runTime, sizeof runTime, GetRunTime());
    Text::FormatTime(parTime, sizeof parTime, GetRunParTime(GetPlayingRun()));
    char times[2 * Text::NumberTextSize + 4];
    snprintf(times, sizeof times, "%s / %s", runTime, parTime);
    hud->getMovie()->setActorText(TimesActor, times);
}

void LoadRewindIcon() {
    if (rewindIconTried) return;
    // Set before the attempt, so a missing image is looked for once and not at every draw;
    // CloseHUD allows a new try.
    rewindIconTried = true;
    try {
        rewindIcon = Render::NewTexture("rewind-icon.psd", true, false, false, false);
    } catch (const Render::NewTextureError&) {
        rewindIcon = nullptr;  // the icons are not drawn
    }
}

}  // namespace

void SetScore(int score) {
    int player = GetCurrentPlayer();
    ScoreOf(player) = score;
    for (BonusSlot& slot : slots) {
        // The message goes on showing; with its points at 0, CreditPoints has nothing to add
        // later.
        if (slot.player == player) slot.points = 0;
    }
}

int GetScore() { return ScoreOf(GetCurrentPlayer()); }

void SetBonusMessageHook(BonusMessageHook hook) { bonusHook = hook; }

void AddScore(int points) { AddTo(GetCurrentPlayer(), points); }

void AddBonusMessage(const char* text, int points, const char* sound, const SoundParams& params) {
    if (bonusHook != nullptr) {
        bonusHook(text, points, sound, params);
        return;
    }
    // Copied out first, because the shift overwrites the last slot. The shift runs from the end so
    // that each slot is copied before it is replaced.
    BonusSlot oldest = slots[BonusSlotCount - 1];
    for (int i = BonusSlotCount - 1; i > 0; --i) slots[i] = slots[i - 1];
    // An idle slot was already credited when its movie ended.
    if (IsRunning(oldest)) CreditPoints(oldest);
    BonusSlot& slot = slots[0];
    slot = oldest;
    slot.points = points;
    slot.player = GetCurrentPlayer();
    // A null name becomes an empty one, which AdvanceSlot keeps silent. strncpy does not terminate
    // a name that fills the space, hence the next line; 79 characters at most are kept.
    strncpy(slot.sound, sound != nullptr ? sound : "", SoundNameSize - 1);
    slot.sound[SoundNameSize - 1] = '\0';
    slot.params = params;
    KESTRUNE_ASSERT(slot.movie != nullptr, "bonus messages need the game open: Game::Open loads their movies");
    if (slot.moviePlayer == nullptr) {
        GameGUI* gui = GameLoop::GetGUI();
        if (gui == nullptr || gui->createPlayer(slot.movie, &slot.moviePlayer) != GG_OK || slot.moviePlayer == nullptr) {
            slot.moviePlayer = nullptr;
            throw Error("Can't create movie '%s'", BonusMovie);
        }
        slot.moviePlayer->setPlayMode(GG_PLAYMODE_HANG);
    }
    // A reused player still stands where its last message left it.
    slot.moviePlayer->setTime(0);
    slot.movie->setActorText(MessageActor, text);
    char number[Text::NumberTextSize];
    Text::FormatNumber(number, sizeof number, static_cast<float>(points), 4, 0);
    slot.movie->setActorText(PointsActor, number);
    slot.timeLeft = slot.moviePlayer->getDuration();
    if (slot.timeLeft <= 0) {
        slot.timeLeft = 0;
        CreditPoints(slot);  // a movie without time would never add them
    }
}

void AddHUDTime(int ms) { pendingTime += ms; }

void DrawHUD() {
    if (hud == nullptr) return;
    const int elapsed = pendingTime;
    pendingTime = 0;
    // The texts are set before the slots advance, so points credited in this draw show in the
    // score at the next one.
    UpdateHUDTexts();
    GameLoop::Begin2D();
    GameLoop::ApplyGUIViewport();
    hud->play(elapsed);
    // Slots before the first moving one are waiting and are not played at all.
    for (int i = FirstMovingSlot(); i < BonusSlotCount; ++i) {
        if (IsRunning(slots[i])) AdvanceSlot(slots[i], elapsed);
    }
    GameLoop::End2D();
}

void DrawRewindIcons() {
    LoadRewindIcon();
    if (rewindIcon == nullptr) return;
    const int count = Config::GetInt("RewindsAllowed");
    const int width = static_cast<int>(rewindIcon->GetWidth() * RewindIconScale);
    const int height = static_cast<int>(rewindIcon->GetHeight() * RewindIconScale);
    for (int i = 0; i < count; ++i) {
        // Each icon covers a third of its neighbour. For a width of 40, x is 599, 573 and 546;
        // multiplying before dividing keeps the rounding from adding up.
        int x = 639 - width - i * 2 * width / 3;
        Image::Draw(x, 67 - height, width, height, rewindIcon, 0, 0, 0xFFFFFFFF, RewindIconScale);
    }
}

void RestartHUD() {
    if (hud != nullptr) hud->setTime(0);
}

void OpenHUD() {
    GameLoop::PreloadMovie(BonusMovie);
    hud = GameLoop::CreateMoviePlayer(HudMovie);
    if (hud == nullptr) throw Error("Can't open movie '%s'", HudMovie);
    hud->setPlayMode(GG_PLAYMODE_HANG);
    GameGUI* gui = GameLoop::GetGUI();
    for (BonusSlot& slot : slots) {
        // Emptied before loading, so that CloseHUD finds only valid or null pointers if a later
        // slot fails.
        slot = BonusSlot{};
        if (gui == nullptr || gui->loadMovie(BonusMovie, &slot.movie) != GG_OK || slot.movie == nullptr) {
            slot.movie = nullptr;
            CloseHUD();  // the game loop does not close a module whose open failed
            throw Error("Can't load movie file '%s'.", BonusMovie);
        }
    }
    for (int& score : scores) score = 0;
    pendingTime = 0;
}

void CloseHUD() {
    // The player is released before the movie it plays. Each pointer ends as null, so a second
    // call, or one after a partly failed OpenHUD, releases nothing twice.
    for (BonusSlot& slot : slots) {
        if (slot.moviePlayer != nullptr) slot.moviePlayer->release();
        if (slot.movie != nullptr) slot.movie->release();
        slot = BonusSlot{};
    }
    if (hud != nullptr) hud->release();
    hud = nullptr;
    delete rewindIcon;
    rewindIcon = nullptr;
    rewindIconTried = false;
}

}  // namespace Game
