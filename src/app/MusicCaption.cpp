/*
 * Draws the current music caption as up to four shadowed lines at the bottom left, with one fade
 * value computed from the caption's time and shared by all the lines.
 */
#include "app/MusicCaption.h"

#include <cstdint>

#include "core/Music.h"
#include "overlay/Text.h"

namespace Music {
namespace {

constexpr int FadeMs = 1000;
constexpr int Bottom = 470;
constexpr int TextX = 13, ShadowX = 11, ShadowDrop = 2;
constexpr uint32_t TextRgb = 0xB9D2FF;
constexpr uint32_t ShadowRgb = 0x202020;

// Ramps over the first and last second, as 1000 * 0.255 = 255; at 500 ms alpha is 127. time must
// not exceed CaptionMs, or the result turns negative and the caller's unsigned cast makes it huge.
int CaptionAlpha(int time) {
    if (time > CaptionMs - FadeMs) return static_cast<int>(static_cast<float>(CaptionMs - time) * 0.255f);
    if (time < FadeMs) return static_cast<int>(static_cast<float>(time) * 0.255f);
    return 255;
}

void DrawLine(const char* line, int y, uint32_t colour, uint32_t shadow) {
    if (line[0] == 0) return;
    Text::Draw(ShadowX, y + ShadowDrop, Text::MenusFont, Text::AlignLeft, line, shadow);
    Text::Draw(TextX, y, Text::MenusFont, Text::AlignLeft, line, colour);
}

}  // namespace

void RenderCaption(View&) {
    int time = GetCaptionTime();
    const Caption* caption = GetCurrentCaption();
    if (time <= 0 || caption == nullptr) return;
    uint32_t alpha = static_cast<uint32_t>(CaptionAlpha(time));
    uint32_t colour = alpha << 24 | TextRgb;
    // The shadow fades along with the text at 96/255 of its alpha: 255 gives 96, 127 gives 47.
    uint32_t shadow = static_cast<uint32_t>(alpha * 96 / 255) << 24 | ShadowRgb;
    int h = static_cast<int>(Text::Height(Text::MenusFont));
    const char* lines[4] = {caption->title, caption->second, caption->third, caption->fourth};
    // An empty line keeps its row: with h = 20 the rows are at 410, 430, 450 and 470 whatever they
    // hold.
    for (int i = 0; i < 4; ++i) DrawLine(lines[i], Bottom - (3 - i) * h, colour, shadow);
}

}  // namespace Music
