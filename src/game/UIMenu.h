#pragma once
// Each player's menu: up to 100 items (a text, whether the cursor may rest on it, its colour), a
// cursor, optionally a title shown by the player's "hud-menu.ggm" movie and one scrolling list;
// the player and mountain captions of the "player_status.ggm" movies; and the pointer images
// screens draw. Building works for the current player, or a player given (the ForPlayer forms).
// Menus are laid out in the 640 x 480 overlay space and queued as text and image chunks.

#include <cstdint>

class GG_Player;

namespace UI {

constexpr int MenuItemCount = 100;
constexpr int MenuTextSize = 60;  // a text of 59 characters and its terminator
constexpr int DefaultListRows = 10;

struct MenuItem {
    char text[MenuTextSize];
    bool selectable;
    uint32_t colour;  // 0xAARRGGBB
};

// All 100 items cleared (empty, not selectable, opaque white), count and cursor 0, no list, no
// title and no caption.
void ClearMenu();
void ClearMenuForPlayer(int player);
// Item index (above 99 ignored) gets the text (cut to 59 characters), the flag and the colour;
// the count grows to index + 1. The widest text is measured anew over the current player's items.
void SetMenuItem(int index, const char* text, bool selectable, uint32_t colour);
void SetMenuItemForPlayer(int index, const char* text, bool selectable, uint32_t colour, int player);
// Shows the title in the player's "hud-menu.ggm" (actor 600, from its start) and puts the menu at
// the title's side.
void SetMenuTitle(const char* title);
// The cursor on index, clamped to the items, or on the next selectable item after it (wrapping);
// with none selectable it stays on the clamped index.
void SetMenuCursor(int index);
void SetMenuCursorForPlayer(int index, int player);
// Items first .. first + entries - 1 of the current player's menu scroll in rows rows.
void SetMenuList(int firstItem, int entryCount, int visibleRows);
// The y at which the menu's item is drawn, scrolling aside.
float GetMenuItemY(int item);
float GetMenuItemYForPlayer(int item, int player);

// The cursor steps to the next or previous selectable item, wrapping; it stays (clamped) when
// there is none, and an empty menu does nothing.
void MoveCursorToNext(int player);
void MoveCursorToPrevious(int player);
int GetMenuCursorForPlayer(int player);
int GetMenuItemCountForPlayer(int player);
const MenuItem& GetMenuItemForPlayer(int index, int player);

// The current player's name in their status movie (actor 601) with the player labels (603):
// "Player:" (localised) alone, "Player 1:" to "Player 4:" with several players.
void SetPlayerCaption(const char* name);
// The mountain's name (602) and label (604) in every player's status movie.
void SetMountainCaption(const char* mountain);

// The movie players of the player's title ("hud-menu.ggm") and status ("player_status.ggm");
// null while the UI is closed.
GG_Player* GetTitleMovie(int player);
GG_Player* GetStatusMovie(int player);

// Queues pointer image which (0 arrow, 1 cross, 2 map cursor, 3 drop marker; others 0) centred on
// (x, y), at its own size; nothing before the images are loaded.
void DrawCursor(int which, float x, float y);

// One drawn row of a laid-out menu.
struct MenuRow {
    const char* text;
    int x, y;         // the text's left end and baseline
    uint32_t colour;  // of the text
    bool shadow;      // drawn over a shadow ("<more>" rows have none)
    bool cursor;      // the cursor image stands left of it
};
// Lays out the player's menu as its viewport draws it, scrolling the list to keep the cursor in
// view with an entry of margin; gives the number of rows.
int LayOutMenu(int player, MenuRow rows[MenuItemCount]);

// What the UI module calls: the movies made and released, the pointer images loaded and freed,
// game time passed since each player's last render, and the menu drawn for a viewport.
void OpenMenus();
void CloseMenus();
void LoadPointerImages();
void AddMenuTime(int ms);
void RenderMenuMovies(int player);
void RenderMenu(int player);

}  // namespace UI
