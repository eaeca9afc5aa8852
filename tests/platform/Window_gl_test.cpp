// Proves the gl harness: an SDL 1.2 OpenGL window under the shared Xvfb, drawn and read back.
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

TEST(GlHarness, OpensWindowAndReadsBackAPixel) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A depth of 0 asks SDL for the display's current one.
    ASSERT_NE(SDL_SetVideoMode(64, 48, 0, SDL_OPENGL), nullptr) << SDL_GetError();

    glViewport(0, 0, 64, 48);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, as glReadPixels counts, so the
    // quad covers pixels 10 to 30: (20, 20) is inside and (40, 40) outside.
    glOrtho(0, 64, 0, 48, -1, 1);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2f(10, 10);
    glVertex2f(30, 10);
    glVertex2f(30, 30);
    glVertex2f(10, 30);
    glEnd();
    glFinish();

    unsigned char inside[4] = {}, outside[4] = {};
    // Read without a buffer swap, from the buffer just drawn.
    glReadPixels(20, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(40, 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(outside[0], 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
