/*
 * Opens the OpenGL window through SDL, switches its size and full-screen state, and supplies the
 * frame-level calls and texture parameters that drawing code uses. Open and SetVideoMode meet in
 * OpenVideoMode, which creates the surface, looks up extensions, sends the GL defaults and then
 * picks the texture parameters. That order matters: the extension query needs the context the
 * surface brings, and the clamp mode depends on its result. The size lives in the current mode
 * table entry, which the viewport and the size getters read back.
 */
#include "core/Render.h"

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Geometry.h"
#include "core/RenderSettings.h"
#include "core/RenderState.h"
#include "core/Timer.h"
#include "formats/Assert.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Render {
namespace {

const char WindowTitle[] = "Kestrune 1.0.0 for Linux";
const char IconTitle[] = "Kestrune";

// Writable: SetVideoMode gives the current entry the new size.
VideoMode modes[VideoModeCount] = {
    {320, 240, 16, 0},  {640, 480, 16, 0},  {800, 600, 16, 0},   {1024, 768, 16, 0},
    {1280, 1024, 16, 0}, {320, 240, 32, 0}, {640, 480, 32, 0},   {800, 600, 32, 0},
    {1024, 768, 32, 0}, {1280, 1024, 32, 0}, {1366, 768, 32, 0},  {1440, 900, 32, 0},
    {1600, 900, 32, 0}, {1680, 1050, 32, 0}, {1920, 1080, 32, 0}, {3840, 2160, 32, 0},
};

bool opened = false;
// Null until a window exists; SwitchFullscreen then only records the choice for the next open.
SDL_Surface* videoSurface = nullptr;
bool extensionsFetched = false;
std::string extensions;
bool edgeClamp = false;
GLenum clampMode = GL_CLAMP;
GLenum textureEnvMode = GL_MODULATE;
GLenum mipMinFilter = GL_LINEAR_MIPMAP_LINEAR;
GLenum minFilter = GL_LINEAR;
float blitOffset = 0.0f;
void (*postSceneHook)() = nullptr;
bool hasClearColourHook = false;
float clearColourHook[3];

VideoMode& CurrentMode() { return modes[GetModeIndex()]; }

// SDL 1.2 reads this variable when it creates a window, so it must be set before SDL_SetVideoMode.
void CenterNextWindow() { setenv("SDL_VIDEO_WINDOW_POS", "center", 1); }

// SDL applies these requests at the next SDL_SetVideoMode; set afterwards they would not affect
// the window just opened.
void SetGLAttributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// A refused full-screen mode falls back to a window; without any window there is nothing to draw in.
SDL_Surface* OpenVideoSurface(const VideoMode& mode, int bitsPerPixel) {
    if (IsFullscreen()) {
        SDL_Surface* surface = SDL_SetVideoMode(mode.width, mode.height, bitsPerPixel, SDL_OPENGL | SDL_FULLSCREEN);
        if (surface != nullptr) return surface;
        Console::Printf("Full screen %dx%d refused (%s), using a window\n", mode.width, mode.height,
                        SDL_GetError());
        // Keeps the flag true to the window opened below, so a later ToggleFullscreen goes the
        // right way.
        SetFullscreenFlag(false);
    }
    SDL_Surface* surface = SDL_SetVideoMode(mode.width, mode.height, bitsPerPixel, SDL_OPENGL);
    if (surface == nullptr) {
        throw RenderError("Couldn't open a %dx%d OpenGL window: %s", mode.width, mode.height, SDL_GetError());
    }
    return surface;
}

void SetGLDefaults(const VideoMode& mode) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Equal depth passes, so a surface can be drawn over itself in a second pass.
    glDepthFunc(GL_LEQUAL);
    glAlphaFunc(GL_GEQUAL, 0.5f);
    // Rows of 4-byte pixels need no padding at this alignment; rows of a 3-byte format are padded
    // to a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glViewport(0, 0, mode.width, mode.height);
    // OpenGL now holds the defaults, whatever the cache last sent.
    ForgetState();
}

// Mesa's software drawables take a new window size only at a swap: one blank frame makes the
// buffers of the first frame drawn (or read back) the size of the window.
void PresentBlankFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
}

