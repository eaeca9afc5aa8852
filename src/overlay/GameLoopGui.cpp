#include "overlay/GameLoopGui.h"

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/InputThread.h"
#include "core/Render.h"
#include "core/RenderState.h"
#include "core/ScreenCapture.h"
#include "core/Timer.h"
#include "gamegui/GG_File.h"
#include "gamegui/GameGUI.h"

namespace GameLoop {
namespace {

constexpr int ModalFrameMs = 13;
const char GuiPath[] = "gui/";
const char PreIntroMovie[] = "preintro.ggm";

// Releases a GUI object through its interface when the owner goes out of scope.
struct GuiReleaser {
    template <class T>
    void operator()(T* object) const {
        if (object != nullptr) object->release();
    }
};
template <class T>
using GuiPtr = std::unique_ptr<T, GuiReleaser>;

struct CachedMovie {
    GG_Movie* movie;
    std::string name;
};

GameGUI* gui = nullptr;
GG_AppPointers appPointers = {nullptr, nullptr};
std::vector<CachedMovie> movieCache;

GameGUI* RequireGUI() {
    if (gui == nullptr) throw Error("The GUI is not open.");
    return gui;
}

// A movie loaded now, with one count for the caller.
GG_Movie* LoadMovie(const char* name) {
    GG_Movie* movie = nullptr;
    if (RequireGUI()->loadMovie(name, &movie) != GG_OK || movie == nullptr) {
        const char* inside = GG_GetLoadFailure();  // a font or bitmap the movie names, say
        if (inside[0] != '\0') throw Error("Can't load movie file '%s': %s did not load.", name, inside);
        throw Error("Can't load movie file '%s'.", name);
    }
    return movie;
}

GG_Movie* FindCachedMovie(const char* name) {
    for (const CachedMovie& cached : movieCache) {
        if (cached.name == name) return cached.movie;
    }
    return nullptr;
}

void ExtentOf(int width, int height, float out[2]) {
    out[0] = 1.0f;
    out[1] = 1.0f;
    if (width <= 0 || height <= 0) return;
    if (width >= height) out[0] = static_cast<float>(width) / static_cast<float>(height);
    else out[1] = static_cast<float>(height) / static_cast<float>(width);
}

// The state GUI drawing wants: no depth or alpha test (fades below half opacity must show), no
// texture, and the modulating texture environment its coloured glyphs need.
void EnterGuiState() {
    Render::DisableZBuffer();
    Render::DisableAlphaTest();
    Render::SetTexture(nullptr);
    Render::ApplyState();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The GUI binds textures and switches texturing and blending itself.
void LeaveGuiState() {
    Render::ForgetTexture();
    Render::ForgetBlend();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(Render::GetTextureEnvMode()));
}

// Begin2D and End2D for a scope, so a failing frame still restores the matrices.
struct Scoped2D {
    Scoped2D() { Begin2D(); }
    ~Scoped2D() { End2D(); }
    Scoped2D(const Scoped2D&) = delete;
    Scoped2D& operator=(const Scoped2D&) = delete;
};

// Draws the modal player's frames until its duration has passed.
void PlayModally(GG_Player* player) {
    int remaining = player->getDuration();
    int last = Timer::GetTicks();
    while (remaining > 0) {
        int now = Timer::GetTicks();
        glViewport(0, 0, Render::GetScreenWidth(), Render::GetScreenHeight());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ApplyGUIViewport();
        int dt = now - last;
        player->play(dt);
        Render::ShowFrame();
        if (ModalFrameMs - dt > 0) Timer::Sleep(ModalFrameMs - dt);
        remaining -= dt;
        last = now;
    }
}

}  // namespace

GameGUI* GetGUI() { return gui; }

void CreateGUI() {
    if (gui != nullptr) return;
    GG_Viewport viewport = {0, 0, Render::GetScreenWidth(), Render::GetScreenHeight()};
    appPointers = {nullptr, nullptr};
    GG_GUICreate(&viewport, &appPointers, &gui);
    GG_SetCurrentPath(GuiPath);
}

void ReleaseGUI() {
    // Cached movies hold fonts and textures of the GUI, so they go first.
    for (CachedMovie& cached : movieCache) cached.movie->release();
    movieCache.clear();
    if (gui != nullptr) gui->release();
    gui = nullptr;
}

void RunPreIntro() { RunMovieFile(PreIntroMovie); }

void RunMovieFile(const char* name) {
    ScopedInputPause pause;
    GuiPtr<GG_Movie> movie(LoadMovie(name));
    RunMovie(movie.get());
}

void RunMovie(GG_Movie* movie) {
    movie->setPlayMode(GG_PLAYMODE_HANG);
    GG_Player* created = nullptr;
    if (RequireGUI()->createPlayer(movie, &created) != GG_OK) return;
    GuiPtr<GG_Player> player(created);
    player->setPlayMode(GG_PLAYMODE_HANG);
    glDepthMask(GL_TRUE);
    Scoped2D inGuiSpace;
    PlayModally(player.get());
}

void PreloadMovie(const char* name) {
    if (FindCachedMovie(name) != nullptr) return;
    GG_Movie* movie = LoadMovie(name);
    movieCache.insert(movieCache.begin(), CachedMovie{movie, name});
}

GG_Player* CreateMoviePlayer(const char* name) {
    ScopedInputPause pause;
    GG_Movie* cached = FindCachedMovie(name);
    // A movie loaded here is released again: the player keeps its own count.
    GuiPtr<GG_Movie> loaded(cached == nullptr ? LoadMovie(name) : nullptr);
    GG_Player* player = nullptr;
    if (RequireGUI()->createPlayer(cached != nullptr ? cached : loaded.get(), &player) != GG_OK) return nullptr;
    player->setPlayMode(GG_PLAYMODE_LOOP);
    return player;
}

int GetCachedMovieCount() { return static_cast<int>(movieCache.size()); }

void Begin2D() {
    Render::PushIdentityMatrices();
    EnterGuiState();
}

void End2D() {
    Render::PopMatrices();
    LeaveGuiState();
}

void GetViewportExtent(float out[2]) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    ExtentOf(viewport[2], viewport[3], out);
}

void ApplyGUIViewport() {
    if (gui == nullptr) return;
    GG_Viewport made;
    gui->getViewport(&made);
    float assumed[2], current[2];
    ExtentOf(made.x1 - made.x0, made.y1 - made.y0, assumed);
    GetViewportExtent(current);
    glScalef(assumed[0] / current[0], assumed[1] / current[1], 1.0f);
}

}  // namespace GameLoop
