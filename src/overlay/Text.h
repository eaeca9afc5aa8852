#pragma once
// Text of the overlay: lines and wrapped boxes queued as text chunks during a viewport and drawn
// in its overlay pass through the GUI, in one of the game's three fonts; measuring text in the
// 640 x 480 overlay space; numbers and times formatted for the heads-up display and score sheets.
// Positions are in the 640 x 480 space with y down, mapped onto the viewport as images are.

#include <cstddef>
#include <cstdint>

struct OverlayChunk;

namespace Text {

// Font indices, with their files and sizes in 640 x 480 units.
enum Font { MenusFont = 0, FixedFont = 1, ScoreFont = 2 };
constexpr int FontCount = 3;

enum Alignment { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

// Room for anything FormatNumber or FormatTime writes, with the terminator.
constexpr int NumberTextSize = 40;

// Loads "menus.ggf" (18), "fixedsys.ggf" (14) and "score.ggf" (44) through the GUI and registers
// RenderChunk as the overlay's renderer of text chunks. Throws "Can't load font '<name>'".
void Open();
// Releases the fonts.
void Close();

// Loads the font file into entry font (0..2) with the input thread paused; throws
// "Can't load font '<name>'" when the GUI cannot read it, followed by ": bitmap '<path>' did not
// load." when its bitmap was what failed.
void LoadFont(int font, const char* fileName);

// Queues one line with its baseline at y; a full queue drops it.
void Draw(int x, int y, int font, int alignment, const char* text, uint32_t colour);
// Queues text wrapped within width units from x, its first baseline at y.
void DrawBox(int x, int y, int font, int alignment, int width, const char* text, uint32_t colour);

// Width of the text in 640 x 480 units in the current viewport; 0 when the font is not loaded.
float Width(const char* text, int font);
// The font's size, which menus use as the line height (both the same).
float Height(int font);
float FontSize(int font);

// The value rounded at decimals (0..9) places; the integer part and sign padded with blanks to
// width - 1 (at most 10) characters when they are shorter. Cut to size bytes.
void FormatNumber(char* buffer, size_t size, float value, int width, int decimals);
// Minutes, seconds and hundredths: "1:23.45", or "9.87" under a minute. Cut to size bytes.
void FormatTime(char* buffer, size_t size, int milliseconds);

// Draws one text chunk through the GUI.
void RenderChunk(const OverlayChunk* chunk);

}  // namespace Text
