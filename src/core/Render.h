#pragma once
// The render driver: the window and its OpenGL context, the table of video modes, the frame's
// viewport, clear and swap, and the reporting of OpenGL errors. The settings it opens with
// (full screen, mode index) live in RenderSettings.h; the render-state cache in RenderState.h.
// Everything here runs on the main thread.

#include "core/RenderError.h"

#include <GL/gl.h>

struct matrix;

namespace Render {

struct VideoMode {
    int width;
    int height;
    int bitsPerPixel;  // informational: a mode opens at the desktop's depth
    int flags;
};

// Entry index of the mode table (0..VideoModeCount-1).
const VideoMode& GetVideoMode(int index);

// Opens the video mode of the current mode entry with the GL defaults all drawing assumes (once).
// Throws RenderError when no window can be had, Error when SDL has no video information.
void Open();
// Marks the driver closed; the context ends with SDL.
void Close();
bool IsOpen();

// Flips full screen on the running window and saves "Fullscreen".
void ToggleFullscreen();
// Resizes the running window to width x height (the current mode entry takes the new size).
void SetVideoMode(int width, int height);

// Size of the current mode entry: the screen every 640 x 480 conversion and capture uses.
int GetScreenWidth();
int GetScreenHeight();

// Per frame: identity modelview, full-screen viewport, fill or wire polygons by "Wireframe".
void SetViewport();
// Clears colour to colour's red, green and blue (the hook's colour while one is set) and depth,
// then checks for a GL error.
void ClearFrame(const float* colour);
// A seam for tests: while set (red, green and blue, copied), every ClearFrame clears to this
// colour instead of the one it is given; null takes it away.
void SetClearColourHook(const float* colour);
// Clears depth only (between the far and the near pass).
void ClearDepth();
// Runs once per viewport after the 3-D passes: calls the hook installed below, if any.
void PostSceneHook();
// Installs the function PostSceneHook calls (null for none); a seam for tests and tools.
void SetPostSceneHook(void (*hook)());
// Swaps the buffers, checks for a GL error and re-reads "BlitUVOffset".
void ShowFrame();
// glMultMatrixf of the transform as the column-major 4x4 {X, 0, Y, 0, Z, 0, origin, 1}.
void MultMatrix(const matrix& transform);

// Reads one pending GL error; by "OGLCheckErrorLevel" drops it (0), prints
// "<caller>: <error>" on the console (1) or throws RenderError with that text (higher).
void OGLCheckError(const char* caller);
// The text OGLCheckError reports for a GL error code (": Invalid value" and so on).
const char* GLErrorText(GLenum error, char* buffer, int bufferSize);

// Fetches the GL extension string (once) and sets the edge-clamp flag from it.
void CheckExtensions();
// True when name occurs in the blank-separated list as a whole word (a null list has none).
bool HasExtension(const char* extensions, const char* name);

// Texture parameters chosen at open: wrap of non-tiling textures, filters, environment mode.
GLenum GetClampMode();
GLenum GetMinFilter();     // GL_LINEAR (GL_NEAREST with "SoftwareRenderingOptions"); textures magnify with it
GLenum GetMipMinFilter();  // minification of mipmapped textures
GLenum GetTextureEnvMode();
// "BlitUVOffset" as of the last ShowFrame.
float GetBlitOffset();

}  // namespace Render
