/*
 * Runs the attract screen's movie and the demo behind it, which have separate lifetimes. Opening
 * the screen starts the demo and rewinds or loads the movie; closing it stops the movie but leaves
 * the demo going until StopDemo. The demo's state is the pair demoRunning and cameraCountdown,
 * advanced by UpdateDemo, while the movie gathers time in Update and spends it in Render.
 * RegisterMode resets the flag and the player pointer when a loop starts.
 */
#include "game/AttractMode.h"

#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/InputThread.h"
#include "core/Music.h"
#include "core/Utility.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/UI.h"
#include "game/UserCamera.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "world/Dynamic.h"

namespace AttractMode {
namespace {

constexpr int FeatureActors = 1100;
constexpr int ShotLeast = 3000;
constexpr int ShotSpread = 2000;

bool demoRunning = false;
// Time left for the current camera shot, in the units of sample.step.
int cameraCountdown = 0;

// Callback for Recording::ListForMountain; context is the vector of names, and each name is copied
// into it.
void CollectName(const char* name, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(name); }

class Attract : public UI::ModeHandler {
public:
    void Open(int time) override;
    void Close() override {
        if (player != nullptr) player->stop();
    }
    void Update(const InputSample& sample) override { elapsed += sample.step; }
    void Render(View&) override {
        // Steps add up between draws: two updates of 10 become one play(20). With no time gathered
        // the movie is not played.
        if (elapsed == 0 || player == nullptr) return;
        GameLoop::Begin2D();
        player->play(elapsed);
        GameLoop::End2D();
        elapsed = 0;
    }
    // Whatever the action, the screen is left: for the main menu with a current player, for the
    // player query with saved ones, else for entering a name.
    void MenuAction(int, int, int time) override {
        if (Game::GetPlayer() != nullptr) {
            UI::SetMode(UI::ModeMainMenu, time);
        } else if (Player::HasSavedPlayers()) {
            UI::SetMode(UI::ModePlayerQuery, time);
        } else {
            UI::SetMode(UI::ModePlayerName, time);
        }
    }
    // The player is made with the GUI instance of a loop: a loop opened anew makes its own.
    void Forget() { player = nullptr; }

private:
    void LoadMovie();

    GG_Player* player = nullptr;
    int elapsed = 0;
};

Attract attract;

void Attract::Open(int) {
    // Does nothing when the demo already runs behind a menu, so returning here does not change the
    // recording.
    StartDemo();
    Game::SuspendBoarder(false);
    if (player != nullptr) {
        player->setTime(0);
    } else {
        LoadMovie();
    }
    // Drops time left over from an earlier showing, so the movie starts at its beginning.
    elapsed = 0;
    Music::RampToLow();
}

// A movie that does not load leaves the screen without one.
void Attract::LoadMovie() {
    GameGUI* gui = GameLoop::GetGUI();
    if (gui == nullptr) return;
    const char* setting = Config::GetString("AttractMovie");
    std::string name = setting != nullptr ? setting : GetMovieName();
    // Lasts until the function returns, so it covers the loading of the movie as well as the
    // making of its player.
    GameLoop::ScopedInputPause pause;
    GG_Movie* movie = nullptr;
    if (gui->loadMovie(name.c_str(), &movie) != GG_OK) return;
    movie->setPlayMode(GG_PLAYMODE_LOOP);
    if (gui->createPlayer(movie, &player) == GG_OK) {
        player->setPlayMode(GG_PLAYMODE_LOOP);
        const char* ids[4] = {"attract_feature1", "attract_feature2", "attract_feature3", "attract_feature4"};
        const char* fallbacks[4] = {"no visibility limits", "physics-based gameplay", "real world locations",
                                    "find your own route"};
        // Fills actors 1100 to 1103 with the translated text, or the fallback.
        for (int i = 0; i < 4; ++i) movie->setActorText(FeatureActors + i, UI::GetText(ids[i], fallbacks[i]));
    } else {
        // Null makes Render and Close skip the movie and lets the next Open try loading again.
        player = nullptr;
    }
    movie->release();
}

}  // namespace

void PlayRandomRecording() {
    std::vector<std::string> names;
    const char* mountain = Game::GetMountainName();
    Recording::ListForMountain(mountain != nullptr ? mountain : "", CollectName, &names);
    int count = static_cast<int>(names.size());
    // Slot 1 counts as one more choice after the files. With 3 files and data in the slot, k of 0
    // to 2 loads names[2] to names[0] and 3 takes the slot; with no choices k is 0, which also
    // leads to the slot.
    int choices = Recording::HasData(1) ? count + 1 : count;
    int k = choices > 0 ? Utility::RandomInt(choices) : 0;
    if (k < count) {
        Recording::SelectSlot(0);
        Recording::Load(names[count - 1 - k].c_str());  // counted from the last name found
    } else {
        Recording::SelectSlot(1);
    }
    Recording::SetMode(0, GameLoop::GetTime());
    Recording::SetMode(3, GameLoop::GetTime());
}

void StartDemo() {
    if (demoRunning) return;
    demoRunning = true;
    PlayRandomRecording();
    UserCamera::SetTarget(Game::GetBoarder());
    UserCamera::SetViewMode(0);
    UserCamera::SetMode(2);
    // Zero makes the first UpdateDemo pick a shot at once.
    cameraCountdown = 0;
}

void UpdateDemo(const InputSample& sample) {
    if (!demoRunning) return;
    Recording::AdvancePlayback(sample.step);
    if (Recording::IsPlaybackAtEnd()) PlayRandomRecording();
    cameraCountdown -= sample.step;
    if (cameraCountdown < 1) {
        // Set afresh instead of added to, so an overrun of the last shot does not shorten this
        // one.
        cameraCountdown = ShotLeast + Utility::RandomInt(ShotSpread);
        UserCamera::SetRandomShot();
    }
}

void StopDemo() {
    demoRunning = false;
    UserCamera::SetShot(0);
    Recording::SetMode(0, GameLoop::GetTime());
}

bool IsDemoRunning() { return demoRunning; }

const char* GetMovieName() { return "attract.ggm"; }

void RegisterMode() {
    attract.Forget();
    // Without this reset, StartDemo in a newly opened loop would return early and start no
    // recording.
    demoRunning = false;
    UI::RegisterModeHandler(UI::ModeAttract, &attract);
}

// Registers during static initialisation; the comma expression only gives the constant a value
// after the call.
const bool registered = (GameLoop::RegisterInitFunction(RegisterMode), true);

}  // namespace AttractMode
