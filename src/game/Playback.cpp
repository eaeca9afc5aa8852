/*
 * Runs the three screens around a recorded run: watching it, choosing another and naming one to
 * save. Watching is the hub: F5 and F6 lead to the other two, and both return to it. The recording
 * itself lives in Recording, through which the screens work together; they hand each other nothing
 * directly. On each tick Watch::Update takes the typed keys, then winds the playback, then sees to
 * the camera shot, and Render draws the icons whose lit flags are set.
 */
#include "game/Playback.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/InputThread.h"
#include "core/Render.h"
#include "core/ScreenCapture.h"
#include "core/Utility.h"
#include "game/AttractMode.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "game/NameList.h"
#include "game/Recording.h"
#include "game/Score.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "game/UserCamera.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "world/Dynamic.h"

namespace Playback {
namespace {

constexpr uint32_t White = 0xFFFFFFFF;
constexpr uint32_t DimTint = 0x50303030;
constexpr int TypedKeyBufferSize = 40;  // up to 39 keys of a tick
constexpr int KeyF5 = TypedF1 + 4, KeyF6 = TypedF1 + 5, KeyF7 = TypedF1 + 6, KeyF9 = TypedF1 + 8, KeyF10 = TypedF1 + 9;
constexpr int KeyBackspace = 8, KeyEnter = 13;
constexpr int ShotLeast = 3000, ShotSpread = 2000;  // ms between the camera's random shots
constexpr float FastSpeed = 3.0f;
constexpr float SlowSpeed = 0.25f;
constexpr int ListRows = 8;
// With n names the list takes items 2 to n + 1 and Cancel is item n + 3, which must stay below
// MenuItemCount: hence n is at most MenuItemCount - 4.
constexpr int MostListed = UI::MenuItemCount - 4;  // the title, a gap, the list, a gap and "Cancel"
constexpr int MostNameSuffix = 99;

const char PanelMovie[] = "vcr.ggm";
// The order must match the Icon values, since one index picks a movie here, its player in icons
// and its flag in lit.
const char* const IconMovies[IconCount] = {"vcr_load.ggm",  "vcr_save.ggm", "vcr_restart.ggm", "vcr_rew.ggm",
                                           "vcr_pause.ggm", "vcr_slow.ggm", "vcr_play.ggm",    "vcr_ffwd.ggm"};

// Mouse x and y in screen pixels, and whether a button is held.
struct Mouse {
    float x, y;
    bool held;
};

Mouse ReadMouse() {
    Mouse mouse;
    int mask = 0;
    Input::GetMouse(&mouse.x, &mouse.y, &mask);
    mouse.held = mask != 0;
    return mouse;
}

// --- Watching: mode 32 -----------------------------------------------------------------------------

class Watch : public UI::ModeHandler {
public:
    void Open(int time) override;
    void Close() override;
    void Update(const InputSample& sample) override;
    void Render(View& view) override;
    void MenuAction(int item, int action, int time) override;

