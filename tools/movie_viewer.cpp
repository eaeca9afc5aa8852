// Renders one frame of a GUI movie into a PSD image, for people writing movies and for tests:
//   movie_viewer [--size WxH] [--mode toend|hang|loop] [--text ID=TEXT]... MOVIE TIME OUT.psd
// The frame is the one a player draws when its step ends at TIME (a 1 ms step, so actors whose
// scripts ended before TIME are gone). Texts are set by application ID before drawing. Files
// the movie names are found beside it; "gamegui.log" goes to the working directory.
#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/Psd.h"
#include "gamegui/GG_File.h"
#include "gamegui/GameGUI.h"

namespace {

// ParseOptions fills this once and the later steps only read it. The initial values stand for
// options left off the command line. movie and output point into argv rather than owning copies,
// while texts holds its own strings.
struct Options {
    int width = 640;
    int height = 480;
    int mode = GG_PLAYMODE_TOEND;
    std::vector<std::pair<int, std::string>> texts;
    const char* movie = nullptr;
    int time = 0;
    const char* output = nullptr;
};

// Returns 2 so that a caller can report the problem and hand back the exit status in one
// statement; failures after parsing end with 1 instead.
int Usage(const char* problem) {
    fprintf(stderr, "movie_viewer: %s\n", problem);
    fprintf(stderr, "usage: movie_viewer [--size WxH] [--mode toend|hang|loop] [--text ID=TEXT]... "
                    "MOVIE TIME OUT.psd\n");
    return 2;
}

// Accepts a whole decimal string from 0 to 1000000000 and leaves *out alone otherwise. The end
// checks refuse "" and "12x". The upper bound keeps the cast to int lossless and also catches
// overflow, where strtol returns LONG_MAX.
bool ParseInt(const char* text, int* out) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000000) return false;
    *out = static_cast<int>(value);
    return true;
}

bool ParseMode(const char* text, int* mode) {
    // The index of the name found becomes the mode that DrawFrame passes to setPlayMode unchanged,
    // so the order here has to match the GG_PLAYMODE values.
    const char* const names[] = {"toend", "hang", "loop"};
    for (int i = 0; i < 3; ++i) {
        if (strcmp(text, names[i]) == 0) {
            *mode = i;
            return true;
        }
    }
    return false;
}

// "ID=TEXT" with a non-zero ID.
bool ParseText(const char* text, std::pair<int, std::string>* out) {
    // Splitting at the first '=' lets the text contain more of them: "12=a=b" gives ID 12 and
    // "a=b", and "12=" gives an empty text.
    const char* equals = strchr(text, '=');
    if (equals == nullptr) return false;
    std::string id(text, equals);
    if (!ParseInt(id.c_str(), &out->first) || out->first == 0) return false;
    out->second = equals + 1;
    return true;
}

// 0, or the exit status of a usage error.
int ParseOptions(int argc, char** argv, Options* options) {
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A known option that comes last has no value, fails its own branch and falls through to
        // the "--" branch, hence that branch's double message.
        bool hasValue = i + 1 < argc;
        if (strcmp(arg, "--size") == 0 && hasValue) {
            if (sscanf(argv[++i], "%dx%d", &options->width, &options->height) != 2 || options->width < 1 ||
                options->height < 1 || options->width > 4096 || options->height > 4096) {
                return Usage("--size wants WxH, each 1..4096");
            }
        } else if (strcmp(arg, "--mode") == 0 && hasValue) {
            if (!ParseMode(argv[++i], &options->mode)) return Usage("--mode wants toend, hang or loop");
        } else if (strcmp(arg, "--text") == 0 && hasValue) {
            std::pair<int, std::string> text;
            if (!ParseText(argv[++i], &text)) return Usage("--text wants ID=TEXT with an ID other than 0");
            options->texts.push_back(text);
        } else if (strncmp(arg, "--", 2) == 0) {
            return Usage("unknown option or missing value");
        } else {
            // Positional arguments may stand between options. A single dash lands here too, so a
            // TIME of "-5" is refused by ParseInt below.
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3) return Usage("wants MOVIE, TIME and OUT.psd");
    options->movie = positional[0];
    if (!ParseInt(positional[1], &options->time)) return Usage("TIME wants milliseconds, 0 or more");
    options->output = positional[2];
    return 0;
}

