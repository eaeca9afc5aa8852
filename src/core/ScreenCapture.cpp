/*
 * Draws textured rectangles and full-screen fills over a frame, and reads the finished frame back
 * for image files. Drawing goes through the render-state cache first and then issues its own GL
 * calls, while the matrix helpers push and pop in pairs to give 2-D code its coordinate space.
 * Both file writers start from GrabFrame, whose bottom-up RGBA rows sit in one shared buffer, so a
 * frame must be used before the next grab. The vertex, row and name buffers are shared in the same
 * way.
 */
#include "core/ScreenCapture.h"

#include "core/ConsoleOutput.h"
#include "core/GrowBuffer.h"
#include "core/Psd.h"
#include "core/Render.h"
#include "core/RenderState.h"
#include "core/Texture.h"
#include "core/Utility.h"

#include <GL/gl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>

namespace Render {
namespace {

const int ScreenshotSlots = 100;

struct BlitVertex {
    float x, y, s, t;
};

BlitVertex blitVertices[4];
GrowBuffer<uint8_t> readBack;
GrowBuffer<uint8_t> ppmRow;
char screenshotName[sizeof "screen00.psd"];

void SetColour(uint32_t colour) {
    // Each cast keeps the low eight bits after the shift: 0x80FF4000 gives red 255, green 64, blue
    // 0 and alpha 128.
    glColor4ub(static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour),
               static_cast<GLubyte>(colour >> 24));
}

void SetBlitVertex(int index, float x, float y, float s, float t) { blitVertices[index] = {x, y, s, t}; }

size_t FrameBytes(int bytesPerPixel) {
    // Widening before the multiplication keeps the product out of int range limits; 640 x 480 at 4
    // bytes is 1228800.
    return static_cast<size_t>(GetScreenWidth()) * static_cast<size_t>(GetScreenHeight()) * bytesPerPixel;
}

bool WritePPMRows(FILE* file, const uint8_t* frame, int width, int height) {
    if (fprintf(file, "P6\n%d %d\n255\n", width, height) < 0) return false;
    size_t rowBytes = static_cast<size_t>(width) * 3;
    uint8_t* row = ppmRow.Reserve(rowBytes);
    // The frame's last row is the top of the picture and PPM wants the top first, so rows are
    // walked backwards. Alpha is dropped on the way: pixel 1 moves from source bytes 4..6 to row
    // bytes 3..5.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* source = frame + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = source[4 * x];
            row[3 * x + 1] = source[4 * x + 1];
            row[3 * x + 2] = source[4 * x + 2];
        }
        if (fwrite(row, 1, rowBytes, file) != rowBytes) return false;
    }
    return true;
}

}  // namespace

void BlitImage(int x, int y, int width, int height, Texture* texture, int u, int v, uint32_t colour, float scale) {
    if (texture == nullptr) return;
    SetTexture(texture);
    ApplyState();
    float offset = GetBlitOffset();
    float textureWidth = static_cast<float>(texture->GetWidth());
    float textureHeight = static_cast<float>(texture->GetHeight());
    float s0 = (static_cast<float>(u) + offset) / textureWidth;
    // Dividing by scale turns screen units into texels: width 64 at scale 2 from u 0 with offset 0
    // covers 32 texels, which is 0.25 of a texture 128 wide. The offset is added at both ends, so
    // it shifts the image without stretching it.
    float s1 = (static_cast<float>(width) / scale + offset + static_cast<float>(u)) / textureWidth;
    float t0 = (static_cast<float>(v) + offset) / textureHeight;
    float t1 = (static_cast<float>(height) / scale + offset + static_cast<float>(v)) / textureHeight;
    float left = static_cast<float>(x), right = static_cast<float>(x + width);
    float top = static_cast<float>(y), bottom = static_cast<float>(y + height);
    // Texture row v lands on the top edge y of the y-down overlay space.
    SetBlitVertex(0, left, bottom, s0, t1);
    SetBlitVertex(1, right, bottom, s1, t1);
    SetBlitVertex(2, right, top, s1, t0);
    SetBlitVertex(3, left, top, s0, t0);

    SetColour(colour);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(BlitVertex), &blitVertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(BlitVertex), &blitVertices[0].s);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void PushIdentityMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Modelview is handled last so that later transforms, such as MultOverlaySpace, land on it and
    // not on the projection.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void PopMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

float OverlayToUnitX(float x) { return (x - OverlayWidth / 2) / (OverlayWidth / 2); }
// Negated because overlay y grows downward: 0 gives 1, 240 gives 0 and 480 gives -1.
float OverlayToUnitY(float y) { return -(y - OverlayHeight / 2) / (OverlayHeight / 2); }

void MultOverlaySpace() {
    glScalef(2.0f / OverlayWidth, -2.0f / OverlayHeight, 1.0f);
    // GL applies the call made last to the vertex first, so points are centred and then scaled:
    // (640, 480) becomes (320, 240), then (1, -1).
    glTranslatef(-OverlayWidth / 2, -OverlayHeight / 2, 0.0f);
}

void PushOverlaySpace() {
    PushIdentityMatrices();
    MultOverlaySpace();
}

void PopOverlaySpace() { PopMatrices(); }

void FillScreen(uint32_t colour) {
    DisableAlphaTest();
    DisableZBuffer();
    SetTexture(nullptr);
    ApplyState();
    // Set after ApplyState, which could otherwise replace these factors with the additive ones.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    PushOverlaySpace();
    SetColour(colour);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, OverlayHeight);
    glVertex2f(OverlayWidth, OverlayHeight);
    glVertex2f(OverlayWidth, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glEnd();
    PopOverlaySpace();
    glDisable(GL_BLEND);
    // Additive blending, if the cache had it on, is off now.
    ForgetBlend();
}

const uint8_t* GrabFrame() {
    uint8_t* pixels = readBack.Reserve(FrameBytes(4));
    // At four bytes a pixel, the rows need no padding under GL's default pack alignment of 4, so
    // the buffer size is exactly width x height x 4.
    glReadPixels(0, 0, GetScreenWidth(), GetScreenHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return pixels;
}

const char* NextScreenshotName() {
    for (int i = 0; i < ScreenshotSlots; ++i) {
        snprintf(screenshotName, sizeof screenshotName, "screen%02d.psd", i);
        struct stat status;
        // A failing stat is taken as a free name. If none fails, the loop ends with "screen99.psd"
        // still in the buffer.
        if (stat(screenshotName, &status) != 0) break;
    }
    return screenshotName;
}

bool SaveScreenshot() {
    const char* name = NextScreenshotName();
    const uint8_t* frame = GrabFrame();
    if (WritePSD(name, frame, GetScreenWidth(), GetScreenHeight(), false)) return true;
    Console::Printf("Couldn't write screenshot '%s'\n", name);
    return false;
}

bool WritePPMFrame(const char* fileName) {
    const uint8_t* frame = GrabFrame();
    Utility::FilePtr file(fopen(fileName, "wb"));
    if (file == nullptr) return false;
    bool written = WritePPMRows(file.get(), frame, GetScreenWidth(), GetScreenHeight());
    // Closing flushes buffered data and can fail itself, so its result counts. It stands before
    // the && so that the file is closed even after a failed row, and release keeps the FilePtr
    // from closing it again.
    written = fclose(file.release()) == 0 && written;
    if (!written) Console::Printf("Couldn't write frame '%s'\n", fileName);
    return written;
}

}  // namespace Render
