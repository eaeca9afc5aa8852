/*
 * Loads a PSD file into a textured rectangle and draws it upright, turned towards the camera. Load
 * is registered for the extension at start-up and hands the texture and size to the constructor.
 * Render has Corners work out the rectangle when the view counter changes and otherwise draws the
 * stored corners, whose order must match the texture coordinates.
 */
#include "world/ImageModel.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "core/Bitmap.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/OGLTexture.h"
#include "core/Psd.h"
#include "core/RenderState.h"
#include "core/View.h"
#include "world/Model.h"

namespace {

void RegisterImageLoader() { Model::AddGModelLoader("psd", GStampImp::Load); }
const bool loaderRegistered = (GameLoop::RegisterInitFunction(RegisterImageLoader), true);

}  // namespace

GStampImp::GStampImp(std::unique_ptr<Render::Texture> texture, float width, float height)
    : texture(std::move(texture)), height(height), width(width) {
    // The origin lies midway along the bottom edge, so the farthest points are the top corners:
    // width 6 and height 4 give sqrt(9 + 16) = 5.
    radius = sqrtf(width * width * 0.25f + height * height);
}

GStampImp::~GStampImp() = default;

GModel* GStampImp::Load(const char* fileName) {
    float width = 1.0f, height = 1.0f;
    std::unique_ptr<bitmap32> image(LoadPSD(fileName, &width, &height));
    if (image == nullptr) throw Error("Can't load image '%s'.", fileName);
    std::unique_ptr<Render::Texture> texture;
    try {
        texture.reset(Render::NewTextureFromBitmap(image.get(), true, true, false, false));
    } catch (const Render::NewTextureError& error) {
        throw Render::NewTextureError(error, fileName);
    }
    return new GStampImp(std::move(texture), width, height);
}

void GStampImp::Corners(const vec3& depthAxis, float width, float height, float corners[12]) {
    // The depth axis loses its height and turns a quarter about the vertical, so the rectangle
    // stays upright however the camera tilts: depth (0, 0, 1) gives (-1, 0, 0).
    vec3 across = {-depthAxis.z, 0.0f, depthAxis.x};
    vec3::Normalize(across);
    const vec3 half = across * (width * 0.5f);
    const vec3 up = {0.0f, height, 0.0f};
    const vec3 points[4] = {-half, half, half + up, up - half};
    for (int i = 0; i < 4; ++i) {
        corners[3 * i] = points[i].x;
        corners[3 * i + 1] = points[i].y;
        corners[3 * i + 2] = points[i].z;
    }
}

void GStampImp::Render(View& view, int) {
    if (view.viewCounter != lastViewCounter) {
        const matrix33& r = view.worldToCamera.R;
        Corners({r.X.z, r.Y.z, r.Z.z}, width, height, corners);
        lastViewCounter = view.viewCounter;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, GStamp::TexCoords);
    Render::SetTexture(texture.get());
    Render::EnableAlphaTest();
    Render::ApplyState();
    glColor3f(1.0f, 1.0f, 1.0f);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Left enabled, the arrays would still be read by later draws that set no pointers of their
    // own.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    Model::AddTriangles(2);
    Render::DisableAlphaTest();
}
