// GUI text hot paths with the game's menu font: measuring, line breaking and drawing a line.
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "gamegui/GG_File.h"
#include "gamegui/GameGUI_impl.h"
#include "platform/ProgDir.h"

namespace {

// The literal is split after \xB3 because a hex escape takes in every hex digit that follows, and
// the next letter, d, is one. The non-ASCII letters are two UTF-8 bytes each, so the line has more
// bytes than characters.
const char* const Line = "Kestrune 1.0 - Brenvale, run 3: 1:23.45 best, \xC5\x81\xC3\xB3" "d\xC5\xBA split";
const char* const Paragraph =
    "Ride down from the top station, keep your speed through the gates and land the big jump on "
    "the lower slope before the timer runs out. Tricks in the air earn bonus points; a crash can be "
    "rewound to the last checkpoint a few times per run.";

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The runnable tree's GUI data: beside the program, or one up from bench/.
std::string GuiDataDir() {
    std::string beside = ProgDir::Path() + "/data/gui";
    return IsDirectory(beside) ? beside : ProgDir::Path() + "/../data/gui";
}

// Both outcomes are kept for the benchmarks to test: font stays null if the font did not load, and
// hasWindow stays false without a display, which rules out only the drawing.
struct Setup {
    bool hasWindow = false;
    GameGUI_impl* gui = nullptr;
    GG_Font_impl* font = nullptr;

    Setup() {
        // A window makes a GL context for the atlas upload and the drawing benchmark.
        if (getenv("DISPLAY") != nullptr && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) hasWindow = SDL_SetVideoMode(640, 480, 0, SDL_OPENGL) != nullptr;
        GG_Viewport viewport = {0, 0, 640, 480};
        GameGUI* created = nullptr;
        GG_GUICreate(&viewport, nullptr, &created);
        gui = static_cast<GameGUI_impl*>(created);
        GG_SetCurrentPath(GuiDataDir().c_str());
        GG_Font* loaded = nullptr;
        // Leaves font null, which each benchmark checks before its loop and reports as a skip.
        if (gui->loadFont("menus.ggf", &loaded) != GG_OK) return;
        gui->setFont(loaded);
        // Gives back the reference from loadFont; from here on the font is reached through the
        // GUI.
        loaded->release();
        gui->setTextSize(18.0f / 240);
        font = gui->getCurrentFont();
    }
};

Setup& Shared() {
    // Built on the first call and shared by all the benchmarks. Each calls this before its timed
    // loop, so the window and font loading are not measured.
    static Setup setup;
    return setup;
}

void BM_GetTextWidth(benchmark::State& state) {
    Setup& s = Shared();
    if (s.font == nullptr) {
        state.SkipWithError("menus.ggf did not load: build the demo data first");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(s.gui->getTextWidth(Line));
}
BENCHMARK(BM_GetTextWidth);

void BM_BreakLine(benchmark::State& state) {
    Setup& s = Shared();
    if (s.font == nullptr) {
        state.SkipWithError("menus.ggf did not load: build the demo data first");
        return;
    }
    const GG_TextParams& params = s.gui->getTextParams();
    int lines = 0;
    for (auto _ : state) {
        const char* text = Paragraph;
        float width = 0;
        while (*text != '\0') {
            int bytes = s.font->breakLine(text, params, &width, 1.2f);
            // A break of zero bytes would leave text where it is and the loop would never end.
            if (bytes == 0) break;
            text += bytes;
            ++lines;
        }
        benchmark::DoNotOptimize(width);
    }
    // lines adds up over all iterations, and kIsRate divides it by the elapsed time, giving lines
    // broken per second.
    state.counters["lines"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BreakLine);

void BM_DrawText(benchmark::State& state) {
    Setup& s = Shared();
    if (s.font == nullptr || !s.hasWindow) {
        state.SkipWithError("needs a display and the demo data");
        return;
    }
    GG_Color white = {1, 1, 1, 1, 1};
    for (auto _ : state) {
        s.gui->drawText(Line, GG_ALIGN_LEFT, &white, -1.3f, 0);
        // Waits until GL has carried out the drawing, so that an iteration times the rendering and
        // not just the queueing of commands.
        glFinish();
    }
}
BENCHMARK(BM_DrawText);

}  // namespace
