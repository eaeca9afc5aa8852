/*
 * Runs the main menu and the short screens reached from it. The handlers are static objects that
 * set themselves up in Open and answer input in MenuAction, mostly by asking UI for another mode.
 * The item numbers filled in Open are the ones MenuAction tests, so the two must change together.
 * Idle times and the record of who has been asked for a profile live in the handlers and outlast a
 * mode change. A static initialiser hooks RegisterMenus into start-up, where leftover state is
 * reset before the handlers are tied to their modes, those of ChoiceMenus included.
 */
#include "game/FrontEndMenus.h"

#include <cstdio>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Music.h"
#include "core/ProgramState.h"
#include "game/AttractMode.h"
#include "game/ChoiceMenus.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/Recording.h"
#include "game/UI.h"
#include "game/UIMenu.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"

namespace FrontEnd {
namespace {

// These ids go to setActorText, so they have to match the movies: the two Outro ones are used on
// outro.ggm, CreditsRights on credits.ggm.
constexpr int OutroClosingLine = 1104;
constexpr int OutroAddress = 1105;
constexpr int CreditsRights = 1006;
constexpr float CreditsFastSpeed = 6.0f;

const char OutroFallback1[] = "Thanks for riding. See you on the mountain!";
const char OutroFallback2[] = "https://kestrune.example.org";
const char RightsFallback[] = "Kestrune (c) its authors. All rights reserved.";

// Each value is both the menu row filled in Open and the case taken in MenuAction; rows 4 and 6
// have no item.
enum MainMenuItem {
    ItemChangePlayer = 0,
    ItemChangeMountain = 1,
    ItemRun = 2,
    ItemCarveNow = 3,
    ItemMultiPlayer = 5,
    ItemVcr = 7,
    ItemHeliDrop = 8,
    ItemOptions = 9,
    ItemCredits = 10,
    ItemQuit = 11,
};

class MainMenu : public UI::ModeHandler {
public:
    void Open(int) override {
        AttractMode::StartDemo();
        Game::SuspendBoarder(false);
        GameLoop::SetTimeScale(1.0f);
        SetTextItem(ItemChangePlayer, "change_player", "Change Player");
        SetTextItem(ItemChangeMountain, "change_mountain", "Change Mountain");
        char run[UI::MenuTextSize];
        int current = Game::GetCurrentRun();
        // Runs count from 0 but are shown from 1, so with the fallback text run 0 reads "Run 1: "
        // and its name, and the heli-drop, -1, reads "Run 0: heli-drop". snprintf cuts a text too
        // long for the buffer.
        snprintf(run, sizeof run, "%s %d: %s", UI::GetText("run", "Run"), current + 1, Game::GetRunName(current));
        UI::SetMenuItem(ItemRun, run, true, White);
        SetTextItem(ItemCarveNow, "carve_now", "Carve now!");
        if (Config::GetBool("MultiplayerEnabled")) SetTextItem(ItemMultiPlayer, "multi_player", "Multi Player");
        SetTextItem(ItemVcr, "vcr", "VCR");
        SetTextItem(ItemHeliDrop, "heli_drop", "Heli-Drop");
        SetTextItem(ItemOptions, "options", "Options");
        SetTextItem(ItemCredits, "credits", "Credits");
        SetTextItem(ItemQuit, "quit", "Quit");
        UI::SetMenuCursor(ItemCarveNow);
        idle[GetCurrentPlayer()] = 0;
        SetTitle("main_menu", "MAIN MENU");
        SetCaptions();
        Music::RampToLow();
    }
    void Close() override {}
    void Update(const InputSample& sample) override {
        int& time = idle[GetCurrentPlayer()];
        time += sample.step;
        // The time counts from Open or the player's last menu action. With steps of 20 ms, the
        // 3000th tick reaches 60000 and starts attract mode.
        if (time >= IdleToAttract) UI::SetMode(UI::ModeAttract, sample.time);
    }
    void MenuAction(int item, int action, int time) override {
        idle[GetCurrentPlayer()] = 0;
        if (action == UI::ActionBack) {
            UI::SetMode(UI::ModeQuitQuery, time);
            return;
        }
        switch (item) {
        case ItemChangePlayer:
            // The profile is saved while it is still the current one, before the query can replace
            // it.
            if (Game::GetPlayer() != nullptr) Game::GetPlayer()->Save();
            UI::SetMode(UI::ModePlayerQuery, time);
            break;
        case ItemChangeMountain: UI::SetMode(UI::ModeSelectMountain, time); break;
        case ItemRun: UI::SetMode(UI::ModeSelectRun, time); break;
        case ItemCarveNow: UI::SetMode(UI::ModeRunFlyover, time); break;
        case ItemMultiPlayer: UI::SetMode(UI::ModeMultiPlayerQuery, time); break;
        case ItemVcr:
            // Slot 1 is chosen only when it holds data; otherwise playback gets the slot already
            // selected.
            if (Recording::HasData(1)) Recording::SelectSlot(1);
            UI::SetMode(UI::ModePlayback, time);
            break;
        case ItemHeliDrop: UI::SetMode(UI::ModeHeliDrop, time); break;
        case ItemOptions: UI::SetMode(UI::ModeOptions, time); break;
        case ItemCredits: UI::SetMode(UI::ModeCredits, time); break;
        case ItemQuit: UI::SetMode(UI::ModeQuitQuery, time); break;
        default: break;
        }
    }

private:
    int idle[UI::MaxPlayers] = {};
};

class MultiPlayerQuery : public UI::ModeHandler {
public:
    void Open(int) override {
        SetTitle("multi_player_menu", "MULTI PLAYER");
        SetTextItem(2, "one_player", "One Player");
        SetTextItem(3, "two_players", "Two Players");
        SetTextItem(4, "three_players", "Three Players");
        SetTextItem(5, "four_players", "Four Players");
        UI::SetMenuCursor(GetPlayerCount() + 1);
    }
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int item, int action, int time) override {
        bool choose = action == UI::ActionSelect || action == UI::ActionRight;
        // Items 2 to 5 stand for 1 to 4 players, hence item - 1 here and the count + 1 for the
        // cursor in Open. Other input changes no count and just returns to the main menu.
        if (choose && item >= 2 && item <= 5) AskNewPlayers(item - 1, time);
        UI::SetMode(UI::ModeMainMenu, time);
    }

