#pragma once
// A GUI over a temporary directory for the font tests: fonts are written there and loaded
// through the GUI with the current path and the working directory (for the log) set to it.

#include <string>

#include "gamegui/GG_File.h"
#include "gamegui/GameGUI_impl.h"
#include "support/TestEnvironment.h"

class FontFixture {
public:
    FontFixture() : here(dir.Path()) {
        GG_LogRestart();
        GG_SetCurrentPath(dir.Path().c_str());
        GG_Viewport viewport = {0, 0, 640, 480};
        GameGUI* created = nullptr;
        GG_GUICreate(&viewport, nullptr, &created);
        gui = static_cast<GameGUI_impl*>(created);
    }
    ~FontFixture() {
        gui->release();
        GG_SetCurrentPath(nullptr);
    }
    FontFixture(const FontFixture&) = delete;
    FontFixture& operator=(const FontFixture&) = delete;

    // Writes text as name and loads it: the code; the font (or null) into font.
    int Load(const std::string& name, const std::string& text, GG_Font** font) {
        dir.Write(name, text);
        return gui->loadFont(name.c_str(), font);
    }
    std::string Log() const { return dir.Read("gamegui.log"); }

    TestEnvironment::TempDir dir;
    TestEnvironment::ScopedChdir here;
    GameGUI_impl* gui = nullptr;
};

// Advances: a 0.5, b 0.25, blank 0.25, hyphen 0.25, DEFAULT 0.5; the tallest glyph is 1 high,
// so the scale is 1 and widths read directly in multiples of the size. Marks for composing.
inline const char* FixtureFontText() {
    return "GAMEGUIFONT 1.0\n"
           "// a fixture font\n"
           "LEADING 0.2\n"
           "DEFAULT 1 0 0.5   0 0  0.5 0  0.5 1  0 1\n"
           "a 1 0 0.5   0 0.5  0.5 0.5  0.5 1  0 1\n"
           "b 1 0 0.25  0 0  0.25 0  0.25 1\n"
           "SPACE 1 0 0.25\n"
           "- 1 0 0.25  0 0.5  0.25 0.5  0.25 0.6\n"
           "L 1 0 0.5   0 0  0.1 0  0.1 1\n"
           "o 1 0 0.5   0 0.5  0.5 0.5  0.5 1  0 1\n"
           "d 1 0 0.5   0 0  0.5 0  0.5 1  0 1\n"
           "z 1 0 0.5   0 0.5  0.5 0.5  0.5 1  0 1\n"
           "Z 1 0 0.5   0 0  0.5 0  0.5 1  0 1\n"
           "_ 1 0 0.5   0 1  0.5 1  0.5 1.1  0 1.1\n"
           "` 1 0 0.3   0 0.2  0.2 0.2  0.3 0.4\n"
           ". 1 0 0.2   0 0.9  0.1 0.9  0.1 1  0 1\n";
}
