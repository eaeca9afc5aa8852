#pragma once
// The game's screens and the phases of a run as modes. Each of the up to four players is in a mode
// of their own; a mode is one ModeHandler registered under its number. The UI switches modes with
// the rules that keep several players together, turns the tick's button presses into cursor
// moves and menu actions, draws each viewport's menu (game/UIMenu.h) and looks up the texts.
//
// The mode store (handlers and each player's mode) works without Open, as a harness without a
// window needs; Update and Render do nothing until Open.

struct InputSample;
struct View;

namespace UI {

// The mode numbers; no handler stands behind 0, 23 and 28.
enum Mode {
    ModeIdle = 0,  // replaced at the next tick
    ModeAttract = 1,
    ModePlayerQuery = 2,
    ModePlayerName = 3,
    ModePlayerSelect = 4,
    ModeMainMenu = 5,
    ModeSelectMountain = 6,
    ModeSelectRun = 7,
    ModeShowRunInfo = 8,
    ModeRunFlyover = 9,
    ModeCountdown = 10,
    ModeResume = 11,
    ModePlaying = 12,
    ModeShowCrash = 13,
    ModeCrashQuery = 14,
    ModeShowRewind = 15,
    ModeShowFinish = 16,
    ModeFinishTotal = 17,
    ModeFinishQuery = 18,
    ModeQuitQuery = 19,
    ModeOptions = 20,
    ModeDisplayOptions = 21,
    ModeSoundOptions = 22,
    ModeLanguageOptions = 24,
    ModeWeatherOptions = 25,
    ModeResolutionsOptions = 26,
    ModeCredits = 27,
    ModeHeliDrop = 29,
    ModeRideLift = 30,
    ModeCamera = 31,
    ModePlayback = 32,
    ModeRecordingSelect = 33,
    ModeRecordingName = 34,
    ModePerfTest = 35,
    ModeMultiPlayerQuery = 36,
    ModeWaitingForOthers = 37,
};
constexpr int ModeCount = 38;
constexpr int MaxPlayers = 4;

// Menu actions on the player's cursor item.
enum MenuAction { ActionSelect = 0, ActionLeft = 1, ActionRight = 2, ActionBack = 3 };

// One screen or phase. Each handler is one global object that keeps per-player data of its own
// where it needs it, indexed by the current player. Times are game milliseconds.
class ModeHandler {
public:
    ModeHandler() = default;
    virtual ~ModeHandler() = default;
    ModeHandler(const ModeHandler&) = delete;
    ModeHandler& operator=(const ModeHandler&) = delete;

    // A player enters the mode (on every entry, also when another player is in it already).
    virtual void Open(int time) = 0;
    // The last player left the mode (for the fly-over, every player who leaves it).
    virtual void Close() = 0;
    virtual void MountainLoaded() {}
    virtual void MountainCleared() {}
    // Once per tick for each player below the player count in the mode.
    virtual void Update(const InputSample& sample) = 0;
    // Draws for the viewport of the current player.
    virtual void Render(View& /*view*/) {}
    // Menu input (MenuAction) on the player's cursor item, with the player current.
    virtual void MenuAction(int item, int action, int time) = 0;
};

// Stores the handler of mode (0..37); the same object again is accepted, another one for a mode
// that has one throws "UI::RegisterModeHandler(): attempt made to register more than one handler
// for mode '<mode>'.".
void RegisterModeHandler(int mode, ModeHandler* handler);
// The handler of mode; null for none.
ModeHandler* GetModeHandler(int mode);
// Forgets every handler (Open does it too; tests of their own handlers start with it).
void ClearModeHandlers();

// The basic switch: the old mode's Close when no other player below the count is left in it (the
// fly-over's always), the player's menu cleared, the new mode's Open. The current player is left
// as it is: Open and Close run with the caller's.
void SetModeForPlayer(int mode, int time, int player);
// Switches the current player with the rules that keep players together (players below the
// count): 10 and 12 take every player; 37 waits until every player is in it, then all go to 10;
// 9 takes the others in 5 along, each with itself current while it switches (the caller is
// current again after); 5 goes to 9 instead while another player is in 37, 8 or 9. Otherwise a
// player already in the mode stays.
void SetMode(int mode, int time);
// SetModeForPlayer unless the player is in that mode already.
void ChangeMode(int mode, int time, int player);
// SetModeForPlayer for every player below the count not in that mode already.
void SetModeForAll(int mode, int time);
int GetMode();
int GetModeForPlayer(int player);

// The setting named "text.<Language>.ui.<id>" when it is set, else fallback. The text is valid
// until the next settings call.
const char* GetText(const char* id, const char* fallback);

// The mouse position in the 640 x 480 overlay space (the pointer's pixels scaled from the video
// mode) and its button mask: where the map cursor and the camera's marker stand.
void GetMouseInOverlay(float* x, float* y, int* mask);

// Start-up: every player idle, no handlers, the menu and status movies made, Lua ui_show_finish.
// Close releases the movies and textures.
void Open();
void Close();
bool IsOpen();
// Every handler's MountainLoaded in mode order, then (once open) the four pointer textures
// loaded where they are not; a missing one throws and so stops the load.
void MountainLoaded();
// Every handler's MountainCleared in mode order.
void MountainCleared();

// One tick: idle players (all four slots) go to the attract mode, or to the performance test or
// the camera screen when "PerfTest" or "Camera" is set; the handlers of the players below the
// count update; the tick's presses move those players' cursors and reach their handlers as menu
// actions. The current player is as it was afterwards.
void Update(const InputSample& sample);
// The viewport of player: the menu title and status movies, the mode's Render, the menu.
void Render(View& view, int player);

}  // namespace UI
