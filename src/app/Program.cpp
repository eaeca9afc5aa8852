#include "app/Program.h"

#include <SDL/SDL.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/GameLoopFrame.h"
#include "app/GameLoopOpen.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Input.h"
#include "core/ProgramState.h"
#include "core/Render.h"
#include "core/RenderSettings.h"
#include "core/Timer.h"
#include "platform/ProgDir.h"

namespace {

const char VersionLabel[] = "1.00 Linux";

constexpr int FullscreenDebounce = 250;
constexpr int KeyRepeatDelay = 500;
constexpr int KeyRepeatInterval = 30;

// SDL's subsystems, started one at a time so a machine without sound or CD-ROM still gets
// video and joystick.
constexpr Uint32 SdlSubsystems[] = {SDL_INIT_AUDIO, SDL_INIT_VIDEO, SDL_INIT_CDROM, SDL_INIT_JOYSTICK};

int lastFullscreenToggle = 0;
std::string videoFailure;  // why SDL's video did not start; empty when it did

// Without a display SDL 1.2 would fall back to its text-mode drivers, which take over the
// terminal and wipe what the game printed; asked for X11 only, it fails and says so. A driver
// the user chose stays chosen.
void ChooseVideoDriver() { setenv("SDL_VIDEODRIVER", "x11", 0); }

// What the fatal message says when the video did not start.
std::string VideoFailureMessage(const char* sdlError) {
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || strcmp(driver, "x11") != 0)
        return std::string("Couldn't start the video driver '") + (driver != nullptr ? driver : "") + "': " + sdlError;
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return "Couldn't open the display: DISPLAY is not set.";
    return std::string("Couldn't open the display '") + display + "'.";
}

void StartSdl() {
    videoFailure.clear();
    for (Uint32 subsystem : SdlSubsystems) {
        if (SDL_InitSubSystem(subsystem) == 0) continue;
        printf("Couldn't initialize SDL: %s\n", SDL_GetError());
        if (subsystem == SDL_INIT_VIDEO) videoFailure = VideoFailureMessage(SDL_GetError());
    }
    SDL_EnableUNICODE(1);
    SDL_EnableKeyRepeat(KeyRepeatDelay, KeyRepeatInterval);
    SDL_ShowCursor(0);
}

int MotionMask(Uint8 state) {
    int mask = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) mask |= 1;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) mask |= 2;
    if (state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) mask |= 4;
    return mask;
}

int ButtonMask(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;  // the wheel
    }
}

void PushTypedKeys(const SDL_keysym& key) {
    int typed = Input::TypedKeyForKey(key.sym);
    if (typed != 0) Input::PushTypedKey(static_cast<char>(typed));
    if (key.unicode >= 1 && key.unicode <= 127) Input::PushTypedKey(static_cast<char>(key.unicode));
}

void TranslateKey(const SDL_KeyboardEvent& event) {
    bool down = event.type == SDL_KEYDOWN;
    if (down && event.keysym.sym == SDLK_F11) {
        if (AcceptFullscreenToggle(Timer::GetTicks())) Render::ToggleFullscreen();
        return;
    }
    if (!IsQuitRequested()) {
        if (event.keysym.sym == SDLK_LCTRL || event.keysym.sym == SDLK_RCTRL) Input::SetCtrlDown(down);
        int code = Input::ButtonForKey(event.keysym.sym);
        if (code != NoButton) Input::SetButton(code, down ? 1 : 0, down);
    }
    if (down) PushTypedKeys(event.keysym);
}

void RunMainLoop() {
    while (!IsQuitRequested()) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            TranslateEvent(event);
            continue;
        }
        SmoothMouse(Timer::GetTicks());
        GameLoop::Frame();
        SDL_Delay(1);
    }
}

// Closes what start-up opened; an Error here skips the remaining closing steps.
bool ShutDown(bool configOpen) {
    try {
        if (GameLoop::IsOpen()) GameLoop::Close();
        if (configOpen) CloseSettings();
    } catch (const Error& error) {
        printf("%s", "While closing:\n");
        printf("%s\n", error.Message());
        return false;
    }
    return true;
}

}  // namespace

const char* GetVersionLabel() { return VersionLabel; }

void PrintBanner() {
    printf("Kestrune %s\n", GetVersionLabel());
    printf("A downhill snowboarding game for one to four players.\n");
    printf("Built %s with SDL 1.2 and OpenGL.\n", __DATE__);
    fflush(stdout);
}

std::string JoinCommandLine(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        text += argv[i];
        text += ' ';
    }
    return text;
}

void TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_MOUSEMOTION:
        Input::SetMouse(event.motion.x, event.motion.y, MotionMask(event.motion.state));
        break;
    case SDL_MOUSEBUTTONDOWN:
        Input::SetMouse(event.button.x, event.button.y, ButtonMask(event.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        Input::SetMouse(event.button.x, event.button.y, 0);
        break;
    case SDL_QUIT:
        RequestQuit();
        break;
    default:
        break;
    }
}

bool AcceptFullscreenToggle(int now) {
    if (now - lastFullscreenToggle <= FullscreenDebounce) return false;
    lastFullscreenToggle = now;
    return true;
}

void ResetEventTranslation() { lastFullscreenToggle = 0; }

void OpenSettings(const char* commandLine) {
    Config::Open(commandLine);
    Render::ReadSettings();
}

void CloseSettings() {
    Render::SaveSettings();
    Config::Close();
}

int ProgramMain(int argc, char** argv) {
    // A write past a file-size limit (ulimit -f) then fails with EFBIG and is reported like any
    // failed write, instead of killing the game in the middle of a save.
    signal(SIGXFSZ, SIG_IGN);
    // Every relative name ("data", config.txt beside it) is the program directory's.
    if (!ProgDir::ChangeInto()) {
        printf("Couldn't change to the program directory '%s'.\n", ProgDir::Path().c_str());
        return 1;
    }
    setlocale(LC_NUMERIC, "C");
    PrintBanner();
    ChooseVideoDriver();
    StartSdl();
    bool configOpen = false;
    bool failed = false;
    try {
        // Nothing runs without a window.
        if (!videoFailure.empty()) throw Error("%s", videoFailure.c_str());
        OpenSettings(JoinCommandLine(argc, argv).c_str());
        configOpen = true;
        GameLoop::Open();
        RunMainLoop();
    } catch (const Error& error) {
        puts(error.Message());
        failed = true;
    } catch (const std::bad_alloc&) {
        puts("Out Of Memory.");
        return 1;
    }
    if (!ShutDown(configOpen)) failed = true;
    SDL_Quit();
    return failed ? 1 : 0;
}
