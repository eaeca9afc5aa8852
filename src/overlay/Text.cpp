/*
 * Queues strings as text chunks during a viewport and draws them through the GUI when the overlay
 * pass reaches them. Draw and DrawBox copy the string into the overlay queue; RenderChunk later
 * sets up the GUI for the chunk's font, maps 640 x 480 positions to GUI units and draws. The font
 * table is shared by measuring and drawing, and both go through ApplyFont. Open needs the GUI to
 * exist and must follow Overlay::Open, which empties the renderer table. Close belongs before the
 * GUI's release.
 */
#include "overlay/Text.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Error.h"
#include "core/InputThread.h"
#include "core/ScreenCapture.h"
#include "formats/Assert.h"
#include "gamegui/GG_File.h"
#include "gamegui/GameGUI.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Overlay.h"

namespace Text {
namespace {

// The text chunk: 32 bytes of header, then the text with its terminator.
struct TextChunk {
    OverlayChunk header;
    int32_t x, y;
    int32_t boxWidth;  // 0: a single line
    int32_t font;
    int32_t alignment;
    uint32_t colour;
};
static_assert(sizeof(TextChunk) == 32, "a text chunk's header is 32 bytes");

// A text box reaches this far below its first baseline, so only its width limits the text.
constexpr int BoxDepth = 1000;

// The table owns one count on each loaded font, taken in LoadFont and given back in Close or when
// another font replaces it.
struct FontEntry {
    const char* file;
    float size;  // 640 x 480 units
    GG_Font* font;
};

// Cleared before start-up: no font until Open.
FontEntry fonts[FontCount] = {
    {"menus.ggf", 18.0f, nullptr},
    {"fixedsys.ggf", 14.0f, nullptr},
    {"score.ggf", 44.0f, nullptr},
};

// Both tables are indexed by a power clamped to 0..9, since 10^9 is the largest power of ten an
// int holds.
const float Pow10[10] = {1.0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
const int IntPow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Truncates toward zero, within the int range (NaN gives 0).
int TruncateToInt(float value) {
    if (!(value == value)) return 0;
    // Casting a float outside the int range is undefined in C++, so both ends are caught before
    // the cast.
    if (value >= 2147483520.0f) return INT_MAX;  // the largest float below 2^31
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

int DigitCount(int value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

const FontEntry& EntryOf(int font) {
    KESTRUNE_ASSERT(font >= 0 && font < FontCount, "text fonts are 0 (menus), 1 (fixed) and 2 (score)");
    return fonts[font];
}

// The GUI set up for the font: true when the font is loaded.
bool ApplyFont(int font) {
    const FontEntry& entry = EntryOf(font);
    GameGUI* gui = GameLoop::GetGUI();
    if (gui == nullptr || entry.font == nullptr) return false;
    // The GUI keeps one set of text settings for all its users, so every setting is made again for
    // each chunk or measurement.
    gui->setFont(entry.font);
    // The shorter side spans -1..1, so in a wide viewport 240 of the 480 units make one GUI unit:
    // size 18 becomes 0.075. The leading below is 1.25 times that, 0.09375.
    gui->setTextSize(entry.size / 240.0f);
    gui->setTextSpacing(0.0f);
    gui->setTextAspect(1.0f);
    gui->setTextLeading(entry.size / 192.0f);
    return true;
}

int GuiAlignment(int alignment) {
    // Other values still draw: from AlignRight up they go right, below it left.
    if (alignment == AlignCentre) return GG_ALIGN_CENTER;
    return alignment >= AlignRight ? GG_ALIGN_RIGHT : GG_ALIGN_LEFT;
}

GG_Color ColourOf(uint32_t argb) {
    auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
    return GG_Color{1, channel(24), channel(16), channel(8), channel(0)};
}

// Overlay units to GUI units of the current viewport. The 640 x 480 space spans the viewport as
// it does for images, so text lines up with them whatever the viewport's shape.
struct GuiMapping {
    // Half the viewport's width and height in GUI units: a 640 x 480 viewport gives (1.333, 1).
    float extent[2];
    float X(int x) const { return Render::OverlayToUnitX(static_cast<float>(x)) * extent[0]; }
    float Y(int y) const { return Render::OverlayToUnitY(static_cast<float>(y)) * extent[1]; }
};

GuiMapping CurrentMapping() {
    GuiMapping mapping;
    GameLoop::GetViewportExtent(mapping.extent);
    return mapping;
}

void Queue(int x, int y, int font, int alignment, int width, const char* text, uint32_t colour) {
    // Checks the font number while the caller is still on the stack, not later in the overlay
    // pass.
    EntryOf(font);
    if (text == nullptr) return;
    size_t length = strlen(text);
    // Tested before the cast below, so a huge length can't overflow the int size.
    if (length >= static_cast<size_t>(Overlay::QueueBytes)) return;
    int size = static_cast<int>(sizeof(TextChunk) + length + 1);
    OverlayChunk* chunk = Overlay::AllocChunk(size, Overlay::TextChunk);
    if (chunk == nullptr) return;
    TextChunk* record = reinterpret_cast<TextChunk*>(chunk);
    record->x = x;
    record->y = y;
    record->boxWidth = width;
    record->font = font;
    record->alignment = alignment;
    record->colour = colour;
    // The chunk holds its own copy, so the caller may reuse its buffer at once.
    memcpy(reinterpret_cast<char*>(record) + sizeof(TextChunk), text, length + 1);
}

}  // namespace

void Open() {
    try {
        for (int font = 0; font < FontCount; ++font) LoadFont(font, fonts[font].file);
    } catch (const Error&) {
        Close();  // the game loop does not close a module whose open failed
        throw;
    }
    Overlay::RegisterChunkRenderer(Overlay::TextChunk, RenderChunk);
}

void Close() {
    GameGUI* gui = GameLoop::GetGUI();
    if (gui != nullptr) gui->setFont(nullptr);
    for (FontEntry& entry : fonts) {
        // A destroyed GUI has already deleted its fonts whatever their counts, so without one the
        // pointers are only cleared.
        if (entry.font != nullptr && gui != nullptr) entry.font->release();
        entry.font = nullptr;
    }
}

void LoadFont(int font, const char* fileName) {
    EntryOf(font);
    FontEntry& entry = fonts[font];
    GameLoop::ScopedInputPause pause;
    GameGUI* gui = GameLoop::GetGUI();
    GG_Font* loaded = nullptr;
    if (gui == nullptr) throw Error("Can't load font '%s'", fileName);
    if (gui->loadFont(fileName, &loaded) != GG_OK || loaded == nullptr) {
        const char* inside = GG_GetLoadFailure();  // its bitmap, say
        if (inside[0] != '\0') throw Error("Can't load font '%s': %s did not load.", fileName, inside);
        throw Error("Can't load font '%s'", fileName);
    }
    // The old font goes only after the new one has loaded, so a failed load leaves the entry
    // usable. The entry keeps its size and listed file name.
    if (entry.font != nullptr) entry.font->release();
    entry.font = loaded;
}

void Draw(int x, int y, int font, int alignment, const char* text, uint32_t colour) {
    Queue(x, y, font, alignment, 0, text, colour);
}

void DrawBox(int x, int y, int font, int alignment, int width, const char* text, uint32_t colour) {
    Queue(x, y, font, alignment, width, text, colour);
}

float Width(const char* text, int font) {
    if (text == nullptr || !ApplyFont(font)) return 0.0f;
    // Dividing by the extent gives a share of the half-width, which is 320 units: 0.667 GUI units
    // at extent 1.333 is 0.5, so 160.
    return GameLoop::GetGUI()->getTextWidth(text) / CurrentMapping().extent[0] * (Render::OverlayWidth / 2);
}

float Height(int font) { return EntryOf(font).size; }

float FontSize(int font) { return EntryOf(font).size; }

// The width covers the sign and integer digits, not the fraction: -3.14159 with width 5 and 2
// decimals pads by 3 and gives "   -3.14".
void FormatNumber(char* buffer, size_t size, float value, int width, int decimals) {
    if (size == 0) return;
    int d = Clamp(decimals, 0, 9);
    int w = Clamp(width - 1, 0, 9);
    bool negative = value < 0;
    // Adding half a unit of the last decimal lets truncation round, with the carry reaching the
    // integer: 9.996 at 2 decimals becomes 10.001 and prints "10.00".
    float rounded = fabsf(value) + 0.5f / Pow10[d];
    int integer = TruncateToInt(rounded);
    int pad = 0;
    if (w > 0 && integer < IntPow10[w]) pad = w + 1 - DigitCount(integer) - (negative ? 1 : 0);
    int used = snprintf(buffer, size, "%*s%s%d", pad > 0 ? pad : 0, "", negative ? "-" : "", integer);
    // snprintf returns the length it wanted, so a cut-off integer part stops here, before the
    // remaining size could wrap around.
    if (d == 0 || used < 0 || static_cast<size_t>(used) >= size) return;
    // A value past the int range shows as the largest int with no fraction.
    float part = integer == INT_MAX ? 0.0f : rounded - static_cast<float>(integer);
    int fraction = Clamp(TruncateToInt(part * Pow10[d]), 0, IntPow10[d] - 1);
    snprintf(buffer + used, size - static_cast<size_t>(used), ".%.*d", d, fraction);
}

// Drops the last millisecond digit without rounding: 83456 gives 1 minute and 2345 hundredths,
// "1:23.45"; 9050 gives "9.05".
void FormatTime(char* buffer, size_t size, int milliseconds) {
    int minutes = milliseconds / 60000;
    int hundredths = milliseconds / 10 - minutes * 6000;  // within the minute
    int seconds = hundredths / 100;
    hundredths -= seconds * 100;
    if (minutes != 0) snprintf(buffer, size, "%d:%02d.%02d", minutes, seconds, hundredths);
    else snprintf(buffer, size, "%d.%02d", seconds, hundredths);
}

void RenderChunk(const OverlayChunk* chunk) {
    const TextChunk* record = reinterpret_cast<const TextChunk*>(chunk);
    if (record->font < 0 || record->font >= FontCount || !ApplyFont(record->font)) return;
    const char* text = reinterpret_cast<const char*>(record) + sizeof(TextChunk);
    GG_Color colour = ColourOf(record->colour);
    int alignment = GuiAlignment(record->alignment);
    GuiMapping at = CurrentMapping();
    GameGUI* gui = GameLoop::GetGUI();

    GameLoop::Begin2D();
    GameLoop::ApplyGUIViewport();
    if (record->boxWidth == 0) {
        gui->drawText(text, alignment, &colour, at.X(record->x), at.Y(record->y));
    } else {
        GG_RectF box = {at.X(record->x), at.Y(record->y), at.X(record->x + record->boxWidth), at.Y(record->y + BoxDepth)};
        gui->drawTextBox(text, &box, alignment, &colour);
    }
    GameLoop::End2D();
    // GUI drawing changes blending and End2D makes the cache forget it, so the blending is set
    // again for the chunks that follow.
    Overlay::SetChunkBlending();
}

}  // namespace Text