// Creates the OpenGL context that all drawing and reading back depends on, so it has to succeed
// before Run. On failure it shuts down the video it started, since main then returns without
// SDL_Quit.
bool OpenWindow(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "movie_viewer: no video: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    if (SDL_SetVideoMode(width, height, 0, SDL_OPENGL) == nullptr) {
        fprintf(stderr, "movie_viewer: no %dx%d OpenGL window: %s\n", width, height, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_WM_SetCaption("Kestrune movie viewer", "Kestrune");
    return true;
}

// Sets the texts, then draws the frame ending at options.time into the back buffer.
int DrawFrame(GameGUI* gui, GG_Movie* movie, const Options& options) {
    for (const auto& text : options.texts) {
        if (movie->setActorText(text.first, text.second.c_str()) != GG_OK) {
            fprintf(stderr, "movie_viewer: no actor with ID %d in %s\n", text.first, options.movie);
            return 1;
        }
    }
    GG_Player* player = nullptr;
    if (gui->createPlayer(movie, &player) != GG_OK) return 1;
    player->setPlayMode(options.mode);
    // For a time of 500 the player is set to 499 and plays 1 ms, ending at 500. For time 0 the
    // step is 0, which avoids setting the player to -1.
    int step = options.time > 0 ? 1 : 0;
    player->setTime(options.time - step);

    glViewport(0, 0, options.width, options.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    int result = player->play(step);
    glFinish();
    // Released before the result is checked, so that both outcomes free the player while the movie
    // still exists.
    player->release();
    if (result < 0) {
        fprintf(stderr, "movie_viewer: drawing %s failed with %d (see gamegui.log)\n", options.movie, result);
        return 1;
    }
    return 0;
}

bool SaveFrame(const Options& options) {
    // Widening before multiplying keeps the product out of int arithmetic; the largest frame,
    // 4096x4096, takes 67108864 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(options.width) * options.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The buffers are never swapped, so the finished frame is still in the back buffer; a swap
    // would leave its contents undefined.
    glReadBuffer(GL_BACK);
    // OpenGL returns the bottom row first, and WritePSD is handed the rows in that order.
    glReadPixels(0, 0, options.width, options.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (!WritePSD(options.output, pixels.data(), options.width, options.height, false)) {
        fprintf(stderr, "movie_viewer: cannot write %s\n", options.output);
        return false;
    }
    return true;
}

int Run(const Options& options) {
    GG_Viewport viewport = {0, 0, options.width, options.height};
    GameGUI* gui = nullptr;
    GG_GUICreate(&viewport, nullptr, &gui);
    GG_SetCurrentPath(nullptr);
    GG_Movie* movie = nullptr;
    int code = gui->loadMovie(options.movie, &movie);
    // Starts as failure, so a movie that doesn't load needs no assignment; only a frame both drawn
    // and saved ends with 0.
    int status = 1;
    if (code != GG_OK) {
        fprintf(stderr, "movie_viewer: cannot load %s: code %d (see gamegui.log)\n", options.movie, code);
    } else {
        status = DrawFrame(gui, movie, options);
        if (status == 0 && !SaveFrame(options)) status = 1;
        movie->release();
    }
    // Goes last, after the player and the movie made through it have been released.
    gui->release();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Parsing comes before the window opens, so a usage error is reported even where there is no
    // display.
    int usage = ParseOptions(argc, argv, &options);
    if (usage != 0) return usage;
    if (!OpenWindow(options.width, options.height)) return 1;
    int status = Run(options);
    SDL_Quit();
    return status;
}