    // A fresh game: only player 0 has been asked.
    void Reset() {
        for (int player = 0; player < UI::MaxPlayers; ++player) asked[player] = player == 0;
    }

private:
    // Each slot new to the game is asked for a profile, once.
    void AskNewPlayers(int count, int time) {
        SetPlayerCount(count);
        int chooser = GetCurrentPlayer();
        for (int player = 0; player < count; ++player) {
            if (asked[player]) continue;
            // The slot is made current before SetMode so that the query opens for it. Going from
            // one player to three asks players 1 and 2; dropping to one and going up to three
            // again asks nobody.
            SetCurrentPlayer(player);
            UI::SetMode(UI::ModePlayerQuery, time);
            asked[player] = true;
        }
        // The chooser is put back so that the mode change after this call applies to them, not to
        // the last slot asked.
        SetCurrentPlayer(chooser);
    }

    bool asked[UI::MaxPlayers] = {true, false, false, false};
};

// Plays the closing movie, when it loads, before the main loop ends.
void PlayOutro() {
    GameGUI* gui = GameLoop::GetGUI();
    GG_Movie* movie = nullptr;
    // Without a GUI or the movie the outro is skipped, and QuitQuery still goes on to RequestQuit.
    if (gui == nullptr || gui->loadMovie("outro.ggm", &movie) != GG_OK) return;
    movie->setActorText(OutroClosingLine, UI::GetText("outro1", OutroFallback1));
    movie->setActorText(OutroAddress, UI::GetText("outro2", OutroFallback2));
    GameLoop::RunMovie(movie);
    movie->release();
}

class QuitQuery : public UI::ModeHandler {
public:
    void Open(int) override {
        SetTitle("quit_menu", "QUIT?");
        SetTextItem(2, "quit_yes", "Yes");
        SetTextItem(3, "quit_no", "No");
        UI::SetMenuCursor(2);
    }
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int item, int action, int time) override {
        // Back counts as yes here, so Back twice from the main menu quits; an item other than 2 or
        // 3 leaves the question open.
        if (action == UI::ActionBack || item == 2) {
            Music::RampToSilence();
            PlayOutro();
            RequestQuit();
        } else if (item == 3) {
            UI::SetMode(UI::ModeMainMenu, time);
        }
    }
};

