/*
 * Draws either the closed console's watch text, if there is one, or the open console, whose band
 * and text rows are both placed from the same shown-line count and font height, so that they stay
 * aligned.
 */
#include "app/ConsoleRender.h"

#include <GL/gl.h>

#include "core/Console.h"
#include "core/ConsoleOutput.h"
#include "core/RenderState.h"
#include "core/ScreenCapture.h"
#include "overlay/GameLoopGui.h"
#include "overlay/Text.h"

namespace Console {
namespace {

constexpr uint32_t White = 0xFFFFFFFF;
constexpr int WatchX = 10, WatchY = 20;

// A black band of half opacity from the top of the 640 x 480 space down to bottom.
void DrawBand(float bottom) {
    Render::DisableAdditiveBlend();
    GameLoop::Begin2D();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    Render::MultOverlaySpace();
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(Render::OverlayWidth, 0.0f);
    glVertex2f(Render::OverlayWidth, bottom);
    glVertex2f(0.0f, bottom);
    glEnd();
    GameLoop::End2D();
}

void DrawLines(int shown) {
    const float lineHeight = Text::Height(Text::FixedFont);
    for (int i = 0; i < shown; ++i) {
        int y = static_cast<int>(static_cast<float>(shown - i) * lineHeight);
        Text::Draw(0, y, Text::FixedFont, Text::AlignLeft, GetLine(i), White);
    }
    const char* displayLine = GetLine(0);
    // The width of the text before the cursor, measured as the whole line less the part from the
    // cursor on.
    float cursorX = Text::Width(displayLine, Text::FixedFont) - Text::Width(GetTextFromCursor(), Text::FixedFont);
    Text::Draw(static_cast<int>(cursorX), static_cast<int>(static_cast<float>(shown) * lineHeight), Text::FixedFont,
               Text::AlignLeft, "_", White);
}

}  // namespace

void Render(View&) {
    if (!IsOpen()) {
        const char* watch = EvaluateWatch();
        if (watch != nullptr) Text::Draw(WatchX, WatchY, Text::FixedFont, Text::AlignLeft, watch, White);
        return;
    }
    int shown = GetShownLineCount();
    DrawBand(static_cast<float>(shown) * Text::Height(Text::FixedFont));
    DrawLines(shown);
}

}  // namespace Console