// The GL library is linked with the program, so no library name is ever taken from a setting.
void OpenOGL() {
    CenterNextWindow();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr) throw Error("SDL_GetVideoInfo() failed.");
    SetGLAttributes();
    const VideoMode& mode = CurrentMode();
    videoSurface = nullptr;  // SDL may have freed the old one, even when the new mode fails
    // The colour depth comes from SDL's video info; the mode entry supplies just the width and
    // height.
    videoSurface = OpenVideoSurface(mode, info->vfmt->BitsPerPixel);
    CenterNextWindow();
    SDL_WM_SetCaption(WindowTitle, IconTitle);
    glDrawBuffer(GL_BACK);
    if (Config::GetBool("VSync")) Timer::Sleep(17);
    CheckExtensions();
    SetGLDefaults(mode);
    PresentBlankFrame();
    OGLCheckError("OpenOGL()");
}

// Run after CheckExtensions, which sets edgeClamp. OGLTexture stores the filters and clamp mode
// when it is built, so textures made earlier keep their old values.
void ChooseTextureParameters() {
    bool software = Config::GetBool("SoftwareRenderingOptions");
    minFilter = software ? GL_NEAREST : GL_LINEAR;
    mipMinFilter = software ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    textureEnvMode = software ? GL_REPLACE : GL_MODULATE;
    clampMode = edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

// Switches the running window (when there is one) and, when that worked, sets the flag and saves
// "Fullscreen"; a window that stayed as it was keeps the flag that describes it.
bool SwitchFullscreen(bool on) {
    // SDL returns 0 for failure here, unlike its calls that return 0 for success.
    if (videoSurface != nullptr && SDL_WM_ToggleFullScreen(videoSurface) == 0) {
        Console::Printf("Couldn't switch full screen: %s\n", SDL_GetError());
        return false;
    }
    SetFullscreenFlag(on);
    Config::SetBool("Fullscreen", on);
    Config::Save("Fullscreen");
    return true;
}

// Opens the current mode entry and chooses the texture parameters for it.
void OpenVideoMode() {
    OpenOGL();
    // Reached only when OpenOGL did not throw, so after a failure Open tries again.
    opened = true;
    ChooseTextureParameters();
}

}  // namespace

const VideoMode& GetVideoMode(int index) {
    KESTRUNE_ASSERT(index >= 0 && index < VideoModeCount, "Render::GetVideoMode: pass an index into the mode table (0..15)");
    return modes[index];
}

void Open() {
    if (!opened) OpenVideoMode();
}

// The surface and its pointer stay; the next Open sets the video mode anew.
void Close() { opened = false; }
bool IsOpen() { return opened; }

void ToggleFullscreen() { SwitchFullscreen(!IsFullscreen()); }

void SetVideoMode(int width, int height) {
    // True only when a full-screen window really became a window. If that switch fails, the flag
    // stays on and OpenVideoSurface asks for full screen at the new size directly.
    bool leftFullscreen = IsFullscreen() && SwitchFullscreen(false);
    opened = false;
    VideoMode& mode = CurrentMode();
    // Stored before opening, because OpenOGL takes the size from this entry.
    mode.width = width;
    mode.height = height;
    CenterNextWindow();
    OpenVideoMode();
    // If this fails, the flag and the saved setting stay off, as the first switch left them.
    if (leftFullscreen) SwitchFullscreen(true);
}

int GetScreenWidth() { return CurrentMode().width; }
int GetScreenHeight() { return CurrentMode().height; }

// Leaves the modelview matrix selected and at identity, ready for MultMatrix.
void SetViewport() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, GetScreenWidth(), GetScreenHeight());
    glPolygonMode(GL_FRONT_AND_BACK, Config::GetBool("Wireframe") ? GL_LINE : GL_FILL);
}

