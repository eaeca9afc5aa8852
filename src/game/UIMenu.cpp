/*
 * Holds a menu for each player and draws it with a title movie and a status movie. Modes fill the
 * items, set the cursor and may mark a range of items as a list; LayOutMenu turns them into screen
 * rows, folding a long list behind <more> rows, and RenderMenu draws those rows. The widest text
 * and the list's size and scroll are shared by the players and not kept per menu. AddMenuTime
 * gathers game time for each menu, and RenderMenuMovies plays it off at that player's next render.
 */
#include "game/UIMenu.h"

#include <algorithm>
#include <cstring>

#include "core/ConsoleOutput.h"
#include "core/GameLoop.h"
#include "core/OGLTexture.h"
#include "formats/Assert.h"
#include "game/UI.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Image.h"
#include "overlay/Text.h"

namespace UI {
namespace {

constexpr int TitleActor = 600;
constexpr int PlayerNameActor = 601;
constexpr int MountainNameActor = 602;
constexpr int PlayerLabelActor = 603;
constexpr int MountainLabelActor = 604;

constexpr int RowGap = 6;          // between the font's height and the next row
constexpr int TitledMenuX = 358;   // beside the title
constexpr int TitledMenuY = 75;
constexpr int ShadowOffset = 2;    // left and down
constexpr uint32_t ShadowColour = 0x60202020;
constexpr uint32_t MoreColour = 0xFF808080;
constexpr uint32_t White = 0xFFFFFFFF;
const char More[] = "<more>";

// DrawCursor's which is an index into this table, so the order matters, and PointerCount must
// match its length.
const char* const PointerImages[] = {"arrow-cursor.psd", "cross-cursor.psd", "mapcursor.psd", "dropmarker.psd"};
constexpr int PointerCount = 4;

struct Menu {
    MenuItem items[MenuItemCount];
    // One more than the highest index set since the menu was cleared; indices skipped in between
    // are empty, unselectable rows.
    int count;
    // May rest on an unselectable item when the menu has no selectable one; LayOutMenu then marks
    // no row.
    int cursor;
    int listStart;  // -1: no list
    bool titled;
    bool captioned;
    // Both movies last from OpenMenus to CloseMenus, whatever happens to the items. Either may be
    // null, and the menu then works without it.
    GG_Player* titleMovie;
    GG_Player* statusMovie;
    int renderTimer;  // ms of game time since the player's last render
};

// Before start-up every item is empty and unselectable, and no menu has a list.
Menu menus[MaxPlayers] = {{{}, 0, 0, -1, false, false, nullptr, nullptr, 0},
                          {{}, 0, 0, -1, false, false, nullptr, nullptr, 0},
                          {{}, 0, 0, -1, false, false, nullptr, nullptr, 0},
                          {{}, 0, 0, -1, false, false, nullptr, nullptr, 0}};

// Shared by every player's menu.
int widest = 0;
int listEntries = 0;
int listRows = DefaultListRows;
// Entries scrolled off the top. Neither clearing a menu nor setting a list resets it;
// ScrollToCursor adjusts it at layout, when the cursor is in the list.
int listScroll = 0;

Render::Texture* pointers[PointerCount];
Render::Texture* menuCursor = nullptr;
bool menuCursorTried = false;

Menu& MenuOf(int player) {
    KESTRUNE_ASSERT(player >= 0 && player < MaxPlayers, "players are 0..3");
    return menus[player];
}

void ClearItem(MenuItem& item) {
    item.text[0] = '\0';
    item.selectable = false;
    item.colour = White;
}

void MeasureWidest() {
    const Menu& menu = MenuOf(GetCurrentPlayer());
    // Measured anew from all items, so that the width also shrinks when a long text is replaced by
    // a short one.
    widest = 0;
    for (int i = 0; i < menu.count; ++i) {
        widest = std::max(widest, static_cast<int>(Text::Width(menu.items[i].text, Text::MenusFont)));
    }
}

// The cursor from a clamped start on to the first selectable item after it, wrapping; step is
// 1 forward and count - 1 backward. It stays on the start when no other item is selectable.
void StepCursor(Menu& menu, int start, int step) {
    // An empty menu would lead to a remainder by zero below.
    if (menu.count == 0) return;
    start = std::clamp(start, 0, menu.count - 1);
    menu.cursor = start;
    // Of five items, a backward step of 4 goes from 0 to 4, then 3, and so on. The clamped start
    // is a valid index, so the loop comes back to it and ends.
    for (int i = (start + step) % menu.count; i != start; i = (i + step) % menu.count) {
        if (menu.items[i].selectable) {
            menu.cursor = i;
            return;
        }
    }
}

int RowHeight() { return static_cast<int>(Text::Height(Text::MenusFont)) + RowGap; }

// An untitled menu is centred: five rows of 30 take 150 of the 480, so the first stands at 165.
int FirstRowY(const Menu& menu) { return menu.titled ? TitledMenuY : (480 - RowHeight() * menu.count) / 2; }

// The scroll keeps the cursor's entry k in view with an entry of margin at either end.
void ScrollToCursor(int k) {
    // The window's last row holds <more> while entries follow, so the cursor must not stand there.
    // With 10 entries in 5 rows, k = 4 scrolls to 1 and shows <more>, 2, 3, 4, <more>; the last
    // entry, k = 9, scrolls to 5 and needs no row after it.
    if (k >= listScroll + listRows - 1) {
        listScroll = k - listRows + 1 + (k != listEntries - 1 ? 1 : 0);
    } else if (listScroll > 0 && k <= listScroll) {
        listScroll = std::max(0, k - 1);
    }
}

GG_Player* MakeMoviePlayer(const char* name) {
    GG_Player* player = GameLoop::CreateMoviePlayer(name);
    if (player != nullptr) player->setPlayMode(GG_PLAYMODE_HANG);
    return player;
}

void Release(GG_Player*& player) {
    if (player != nullptr) player->release();
    player = nullptr;
}

void Free(Render::Texture*& texture) {
    delete texture;
    texture = nullptr;
}

void SetText(GG_Player* player, int actor, const char* text) {
    if (player != nullptr) player->getMovie()->setActorText(actor, text);
}

void Restart(GG_Player* player) {
    if (player != nullptr) player->setTime(0);
}

void LoadMenuCursor() {
    if (menuCursorTried) return;
    // Set before the attempt, so a missing image is reported once and not at each render, until
    // CloseMenus resets it.
    menuCursorTried = true;
    try {
        menuCursor = Render::NewTexture("cursor.psd", true, false, false, false);
    } catch (const Render::NewTextureError& error) {
        Console::Printf("%s", error.Message());  // the menus draw without their cursor
    }
}

void PlayIn2D(GG_Player* player, int ms) {
    GameLoop::Begin2D();
    GameLoop::ApplyGUIViewport();
    player->play(ms);
    GameLoop::End2D();
}

}  // namespace

void ClearMenu() { ClearMenuForPlayer(GetCurrentPlayer()); }

void ClearMenuForPlayer(int player) {
    Menu& menu = MenuOf(player);
    // All 100 items, not just the first count, so that indices skipped when the menu is next
    // filled are empty. The movies, the gathered time and the shared list values stay.
    for (MenuItem& item : menu.items) ClearItem(item);
    menu.count = 0;
    menu.cursor = 0;
    menu.listStart = -1;
    menu.titled = false;
    menu.captioned = false;
}

void SetMenuItem(int index, const char* text, bool selectable, uint32_t colour) {
    SetMenuItemForPlayer(index, text, selectable, colour, GetCurrentPlayer());
}

void SetMenuItemForPlayer(int index, const char* text, bool selectable, uint32_t colour, int player) {
    // An index outside 0..99 is ignored, so a caller with too many entries loses the surplus
    // without an error.
    if (index < 0 || index >= MenuItemCount) return;
    Menu& menu = MenuOf(player);
    MenuItem& item = menu.items[index];
    // A null text becomes an empty row. strncpy leaves a text that fills the space unterminated,
    // hence the next line.
    strncpy(item.text, text != nullptr ? text : "", MenuTextSize - 1);
    item.text[MenuTextSize - 1] = '\0';
    item.selectable = selectable;
    item.colour = colour;
    menu.count = std::max(menu.count, index + 1);
    MeasureWidest();
}

void SetMenuTitle(const char* title) {
    Menu& menu = MenuOf(GetCurrentPlayer());
    // Besides showing the title movie, this moves the rows from the centre to the fixed place
    // beside the title.
    menu.titled = true;
    SetText(menu.titleMovie, TitleActor, title);
    Restart(menu.titleMovie);
}

void SetMenuCursor(int index) { SetMenuCursorForPlayer(index, GetCurrentPlayer()); }

void SetMenuCursorForPlayer(int index, int player) {
    Menu& menu = MenuOf(player);
    // Clamped to the items set so far, so the items have to be set before the cursor; in an empty
    // menu it stays 0.
    menu.cursor = menu.count > 0 ? std::clamp(index, 0, menu.count - 1) : 0;
    // An unselectable target passes the cursor on to the next selectable item, wrapping past the
    // end.
    if (menu.count > 0 && !menu.items[menu.cursor].selectable) StepCursor(menu, menu.cursor, 1);
}

void SetMenuList(int firstItem, int entryCount, int visibleRows) {
    KESTRUNE_ASSERT(firstItem >= 0 && entryCount >= 0 && firstItem + entryCount <= MenuItemCount,
                    "a menu list lies within the menu's 100 items");
    KESTRUNE_ASSERT(visibleRows >= 3, "a scrolling list shows at least three rows: entries between its two <more> rows");
    // Marking a list does not make it scroll: LayOutMenu folds it only when entryCount is greater
    // than visibleRows.
    MenuOf(GetCurrentPlayer()).listStart = firstItem;
    listEntries = entryCount;
    listRows = visibleRows;
}

float GetMenuItemY(int item) { return GetMenuItemYForPlayer(item, GetCurrentPlayer()); }

float GetMenuItemYForPlayer(int item, int player) {
    const Menu& menu = MenuOf(player);
    // In an untitled menu each added item moves the first row up, so the result holds only until
    // the item count changes.
    return static_cast<float>(FirstRowY(menu) + item * RowHeight());
}

void MoveCursorToNext(int player) {
    Menu& menu = MenuOf(player);
    StepCursor(menu, menu.cursor, 1);
}

void MoveCursorToPrevious(int player) {
    Menu& menu = MenuOf(player);
    // Going count - 1 forward is one step back without a negative remainder. An empty menu gives
    // -1, which StepCursor never uses.
    StepCursor(menu, menu.cursor, menu.count - 1);
}

int GetMenuCursorForPlayer(int player) { return MenuOf(player).cursor; }
int GetMenuItemCountForPlayer(int player) { return MenuOf(player).count; }

const MenuItem& GetMenuItemForPlayer(int index, int player) {
    KESTRUNE_ASSERT(index >= 0 && index < MenuItemCount, "menu items are 0..99");
    return MenuOf(player).items[index];
}

void SetPlayerCaption(const char* name) {
    static const char* const labels[MaxPlayers] = {"Player 1:", "Player 2:", "Player 3:", "Player 4:"};
    int player = GetCurrentPlayer();
    Menu& menu = MenuOf(player);
    menu.captioned = true;
    SetText(menu.statusMovie, PlayerNameActor, name);
    Restart(menu.statusMovie);
    const char* firstLabel = GetPlayerCount() == 1 ? GetText("player_caption", "Player:") : labels[0];
    // Player 0's label is set whoever is current, so that "Player:" turns into "Player 1:" once
    // there are more players.
    SetText(menus[0].statusMovie, PlayerLabelActor, firstLabel);
    if (player > 0) SetText(menu.statusMovie, PlayerLabelActor, labels[player]);
}

void SetMountainCaption(const char* mountain) {
    // Players share the mountain, so all four menus get its name, whoever is current.
    for (Menu& menu : menus) {
        menu.captioned = true;
        SetText(menu.statusMovie, MountainNameActor, mountain);
        Restart(menu.statusMovie);
        SetText(menu.statusMovie, MountainLabelActor, GetText("mountain_caption", "Mountain:"));
    }
}

void DrawCursor(int which, float x, float y) {
    // An unknown number falls back to the first image. The texture is null until LoadPointerImages
    // has run, and nothing is drawn then.
    Render::Texture* texture = pointers[which >= 0 && which < PointerCount ? which : 0];
    if (texture == nullptr) return;
    int width = texture->GetWidth(), height = texture->GetHeight();
    // The image is centred on the point: 32 by 32 pixels at (100, 100) start at (84, 84).
    Image::Draw(static_cast<int>(x - 0.5f * width), static_cast<int>(y - 0.5f * height), width, height, texture, 0, 0,
                White, 1.0f);
}

GG_Player* GetTitleMovie(int player) { return MenuOf(player).titleMovie; }
GG_Player* GetStatusMovie(int player) { return MenuOf(player).statusMovie; }

// Fills rows from the top and returns how many there are. Their texts point into the menu's items,
// so the rows must be used before the items change.
int LayOutMenu(int player, MenuRow rows[MenuItemCount]) {
    const Menu& menu = MenuOf(player);
    if (menu.count == 0) return 0;
    const int x = menu.titled ? TitledMenuX : (640 - widest) / 2;
    const int top = FirstRowY(menu), step = RowHeight();
    const int first = menu.listStart, end = first + listEntries;
    // A listStart of -1 makes this false, and first and end are not used then.
    const bool scrolling = first >= 0 && listEntries > listRows;
    // With the cursor on an item outside the list, the scroll stays as it was.
    if (scrolling && menu.cursor >= first && menu.cursor < end) ScrollToCursor(menu.cursor - first);

    int count = 0;
    auto add = [&](const char* text, uint32_t colour, bool shadow, bool cursor) {
        rows[count] = MenuRow{text, x, top + count * step, colour, shadow, cursor};
        ++count;
    };
    for (int i = 0; i < menu.count && count < MenuItemCount;) {
        if (scrolling && i == first && listScroll > 0) {
            add(More, MoreColour, false, false);
            // The extra 1 is the entry whose place the <more> row takes. For a list from item 2
            // with a scroll of 3, items 2 to 5 are folded and item 6 comes next.
            i = first + listScroll + 1;
        } else if (scrolling && i == first + listScroll + listRows - 1 && i + 1 < end) {
            add(More, MoreColour, false, false);
            // Goes on with the items after the list, which are always shown in full.
            i = end;
        } else {
            const MenuItem& item = menu.items[i];
            add(item.text, item.colour, true, i == menu.cursor && item.selectable);
            ++i;
        }
    }
    return count;
}

void OpenMenus() {
    try {
        for (Menu& menu : menus) {
            menu.titleMovie = MakeMoviePlayer("hud-menu.ggm");
            menu.statusMovie = MakeMoviePlayer("player_status.ggm");
        }
    } catch (...) {
        CloseMenus();  // the game loop does not close a module whose open failed
        throw;
    }
    // The pointer images come later, from LoadPointerImages when a mountain is loaded.
    for (Render::Texture*& pointer : pointers) pointer = nullptr;
}

void CloseMenus() {
    // Everything released is set to null, so this may follow a half-finished OpenMenus or an
    // earlier call.
    for (Menu& menu : menus) {
        Release(menu.titleMovie);
        Release(menu.statusMovie);
    }
    Free(menuCursor);
    menuCursorTried = false;
    for (Render::Texture*& pointer : pointers) Free(pointer);
}

void LoadPointerImages() {
    for (int i = 0; i < PointerCount; ++i) {
        // Fills only the gaps, so it can run at every mountain load. If an image throws, those
        // loaded before it stay, and the next call goes on from there.
        if (pointers[i] == nullptr) pointers[i] = Render::NewTexture(PointerImages[i], true, true, false, false);
    }
}

void AddMenuTime(int ms) {
    for (Menu& menu : menus) menu.renderTimer += ms;
}

void RenderMenuMovies(int player) {
    Menu& menu = MenuOf(player);
    // Both movies advance by the same time, gathered since this player's last render.
    if (menu.titled && menu.titleMovie != nullptr) PlayIn2D(menu.titleMovie, menu.renderTimer);
    if (menu.captioned && menu.statusMovie != nullptr) PlayIn2D(menu.statusMovie, menu.renderTimer);
    // Reset even when no movie was played, so that a movie shown later does not jump ahead by the
    // time it was hidden.
    menu.renderTimer = 0;
}

void RenderMenu(int player) {
    if (MenuOf(player).count == 0) return;
    LoadMenuCursor();
    MenuRow rows[MenuItemCount];
    int count = LayOutMenu(player, rows);
    for (int i = 0; i < count; ++i) {
        const MenuRow& row = rows[i];
        if (row.cursor && menuCursor != nullptr) {
            int width = menuCursor->GetWidth(), height = menuCursor->GetHeight();
            // The cursor's middle lies half a font size above row.y. With a font size of 24, a
            // cursor 16 high and row.y at 200, the top is 200 - 12 - 8 = 180.
            int top = row.y - static_cast<int>(Text::FontSize(Text::MenusFont) / 2) - height / 2;
            Image::Draw(row.x - ShadowOffset - width, top, width, height, menuCursor, 0, 0, White, 1.0f);
        }
        // Drawn before the text, which then covers it. The <more> rows have no shadow.
        if (row.shadow) {
            Text::Draw(row.x - ShadowOffset, row.y + ShadowOffset, Text::MenusFont, Text::AlignLeft, row.text, ShadowColour);
        }
        Text::Draw(row.x, row.y, Text::MenusFont, Text::AlignLeft, row.text, row.colour);
    }
}

}  // namespace UI