    GG_Player* panel = nullptr;
    GG_Player* icons[IconCount] = {};
    bool lit[IconCount] = {};
    // The speed of plain play: 1 or SlowSpeed. Rewind and fast forward do not change it, so play
    // resumes at it.
    float speed = 1.0f;

private:
    void MakePlayers();
    void ReleasePlayers();
    // False when the update ends here (another screen took over).
    bool TakeTypedKey(int key, int time);
    bool IsHeldOver(int actor) const;
    void Wind(const InputSample& sample);
    void ChangeShot(const InputSample& sample);
    int cameraCountdown = 0;
};

Watch watch;

// Made whenever they are not held: the second entry draws as the first.
void Watch::MakePlayers() {
    GameLoop::ScopedInputPause pause;
    if (panel == nullptr) panel = GameLoop::CreateMoviePlayer(PanelMovie);
    for (int i = 0; i < IconCount; ++i) {
        if (icons[i] == nullptr) icons[i] = GameLoop::CreateMoviePlayer(IconMovies[i]);
    }
}

// Nulling each pointer lets MakePlayers build the players anew and makes a second release do
// nothing.
void Watch::ReleasePlayers() {
    if (panel != nullptr) panel->release();
    panel = nullptr;
    for (GG_Player*& icon : icons) {
        if (icon != nullptr) icon->release();
        icon = nullptr;
    }
}

void Watch::Open(int time) {
    MakePlayers();
    AttractMode::StopDemo();
    UserCamera::SetTarget(Game::GetBoarder());
    UserCamera::SetMode(1);
    UserCamera::SetViewMode(0);
    // 0 makes a shot due in the first update, unless Ctrl is held.
    cameraCountdown = 0;
    Recording::SetMode(Recording::ModeOff, time);
    Recording::SetMode(Recording::ModePlaying, time);
    // Winds back 1,000,000 ms, nearly 17 minutes, as the restart key does.
    Recording::AdvancePlayback(-1000000);
    speed = 1.0f;
    GameLoop::SetTimeScale(1.0f);
    if (panel != nullptr) panel->getMovie()->setActorText(PlayerNameActor, Recording::GetPlayerName());
    Game::SetPlayingRun(Recording::GetRunIndex());
}

void Watch::Close() {
    Recording::SetMode(Recording::ModeOff, GameLoop::GetTime());
    ReleasePlayers();
}

bool Watch::TakeTypedKey(int key, int time) {
    switch (key) {
    case KeyF5:
        lit[IconLoad] = true;
        UI::SetMode(UI::ModeRecordingSelect, time);
        return false;
    case KeyF6:
        lit[IconSave] = true;
        UI::SetMode(UI::ModeRecordingName, time);
        return false;
    case KeyF7:
        lit[IconRestart] = true;
        Recording::AdvancePlayback(-1000000);
        break;
    case KeyF9:
        // Any mode but playing turns to playing, so F9 resumes a paused recording.
        Recording::SetMode(
            Recording::GetMode() == Recording::ModePlaying ? Recording::ModePaused : Recording::ModePlaying, time);
        break;
    // Toggles between 1 and 0.25; the 0.9 between them spares an exact float comparison.
    case KeyF10: speed = speed <= 0.9f ? 1.0f : SlowSpeed; break;
    default: break;
    }
    return true;
}

bool Watch::IsHeldOver(int actor) const {
    const Mouse mouse = ReadMouse();
    // Any mouse button counts. The hit test takes screen pixels, the unit ReadMouse gives.
    return mouse.held && panel != nullptr &&
           panel->hitTestPixel(static_cast<int>(mouse.x), static_cast<int>(mouse.y), actor) != 0;
}

// Picks one motion per tick, the first that applies: rewind, fast forward, play, else standstill.
// The two winding branches do not ask for the mode, so they work on a paused recording as well.
void Watch::Wind(const InputSample& sample) {
    const uint8_t* held = sample.state.button;
    if (held[ButtonLeft] || held[ButtonF8] || IsHeldOver(RewindActor)) {
        GameLoop::SetTimeScale(-FastSpeed);
        // A 20 ms tick moves the playback by -60 ms here, by 60 in fast forward and by 5 in slow
        // play. The cast is exact only while FastSpeed is a whole number; 2.5 would wind at 2.
        Recording::AdvancePlayback(static_cast<int>(-FastSpeed) * sample.step);
        lit[IconRewind] = true;
    } else if (held[ButtonRight] || held[ButtonF12] || IsHeldOver(FastForwardActor)) {
        GameLoop::SetTimeScale(FastSpeed);
        Recording::AdvancePlayback(static_cast<int>(FastSpeed) * sample.step);
        lit[IconFastForward] = true;
    } else if (Recording::GetMode() == Recording::ModePlaying) {
        GameLoop::SetTimeScale(speed);
        Recording::AdvancePlayback(static_cast<int>(static_cast<float>(sample.step) * GameLoop::GetTimeScale()));
    } else {
        GameLoop::SetTimeScale(0.0f);
    }
}

void Watch::ChangeShot(const InputSample& sample) {
    cameraCountdown -= sample.step;
    const bool due = cameraCountdown <= 0 && sample.state.button[ButtonCtrl] == 0;
    // Ctrl held keeps the current shot, while the press itself brings a new one at once. The
    // countdown runs on below 0 meanwhile, so an overdue shot comes in the first update after the
    // release.
    if (!due && Input::WasButtonPressed(ButtonCtrl) == 0) return;
    cameraCountdown = ShotLeast + Utility::RandomInt(ShotSpread);
    UserCamera::SetRandomShot();
}

void Watch::Update(const InputSample& sample) {
    // These flags are set afresh each tick; those for pause, play and slow are set in Render
    // instead.
    for (bool& on : lit) on = false;
    char keys[TypedKeyBufferSize];
    const int count = Input::GetTypedKeys(keys, sizeof keys);
    for (int i = 0; i < count; ++i) {
        // Keys still waiting behind F5 or F6 are dropped, and the playback is not moved.
        if (!TakeTypedKey(static_cast<unsigned char>(keys[i]), sample.time)) return;
    }
    Wind(sample);
    ChangeShot(sample);
}

void Watch::Render(View&) {
    const int mode = Recording::GetMode();
    lit[IconPause] = mode != Recording::ModePlaying;
    lit[IconPlay] = mode == Recording::ModePlaying;
    lit[IconSlow] = speed < 0.9f;
    GameLoop::Begin2D();
    GameLoop::ApplyGUIViewport();
    if (panel != nullptr) panel->play(0);
    for (int i = 0; i < IconCount; ++i) {
        if (lit[i] && icons[i] != nullptr) icons[i]->play(0);
    }
    GameLoop::End2D();
    const Mouse mouse = ReadMouse();
    // The cursor is drawn in 640 by 480 units: on a screen 1280 pixels wide, x = 320 becomes 160.
    UI::DrawCursor(0, mouse.x * 640.0f / static_cast<float>(Render::GetScreenWidth()),
                   mouse.y * 480.0f / static_cast<float>(Render::GetScreenHeight()));
    Game::DrawRewindIcons();
    Game::DrawHUD();
}

void Watch::MenuAction(int, int action, int time) {
    if (action == UI::ActionBack) UI::SetMode(UI::ModeMainMenu, time);
}

// --- Choosing a recording: mode 33 ----------------------------------------------------------------

class Choose : public UI::ModeHandler {
public:
    void Open(int time) override;
    void Close() override { names.clear(); }
    void Update(const InputSample&) override {}
    void Render(View&) override { Render::FillScreen(DimTint); }
    void MenuAction(int item, int action, int time) override;

private:
    std::vector<std::string> names;  // sorted
    int cancelItem = 0;
};

Choose choose;

void CollectName(const char* name, void* context) {
    auto* names = static_cast<std::vector<std::string>*>(context);
    // Names beyond MostListed are dropped as they arrive, before the sort, to leave items for the
    // gap and Cancel.
    if (static_cast<int>(names->size()) < MostListed) names->push_back(name);
}

void Choose::Open(int) {
    names.clear();
    Recording::ListForMountain(Game::GetMountainName(), CollectName, &names);
    names = NameList::Sorted(names);
    const int n = static_cast<int>(names.size());
    UI::ClearMenu();
    UI::SetMenuItem(0, UI::GetText("choose_a_recording", "     Choose a recording     "), false, White);
    UI::SetMenuList(2, n, ListRows);
    for (int i = 0; i < n; ++i) UI::SetMenuItem(2 + i, names[static_cast<size_t>(i)].c_str(), true, White);
    // With 5 names the list fills items 2 to 6, 7 is the gap and 8 is Cancel.
    cancelItem = n + 3;
    UI::SetMenuItem(cancelItem, UI::GetText("cancel", "    Cancel    "), true, White);
    UI::SetMenuCursor(2);
}

void Choose::MenuAction(int item, int action, int time) {
    // Leaving this way loads nothing, so the recording already there is watched again.
    if (action == UI::ActionBack || item == cancelItem) {
        UI::SetMode(UI::ModePlayback, time);
        return;
    }
    const int index = item - 2;
    // Item 4 is names[2]; the title and the gaps fall outside the range.
    if (action != UI::ActionSelect || index < 0 || index >= static_cast<int>(names.size())) return;
    Recording::SelectSlot(0);
    Recording::Load(names[static_cast<size_t>(index)].c_str());
    UI::SetMode(UI::ModePlayback, time);
}

// --- Naming a recording: mode 34 ------------------------------------------------------------------

bool IsLetter(int key) { return key < 128 && std::isalpha(key) != 0; }
// Bytes from 128 up are refused, whatever the locale says of them. These characters may not come
// first in a name.
bool IsLaterCharacter(int key) { return key < 128 && (std::isdigit(key) != 0 || key == ' ' || key == '-'); }

// Whether the name entry takes the key after text.
bool Accepts(const std::string& text, int key) {
    return static_cast<int>(text.size()) < LongestName && (IsLetter(key) || (!text.empty() && IsLaterCharacter(key)));
}

// Filters text by the rule for typed keys, judging each character against what was kept so far: "7
// Anna_B-120" loses the leading 7 and space and the underscore, and becomes "AnnaB-120".
std::string Acceptable(const char* text) {
    std::string kept;
    for (const char* c = text; *c != 0; ++c) {
        if (Accepts(kept, static_cast<unsigned char>(*c))) kept += *c;
    }
    return kept;
}

class Name : public UI::ModeHandler {
public:
    void Open(int time) override;
    void Close() override {}
    void Update(const InputSample& sample) override;
    void Render(View&) override { Render::FillScreen(DimTint); }
    void MenuAction(int item, int action, int time) override;

private:
    void ShowName() const { UI::SetMenuItem(1, (name + "_").c_str(), true, White); }
    std::string name;  // without its cursor
    // Set by a typed Enter in Update and used up by the next MenuAction other than back.
    bool done = false;
    int openWindow = -1;  // the event window of the entry: its keys were typed before
};

Name nameEntry;

void Name::Open(int) {
    name = ProposeName(Recording::GetPlayerName(), Recording::GetScore());
    UI::ClearMenu();
    UI::SetMenuItem(0, UI::GetText("enter_recording_name", "  Enter Recording Name  "), false, White);
    ShowName();
    UI::SetMenuCursor(1);
    openWindow = Input::GetEventWindowNumber();
    done = false;
}

void Name::Update(const InputSample&) {
    if (Input::GetEventWindowNumber() == openWindow) return;
    char keys[TypedKeyBufferSize];
    const int count = Input::GetTypedKeys(keys, sizeof keys);
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        const int key = static_cast<unsigned char>(keys[i]);
        if (key == KeyBackspace) {
            if (!name.empty()) name.pop_back();
        } else if (key == KeyEnter) {
            done = true;
        } else if (Accepts(name, key)) {
            name += static_cast<char>(key);
        }
    }
    ShowName();
}

void Name::MenuAction(int, int action, int time) {
    if (action == UI::ActionBack) {
        UI::SetMode(UI::ModePlayback, time);
        return;
    }
    // An action counts only after a typed Enter. The flag is cleared before the empty-name test,
    // so an Enter on an empty name does not save at a later action.
    if (!done) return;
    done = false;
    if (name.empty()) return;
    Recording::Save(name.c_str());
    UI::SetMode(UI::ModePlayback, time);
}

const bool registered = (GameLoop::RegisterInitFunction(Register), true);

}  // namespace

