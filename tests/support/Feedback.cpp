/*
 * Runs a drawing in GL's feedback mode and turns the values GL returns into polygons. It sets a
 * known viewport, depth range and projection around the call, then inverts that mapping to get
 * each corner back in the drawing's own coordinates.
 */
#include "support/Feedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace TestWindow {
namespace {

constexpr int ViewportWidth = 640, ViewportHeight = 480;
constexpr size_t BufferFloats = 1 << 16;
// A polygon token, the corner count, then per corner x y z w, r g b a, s t r q.
constexpr int FloatsPerCorner = 12;

}  // namespace

std::vector<std::vector<FeedbackCorner>> CaptureFeedback(const std::function<void()>& draw, float extent) {
    std::vector<GLfloat> buffer(BufferFloats);
    // GL wants the buffer named before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(0, 0, ViewportWidth, ViewportHeight);
    GLfloat depthRange[2];
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    glDepthRange(0, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const float e = extent;
    glOrtho(-e, e, -e, e, -e, e);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDepthRange(depthRange[0], depthRange[1]);
    // Leaving feedback mode returns the number of floats written, or a negative number on
    // overflow, in which case the loop below does not run.
    const GLint values = glRenderMode(GL_RENDER);
    EXPECT_GE(values, 0) << "the feedback buffer overflowed";
    std::vector<std::vector<FeedbackCorner>> polygons;
    for (GLint i = 0; i < values;) {
        EXPECT_EQ(buffer[i], GL_POLYGON_TOKEN);
        const int count = static_cast<int>(buffer[i + 1]);
        std::vector<FeedbackCorner> polygon;
        for (int k = 0; k < count; ++k) {
            const GLfloat* v = &buffer[i + 2 + FloatsPerCorner * k];
            // Undoes viewport and projection: with e = 8, window x 480 gives (480 / 320 - 1) * 8 =
            // 4. Depth changes sign because glOrtho looks down the negative z axis.
            const vec3 point = {(v[0] / (ViewportWidth / 2) - 1) * e, (v[1] / (ViewportHeight / 2) - 1) * e, -(2 * v[2] - 1) * e};
            polygon.push_back({point, v[8], v[9], {v[4], v[5], v[6], v[7]}});
        }
        polygons.push_back(polygon);
        // A triangle takes 2 + 3 * 12 = 38 floats.
        i += 2 + FloatsPerCorner * count;
    }
    return polygons;
}

}  // namespace TestWindow
