/*
 * Keeps one handler per mode and one mode per player. Switches go through SetModeForPlayer, which
 * closes the old handler, clears the player's menu and opens the new handler; SetMode puts the
 * rules for several players on top. In a tick, Update first gives idle players a mode, then runs
 * the handlers and last turns button presses into cursor moves and menu actions. Handlers have to
 * be registered after Open, which forgets them all.
 */
#include "game/UI.h"

#include <cstdio>

#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Render.h"
#include "core/ScreenCapture.h"
#include "formats/Assert.h"
#include "game/Players.h"
#include "game/UIMenu.h"

namespace UI {
namespace {

// Zero-initialised before any static initialiser runs: no handlers, every player idle.
ModeHandler* handlers[ModeCount];
int modes[MaxPlayers];
bool isOpen = false;

void CheckMode(int mode) { KESTRUNE_ASSERT(mode >= 0 && mode < ModeCount, "modes are 0..37 (UI::Mode)"); }
void CheckPlayer(int player) { KESTRUNE_ASSERT(player >= 0 && player < MaxPlayers, "players are 0..3"); }

// Whether a player below the count other than player is in mode.
bool AnyOtherPlayerIn(int mode, int player) {
    for (int other = 0; other < GetPlayerCount(); ++other) {
        if (other != player && modes[other] == mode) return true;
    }
    return false;
}

bool EveryPlayerIn(int mode) {
    for (int player = 0; player < GetPlayerCount(); ++player) {
        if (modes[player] != mode) return false;
    }
    return true;
}

// Without this test a switch to the same mode would clear the player's menu and open the handler
// again; SetModeForPlayer does not check for it.
void SwitchUnlessIn(int mode, int time, int player) {
    if (modes[player] != mode) SetModeForPlayer(mode, time, player);
}

// The fly-over keeps a slot per player, taken by the current one: each player joining it is
// switched with itself current, and the caller current again after.
void SwitchAs(int mode, int time, int player) {
    const int caller = GetCurrentPlayer();
    SetCurrentPlayer(player);
    SetModeForPlayer(mode, time, player);
    SetCurrentPlayer(caller);
}

// The mode an idle slot goes to at the next tick.
int ModeForIdle() {
    // "PerfTest" wins when both settings are on.
    if (Config::GetBool("PerfTest")) return ModePerfTest;
    if (Config::GetBool("Camera")) return ModeCamera;
    return ModeAttract;
}

// A press of player's cursor keys moves the cursor; their menu keys reach the handler.
void MoveCursor(int code, int player) {
    // Eight button codes belong to each player. Player 1's block starts at 8, so 10 and 12 move
    // their cursor back, and 9 and 13 move it on.
    int block = 8 * player;
    if (code == block + 2 || code == block + 4) MoveCursorToPrevious(player);
    if (code == block + 1 || code == block + 5) MoveCursorToNext(player);
}

void ActOnPress(int code, int player, int time) {
    ModeHandler* handler = handlers[modes[player]];
    if (handler == nullptr) return;
    int block = 8 * player;
    // Read after HandlePresses has moved the cursors for this press, so the action meets the item
    // the cursor now stands on.
    int cursor = GetMenuCursorForPlayer(player);
    if (code == block + 7) handler->MenuAction(cursor, ActionLeft, time);
    if (code == block + 6) handler->MenuAction(cursor, ActionRight, time);
    // The buttons below lie outside the players' blocks and act for player 0 alone.
    if (player != 0) return;
    if (code == ButtonCtrl || code == ButtonReturn) handler->MenuAction(cursor, ActionSelect, time);
    if (code == ButtonAlt || code == ButtonEscape) handler->MenuAction(cursor, ActionBack, time);
}

// Each press of the tick's window, for the players below the count in player order; each
// player's handler is looked up at its turn, after the earlier players' actions.
void HandlePresses(int time) {
    int current = GetCurrentPlayer();
    ButtonEvent event;
    for (int next = Input::GetButtonEvent(0, &event); next != 0; next = Input::GetButtonEvent(next, &event)) {
        if (event.state == 0) continue;
        for (int player = 0; player < GetPlayerCount(); ++player) MoveCursor(event.code, player);
        for (int player = 0; player < GetPlayerCount(); ++player) {
            SetCurrentPlayer(player);
            ActOnPress(event.code, player, time);
        }
    }
    // The handlers ran with their own player current; the caller gets its player back.
    SetCurrentPlayer(current);
}

// ui_show_finish (): a player with a profile goes on to the finish screen.
int ShowFinishFromLua() {
    if (Game::GetPlayer() != nullptr) ChangeMode(ModeShowFinish, GameLoop::GetTime(), GetCurrentPlayer());
    return 0;
}

// A handler registered for several modes hears of the mountain once.
bool SeenInEarlierMode(int mode) {
    for (int earlier = 0; earlier < mode; ++earlier) {
        // A handler registered for modes 5 and 7 is called at 5 and passed over at 7.
        if (handlers[earlier] == handlers[mode]) return true;
    }
    return false;
}

template <typename Call>
void ForEachHandler(Call call) {
    for (int mode = 0; mode < ModeCount; ++mode) {
        if (handlers[mode] != nullptr && !SeenInEarlierMode(mode)) call(*handlers[mode]);
    }
}

}  // namespace

void RegisterModeHandler(int mode, ModeHandler* handler) {
    CheckMode(mode);
    if (handlers[mode] != nullptr && handlers[mode] != handler) {
        throw Error("UI::RegisterModeHandler(): attempt made to register more than one handler for mode '%d'.", mode);
    }
    handlers[mode] = handler;
}

ModeHandler* GetModeHandler(int mode) {
    CheckMode(mode);
    return handlers[mode];
}

void ClearModeHandlers() {
    for (ModeHandler*& handler : handlers) handler = nullptr;
}

void SetModeForPlayer(int mode, int time, int player) {
    CheckMode(mode);
    CheckPlayer(player);
    int old = modes[player];
    ModeHandler* leaving = handlers[old];
    // Close runs while modes still holds the old mode, so a handler that asks for the player's
    // mode in Close sees the one being left.
    if (leaving != nullptr && (old == ModeRunFlyover || !AnyOtherPlayerIn(old, player))) leaving->Close();
    modes[player] = mode;
    // Cleared after Close and before Open, so that Open can fill the new menu and nothing of the
    // old one stays. A mode without a handler leaves the player with an empty menu.
    ClearMenuForPlayer(player);
    if (handlers[mode] != nullptr) handlers[mode]->Open(time);
}

void SetMode(int mode, int time) {
    int player = GetCurrentPlayer();
    switch (mode) {
    case ModeCountdown:
    case ModePlaying: SetModeForAll(mode, time); return;
    case ModeWaitingForOthers:
        SwitchUnlessIn(mode, time, player);
        // With two players, the first to arrive stays here and the second one's arrival sends both
        // to the countdown. A single player opens the wait and goes on at once.
        if (!EveryPlayerIn(ModeWaitingForOthers)) return;
        for (int other = 0; other < GetPlayerCount(); ++other) SwitchUnlessIn(ModeCountdown, time, other);
        return;
    case ModeRunFlyover:
        for (int other = 0; other < GetPlayerCount(); ++other) {
            // Only players in the main menu are taken along. The caller is left out here because
            // it switches last, after the others.
            if (other != player && modes[other] == ModeMainMenu) SwitchAs(ModeRunFlyover, time, other);
        }
        SwitchUnlessIn(mode, time, player);
        return;
    case ModeMainMenu: {
        // A player who asks for the main menu while another is still in a run's opening modes
        // joins the fly-over instead, or stays there if already in it.
        bool othersInRun = AnyOtherPlayerIn(ModeWaitingForOthers, player) || AnyOtherPlayerIn(ModeShowRunInfo, player) ||
                           AnyOtherPlayerIn(ModeRunFlyover, player);
        SwitchUnlessIn(othersInRun ? ModeRunFlyover : ModeMainMenu, time, player);
        return;
    }
    default: SwitchUnlessIn(mode, time, player); return;
    }
}

void ChangeMode(int mode, int time, int player) {
    // Checked here because SwitchUnlessIn reads modes[player] before SetModeForPlayer gets to its
    // own check.
    CheckPlayer(player);
    SwitchUnlessIn(mode, time, player);
}

void SetModeForAll(int mode, int time) {
    // Players switch one after another. When two leave 37 for 10, the new mode opens for the first
    // while the second is still in 37, and 37 closes only as the second leaves. A handler must
    // bear its Open coming before the old mode's Close.
    for (int player = 0; player < GetPlayerCount(); ++player) SwitchUnlessIn(mode, time, player);
}

int GetMode() { return GetModeForPlayer(GetCurrentPlayer()); }

int GetModeForPlayer(int player) {
    CheckPlayer(player);
    return modes[player];
}

const char* GetText(const char* id, const char* fallback) {
    const char* language = Config::GetString("Language");
    char name[1000];
    // For the language "en" and the id "mountain_caption" this asks for
    // "text.en.ui.mountain_caption".
    snprintf(name, sizeof name, "text.%s.ui.%s", language != nullptr ? language : "", id);
    const char* text = Config::GetString(name);
    return text != nullptr ? text : fallback;
}

void GetMouseInOverlay(float* x, float* y, int* mask) {
    float px, py;
    Input::GetMouse(&px, &py, mask);
    *x = px * Render::OverlayWidth / static_cast<float>(Render::GetScreenWidth());
    *y = py * Render::OverlayHeight / static_cast<float>(Render::GetScreenHeight());
}

void Open() {
    // Set directly, so no handler's Close runs for the modes the players were in.
    for (int& mode : modes) mode = ModeIdle;
    ClearModeHandlers();
    OpenMenus();
    // Reached only when OpenMenus did not throw; after a failure Update and Render stay without
    // effect.
    isOpen = true;
    Lua::Register("ui_show_finish", ShowFinishFromLua);
}

void Close() {
    // The handlers and the players' modes remain, and no handler's Close is called.
    CloseMenus();
    isOpen = false;
}

bool IsOpen() { return isOpen; }

void MountainLoaded() {
    ForEachHandler([](ModeHandler& handler) { handler.MountainLoaded(); });
    // OpenMenus sets the pointer textures to null without freeing them, so any loaded before Open
    // would be lost.
    if (isOpen) LoadPointerImages();
}

void MountainCleared() {
    ForEachHandler([](ModeHandler& handler) { handler.MountainCleared(); });
}

void Update(const InputSample& sample) {
    if (!isOpen) return;
    AddMenuTime(sample.step);
    // All four slots, not only those below the count, so a player who joins later already has a
    // mode.
    for (int player = 0; player < MaxPlayers; ++player) {
        if (modes[player] == ModeIdle) SetModeForPlayer(ModeForIdle(), sample.time, player);
    }
    for (int player = 0; player < GetPlayerCount(); ++player) {
        // Looked up at each player's turn, because an earlier handler's Update may have switched
        // this player.
        ModeHandler* handler = handlers[modes[player]];
        if (handler != nullptr) handler->Update(sample);
    }
    // Presses come last, so a mode entered by one gets its first Update in the next tick.
    HandlePresses(sample.time);
}

void Render(View& view, int player) {
    if (!isOpen) return;
    CheckPlayer(player);
    // The movies, the mode and the menu are drawn in this order, so the menu lies on top. The
    // caller must have made player current, since a handler draws for the current player.
    RenderMenuMovies(player);
    ModeHandler* handler = handlers[modes[player]];
    if (handler != nullptr) handler->Render(view);
    RenderMenu(player);
}

}  // namespace UI
