/*
 * Darkens the terrain under each boarder with a silhouette of its figure as the sun sees it. For
 * each player in turn the figure is put in that boarder's pose, painted into the image, uploaded
 * to the texture and drawn by rendering the nearby terrain again with texture coordinates
 * generated from position. Image, texture and possibly the figure are shared, so these steps must
 * finish for one boarder before the next begins.
 */
#include "world/BoarderShadow.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

#include "core/Bitmap.h"
#include "core/GameLoop.h"
#include "core/OGLTexture.h"
#include "core/RenderState.h"
#include "core/Texture.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/TerrainMeshRender.h"
#include "terrain/Weather.h"
#include "world/Articulated.h"
#include "world/BoarderPose.h"
#include "world/Snowboarder.h"

namespace BoarderShadow {
namespace {

// Made on first use and kept for the rest of the program.
std::unique_ptr<bitmap32> image;
std::unique_ptr<Render::Texture> texture;

// Zero texels have no alpha, and under the blending in Project they leave the ground as it is.
void MakeTexture() {
    image = std::make_unique<bitmap32>(TextureSize, TextureSize);
    std::fill(image->pixels, image->pixels + TextureSize * TextureSize, 0u);
    texture.reset(Render::NewTextureFromBitmap(image.get(), true, false, false, false));
}

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// The figure shared by the boarders, in this boarder's pose; null when its visual is none.
BoarderModel* PosedFigure(const Snowboarder& boarder) {
    // The cast gives null for a missing visual and for one of another type alike.
    auto* figure = dynamic_cast<BoarderModel*>(boarder.visual);
    if (figure == nullptr) return nullptr;
    // All parameters are set, because a shared figure may still hold another boarder's pose.
    for (int i = 0; i < BoarderPose::Count; ++i) figure->SetPose(static_cast<unsigned>(i), boarder.pose[i]);
    return figure;
}

// Texture coordinates from the world: the boarder's location at the texture's centre, the
// silhouette's up along t; the planes see mesh heights, so their y is scaled.
void SetTexturePlanes(const vec3& location, const vec3& sun, const vec3& up) {
    const float perUnit = 1.0f / Span;
    const vec3 v = perUnit * up;
    // Both u and v are perpendicular to the sun, so points along one sun ray get the same texel,
    // which is what makes this a shadow. The boarder's location maps to 0.5, and a point 1.6 units
    // along u to 1.0, the texture's edge.
    const vec3 u = perUnit * Unit(vec3::Cross(sun, v));
    const float k = TerrainMesh::GetVertexYScale();
    const GLfloat s[4] = {u.x, k * u.y, u.z, 0.5f - vec3::Dot(u, location)};
    const GLfloat t[4] = {v.x, k * v.y, v.z, 0.5f - vec3::Dot(v, location)};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
}

void Project(View& view, const Snowboarder& boarder, const BoarderModel& figure) {
    if (!texture) MakeTexture();
    const vec3 location = boarder.GetLocation();
    const vec3 sun = *Weather::GetSunDirection();
    // The part of the boarder's own up axis that is perpendicular to the sun, so the silhouette
    // stands upright in the texture however the boarder leans.
    const vec3 up = Unit(vec3::Cross(vec3::Cross(sun, boarder.matrix.R.Y), sun));
    figure.RenderShadow(*image, matrix::InverseTransformDirection(boarder.matrix, sun),
                        matrix::InverseTransformDirection(boarder.matrix, up), boarder.boardLoose, Span);
    texture->Update(*image);
    Render::SetTexture(texture.get());
    Render::DisableAlphaTest();
    Render::ApplyState();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The result is ground · texel + ground · (1 - alpha): a clear texel keeps the ground, and a
    // black one of alpha 0.5 halves it.
    glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    Render::ForgetBlend();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    SetTexturePlanes(location, sun, up);
    TerrainMesh::RenderProjected(view, location, Reach);
    // Left on, generation would replace the texture coordinates of whatever is drawn next.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

}  // namespace

void Render(View& view) {
    for (int player = 0; player < GetPlayerCount(); ++player) {
        const Snowboarder* boarder = Snowboarder::GetPlayerBoarder(player);
        if (boarder == nullptr) return;
        BoarderModel* figure = PosedFigure(*boarder);
        if (figure == nullptr) return;
        Project(view, *boarder, *figure);
    }
}

}  // namespace BoarderShadow
