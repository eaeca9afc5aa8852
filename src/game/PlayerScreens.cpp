/*
 * Lets the current player start a new profile or load a saved one. The query leads to the name
 * entry or the list; both end in Game::SelectPlayer followed by the main menu, and going back from
 * either returns to the query. The handlers are static objects registered by mode: Open builds the
 * menu, Update takes typed keys where there is a name to type, and MenuAction picks the next mode.
 * The name entry needs Update to have seen Return before MenuAction accepts the name.
 */
#include "game/PlayerScreens.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Music.h"
#include "core/ProgramState.h"
#include "game/ChoiceMenus.h"
#include "game/FrontEndMenus.h"
#include "game/Game.h"
#include "game/Player.h"
#include "game/Players.h"
#include "game/UI.h"
#include "game/UIMenu.h"

namespace PlayerScreens {
namespace {

constexpr uint32_t UnavailableColour = 0xFF808080;
constexpr int TypedPerTick = 80;
constexpr unsigned char Backspace = 8;
constexpr unsigned char Return = 13;

class PlayerQuery : public UI::ModeHandler {
public:
    void Open(int) override {
        Game::SuspendBoarder(false);
        bool saved = Player::HasSavedPlayers();
        UI::ClearMenu();
        UI::SetMenuTitle("");
        FrontEnd::SetCaptions();
        FrontEnd::SetTextItem(0, "new_player", "New Player");
        UI::SetMenuItem(1, UI::GetText("load_player", "Load Player"), saved, saved ? FrontEnd::White : UnavailableColour);
        // Starts on loading when there is something to load, otherwise on the new player, as the
        // load item is then disabled and grey.
        UI::SetMenuCursor(saved ? 1 : 0);
        Music::RampToLow();
    }
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int item, int action, int time) override {
        if (action == UI::ActionBack) {
            // Without a profile there is nothing to return to the main menu with, so going back
            // quits the game.
            if (Game::GetPlayer() != nullptr) {
                UI::SetMode(UI::ModeMainMenu, time);
            } else {
                RequestQuit();
            }
        } else if (item == 0) {
            UI::SetMode(UI::ModePlayerName, time);
        } else if (item == 1) {
            UI::SetMode(UI::ModePlayerSelect, time);
        }
    }
};

class PlayerSelect : public UI::ModeHandler {
public:
    void Open(int) override {
        if (names.empty()) names = Player::SavedPlayerNames();
        if (names.size() > ChoiceMenus::MaxListNames) names.resize(ChoiceMenus::MaxListNames);
        UI::ClearMenu();
        FrontEnd::SetTitle("choose_player_menu", "CHOOSE PLAYER");
        FrontEnd::SetCaptions();
        Player* player = Game::GetPlayer();
        ChoiceMenus::SetNameList(names, player != nullptr ? player->GetName() : nullptr, false);
        Music::RampToLow();
    }
    // Empties the list so that the next Open reads the directory again and shows players saved
    // since.
    void Close() override { names.clear(); }
    void Update(const InputSample&) override {}
    void MenuAction(int item, int action, int time) override {
        // The names begin at menu item 2, so item 2 is names[0]; items 0 and 1 give a negative
        // index and lead back to the query.
        int index = item - 2;
        if (action == UI::ActionBack || index < 0 || index >= static_cast<int>(names.size())) {
            UI::SetMode(UI::ModePlayerQuery, time);
            return;
        }
        Game::SelectPlayer(names[index].c_str());
        UI::SetMode(UI::ModeMainMenu, time);
    }

private:
    std::vector<std::string> names;
};

class PlayerName : public UI::ModeHandler {
public:
    void Open(int) override {
        Entry& entry = entries[GetCurrentPlayer()];
        entry.text[0] = Cursor;
        entry.text[1] = 0;
        UI::ClearMenu();
        UI::SetMenuTitle("");
        FrontEnd::SetCaptions();
        UI::SetMenuItem(0, UI::GetText("enter_player_name", "  Enter Player Name  "), false, FrontEnd::White);
        UI::SetMenuItem(1, entry.text, true, FrontEnd::White);
        UI::SetMenuCursor(1);
        // Takes away up to 80 keys typed before the screen opened, so that they do not land in the
        // new name.
        char discarded[TypedPerTick + 1];
        Input::GetTypedKeys(discarded, sizeof discarded);
        entry.returnTyped = false;
    }
    void Close() override {}
    void Update(const InputSample&) override {
        Entry& entry = entries[GetCurrentPlayer()];
        char typed[TypedPerTick + 1];
        int count = Input::GetTypedKeys(typed, sizeof typed);
        if (count == 0) return;  // the item is measured anew when set: only when the text may change
        for (int i = 0; i < count; ++i) {
            // Return does not end the batch: keys after it are still applied, and the flag waits
            // for MenuAction.
            if (ApplyTypedKey(entry.text, static_cast<unsigned char>(typed[i]))) entry.returnTyped = true;
        }
        UI::SetMenuItem(1, entry.text, true, FrontEnd::White);
    }
    void MenuAction(int, int action, int time) override {
        Entry& entry = entries[GetCurrentPlayer()];
        if (action == UI::ActionBack) {
            UI::SetMode(UI::ModePlayerQuery, time);
            return;
        }
        // Only an action that follows a typed Return takes the name. The flag is used up even when
        // the name is empty, so the next try needs a new Return.
        if (!entry.returnTyped) return;
        entry.returnTyped = false;
        size_t length = strlen(entry.text) - 1;  // without the cursor
        if (length == 0) return;
        std::string name(entry.text, length);
        Game::SelectPlayer(name.c_str());
        UI::SetMode(UI::ModeMainMenu, time);
    }

private:
    struct Entry {
        char text[NameTextSize] = {Cursor};
        bool returnTyped = false;
    };
    Entry entries[UI::MaxPlayers];
};

PlayerQuery playerQuery;
PlayerName playerName;
PlayerSelect playerSelect;

// Initialised at start-up for its side effect: it hands RegisterScreens to the game loop, and the
// comma expression gives the constant its value.
const bool registered = (GameLoop::RegisterInitFunction(RegisterScreens), true);

}  // namespace

bool ApplyTypedKey(char* text, unsigned char key) {
    if (key == Return) return true;
    size_t length = strlen(text);  // with the cursor at its end
    if (key == Backspace) {
        // At length 1 only the cursor is left and nothing is removed. In "Jo_" index 1 becomes the
        // cursor and index 2 the terminator, giving "J_".
        if (length > 1) {
            text[length - 2] = Cursor;
            text[length - 1] = 0;
        }
        return false;
    }
    bool letter = isalpha(key) && key < 128;
    bool later = (key == ' ' || key == '-' || isdigit(key)) && length > 1;
    // The length counts the cursor: at 48 the key goes to index 47, the cursor to 48 and the
    // terminator to 49, the last place of the 50. At 49 the key is dropped.
    if ((letter || later) && length <= MaxNameLength) {
        text[length - 1] = static_cast<char>(key);
        text[length] = Cursor;
        text[length + 1] = 0;
    }
    return false;
}

void RegisterScreens() {
    UI::RegisterModeHandler(UI::ModePlayerQuery, &playerQuery);
    UI::RegisterModeHandler(UI::ModePlayerName, &playerName);
    UI::RegisterModeHandler(UI::ModePlayerSelect, &playerSelect);
}

}  // namespace PlayerScreens
