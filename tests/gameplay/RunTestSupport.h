#pragma once
// What the run-flow tests share: the texts of a movie's actors and a menu as its player sees it.

#include <string>

#include "game/UIMenu.h"
#include "gamegui/GG_Actor.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GameGUI.h"

namespace RunTest {

// The text of actor id in the movie; "(no movie)" or "(no actor)" when there is none.
inline std::string ActorText(GG_Movie* movie, int id) {
    if (movie == nullptr) return "(no movie)";
    const GG_Actor* actor = static_cast<GG_Movie_impl*>(movie)->findById(id);
    if (actor == nullptr) return "(no actor)";
    return actor->getText() != nullptr ? actor->getText() : "";
}

// Player 0's menu item texts, with "*" after a selectable one.
inline std::string MenuOf(int player = 0) {
    std::string menu;
    for (int i = 0; i < UI::GetMenuItemCountForPlayer(player); ++i) {
        const UI::MenuItem& item = UI::GetMenuItemForPlayer(i, player);
        menu += std::string(i == 0 ? "" : "|") + item.text + (item.selectable ? "*" : "");
    }
    return menu;
}

}  // namespace RunTest