// Update adds up movie time at the wanted speed; Render plays that much and sets it back to 0.
// Several ticks between two frames are therefore played together, and none is played twice.
class Credits : public UI::ModeHandler {
public:
    void Open(int) override {
        speed = 0.0f;
        if (player == nullptr) player = GameLoop::CreateMoviePlayer("credits.ggm");
        if (player != nullptr) {
            player->setPlayMode(GG_PLAYMODE_LOOP);
            player->getMovie()->setActorText(CreditsRights, UI::GetText("credits_rights_reserved", RightsFallback));
        }
        timeToPlay = 0;
    }
    void Close() override {
        if (player != nullptr) player->release();
        player = nullptr;
    }
    void Update(const InputSample& sample) override {
        speed = 1.0f;
        if (sample.state.button[ButtonDown]) speed = CreditsFastSpeed;
        // Tested after Down, so Up wins when both are held. A 10 ms step adds 10 normally, 60 with
        // Down and -60 with Up, which runs the movie backwards.
        if (sample.state.button[ButtonUp]) speed = -CreditsFastSpeed;
        timeToPlay += static_cast<int>(static_cast<float>(sample.step) * speed);
    }
    void Render(View&) override {
        if (player != nullptr) {
            GameLoop::Begin2D();
            player->play(timeToPlay);
            GameLoop::End2D();
        }
        timeToPlay = 0;
    }
    void MenuAction(int, int, int time) override { UI::SetMode(UI::ModeMainMenu, time); }
    // A player of an earlier game loop's GUI is not this one's.
    void Forget() { player = nullptr; }

private:
    GG_Player* player = nullptr;
    float speed = 0.0f;
    int timeToPlay = 0;
};

MainMenu mainMenu;
MultiPlayerQuery multiPlayerQuery;
QuitQuery quitQuery;
Credits credits;

// The initialiser does the work: the comma expression hands RegisterMenus to the game loop during
// static initialisation, then yields true.
const bool registered = (GameLoop::RegisterInitFunction(RegisterMenus), true);

}  // namespace

void SetTextItem(int index, const char* id, const char* fallback) {
    UI::SetMenuItem(index, UI::GetText(id, fallback), true, White);
}

void SetTitle(const char* id, const char* fallback) { UI::SetMenuTitle(UI::GetText(id, fallback)); }

const char* PlayerName() { return Game::GetPlayer() != nullptr ? Game::GetPlayer()->GetName() : "---"; }

const char* MountainName() { return Game::GetMountainName() != nullptr ? Game::GetMountainName() : ""; }

void SetCaptions() {
    UI::SetPlayerCaption(PlayerName());
    UI::SetMountainCaption(MountainName());
}

void RegisterMenus() {
    // The handlers are static and outlive a game loop, so the slots asked and the credits player
    // left from an earlier one are dropped before registering again.
    multiPlayerQuery.Reset();
    credits.Forget();
    UI::RegisterModeHandler(UI::ModeMainMenu, &mainMenu);
    UI::RegisterModeHandler(UI::ModeMultiPlayerQuery, &multiPlayerQuery);
    UI::RegisterModeHandler(UI::ModeQuitQuery, &quitQuery);
    UI::RegisterModeHandler(UI::ModeCredits, &credits);
    ChoiceMenus::RegisterMenus();
}

}  // namespace FrontEnd