void Register() {
    UI::RegisterModeHandler(UI::ModePlayback, &watch);
    UI::RegisterModeHandler(UI::ModeRecordingSelect, &choose);
    UI::RegisterModeHandler(UI::ModeRecordingName, &nameEntry);
}

GG_Player* GetPanel() { return watch.panel; }
GG_Player* GetIconPlayer(int icon) { return icon >= 0 && icon < IconCount ? watch.icons[icon] : nullptr; }
bool IsIconOn(int icon) { return icon >= 0 && icon < IconCount && watch.lit[icon]; }
float GetSpeed() { return watch.speed; }

// Anna with 1200 points gives "Anna-1200"; if that exists, "Anna-1200-1" and so on up to 99, each
// built on the first proposal. If all are taken, the first one is returned. The text is static, so
// the pointer holds only until the next call.
const char* ProposeName(const char* player, int score) {
    static std::string proposal;
    proposal = Acceptable((std::string(player) + "-" + std::to_string(score)).c_str());
    // A player name without letters leaves nothing, and an empty proposal is returned unchecked.
    if (proposal.empty() || !Recording::Exists(proposal.c_str())) return proposal.c_str();
    for (int suffix = 1; suffix <= MostNameSuffix; ++suffix) {
        const std::string tried = Acceptable((proposal + "-" + std::to_string(suffix)).c_str());
        if (!Recording::Exists(tried.c_str())) {
            proposal = tried;
            break;
        }
    }
    return proposal.c_str();
}

}  // namespace Playback