void ClearFrame(const float* colour) {
    // A colour set through SetClearColourHook overrides the caller's until it is removed with
    // null.
    const float* clear = hasClearColourHook ? clearColourHook : colour;
    glClearColor(clear[0], clear[1], clear[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    OGLCheckError("ClearFrame()");
}

void SetClearColourHook(const float* colour) {
    hasClearColourHook = colour != nullptr;
    // The three floats are copied, so the caller's array need not outlive the call.
    if (hasClearColourHook) std::copy(colour, colour + 3, clearColourHook);
}

// glClear obeys the depth mask: with depth writes off, the depth buffer keeps its contents.
void ClearDepth() { glClear(GL_DEPTH_BUFFER_BIT); }

void PostSceneHook() {
    if (postSceneHook != nullptr) postSceneHook();
}

void SetPostSceneHook(void (*hook)()) { postSceneHook = hook; }

void ShowFrame() {
    SDL_GL_SwapBuffers();
    OGLCheckError("ShowFrame()");
    // Read once per frame, so the offset is constant while a frame is drawn; it is 0 before the
    // first ShowFrame.
    blitOffset = Config::GetFloat("BlitUVOffset");
}

void MultMatrix(const matrix& transform) {
    const matrix33& axes = transform.R;
    const vec3& origin = transform.origin;
    // OpenGL takes matrices column by column: the three axes, then the origin. With X = (0, 1, 0)
    // and origin (5, 0, 0), the point (1, 0, 0) lands on (5, 1, 0).
    const GLfloat columns[16] = {
        axes.X.x, axes.X.y, axes.X.z, 0.0f, axes.Y.x, axes.Y.y, axes.Y.z, 0.0f,
        axes.Z.x, axes.Z.y, axes.Z.z, 0.0f, origin.x, origin.y, origin.z, 1.0f,
    };
    glMultMatrixf(columns);
}

// Returns a literal for known errors, otherwise the caller's buffer, so the result must not
// outlive that buffer.
const char* GLErrorText(GLenum error, char* buffer, int bufferSize) {
    switch (error) {
    case GL_INVALID_ENUM: return ": Invalid enum";
    case GL_INVALID_VALUE: return ": Invalid value";
    case GL_INVALID_OPERATION: return ": Invalid operation";
    case GL_STACK_OVERFLOW: return ": Stack overflow";
    case GL_STACK_UNDERFLOW: return ": Stack underflow";
    case GL_OUT_OF_MEMORY: return ": Out of memory";
    default:
        snprintf(buffer, static_cast<size_t>(bufferSize), ": unknown GL error %d", static_cast<int>(error));
        return buffer;
    }
}

void OGLCheckError(const char* caller) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    // glGetError has already taken the error, so level 0 discards it; level 1 prints it and other
    // levels throw.
    int level = Config::GetInt("OGLCheckErrorLevel");
    if (level == 0) return;
    // The text before the number is 19 characters; an int adds at most 11 and the terminator 1, so
    // 31 bytes suffice.
    char unknown[40];
    const char* text = GLErrorText(error, unknown, sizeof unknown);
    if (level == 1) Console::Printf("%s%s\n", caller, text);
    else throw RenderError("%s%s", caller, text);
}

// Call with a current context: the list is fetched once and reused after mode changes, and a null
// answer is not asked for again.
void CheckExtensions() {
    if (!extensionsFetched) {
        const GLubyte* list = glGetString(GL_EXTENSIONS);
        if (list != nullptr) extensions = reinterpret_cast<const char*>(list);
        extensionsFetched = true;
    }
    edgeClamp = HasExtension(extensions.c_str(), "GL_SGIS_texture_edge_clamp") ||
                HasExtension(extensions.c_str(), "GL_EXT_texture_edge_clamp");
}

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr || name[0] == '\0') return false;
    size_t length = strlen(name);
    // Matches whole words only: "GL_EXT_texture" is found inside "GL_EXT_texture3D", but the 3
    // after it fails endsWord and the search resumes one character on.
    for (const char* found = strstr(list, name); found != nullptr; found = strstr(found + 1, name)) {
        bool startsWord = found == list || found[-1] == ' ';
        bool endsWord = found[length] == '\0' || found[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

GLenum GetClampMode() { return clampMode; }
// OGLTexture uses this as its magnification filter; without mip levels it minifies with
// GL_NEAREST.
GLenum GetMinFilter() { return minFilter; }
GLenum GetMipMinFilter() { return mipMinFilter; }
GLenum GetTextureEnvMode() { return textureEnvMode; }
float GetBlitOffset() { return blitOffset; }

}  // namespace Render
