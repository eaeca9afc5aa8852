#include "terrain/TerrainMeshRender.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "core/Config.h"
#include "core/OGLTexture.h"
#include "core/RenderState.h"
#include "core/View.h"
#include "terrain/SurfaceCache.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/TerrainMeshUpdate.h"

namespace TerrainMesh {
namespace {

enum Pass { TexturedPass, DetailPass, ProjectedPass };

constexpr int FinestTextureLevel = Surface::FinestTextureLevel;
constexpr int BitLengthEntries = 2048;
constexpr int DetailRadius = 100;
// The detail texture repeats every 16 world units, from a multiple of 16 near the viewer.
constexpr int DetailRepeat = 16;
constexpr uint8_t ChildFlags = 0xF0;
constexpr int SmallestDivisor = 1, LargestDivisor = 10;
// World to file frame (the node textures' keys).
constexpr int FileOrigin = -RootOrigin;

// First quadrant s and length n of the run of quadrants to draw, for each 4-bit mask of them that
// is one run (the others: all four, none, and the two opposite pairs, are drawn otherwise).
struct Run {
    int first, length;
};
constexpr Run Runs[16] = {{0, 0}, {0, 1}, {1, 1}, {0, 2}, {2, 1}, {0, 0}, {1, 2}, {0, 3},
                          {3, 1}, {3, 2}, {0, 0}, {3, 3}, {2, 2}, {2, 3}, {1, 3}, {0, 0}};

// The node texture whose planes are set, with the square it covers.
struct BoundTexture {
    Render::Texture* texture;
    int x, z, level;
};

int lastViewCounter = -1;
int triangleCount = 0;
int textureDivisor = 6;
View::Plane worldPlanes[View::PlaneCount];
std::unique_ptr<Render::Texture> detailTexture;
BoundTexture current = {nullptr, 0, 0, 0};
int passX = 0, passZ = 0, passRadius = 0;

const uint8_t* BitLengths() {
    static uint8_t table[BitLengthEntries];
    static bool built = false;
    if (!built) {
        for (int v = 1; v < BitLengthEntries; ++v) table[v] = static_cast<uint8_t>(table[v >> 1] + 1);
        built = true;
    }
    return table;
}

int LevelForDistance(int distance, int divisor) {
    return FinestTextureLevel + BitLengths()[std::clamp((distance / divisor) >> 4, 0, BitLengthEntries - 1)];
}

void SetPlanes(const GLfloat s[4], const GLfloat t[4]) {
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
}

// Binds the texture of the square of side 2^t holding (x0, z0), aligned in the file frame so the
// world's own square (level 16) starts at 0 like every other. Its planes put the centres of the
// first and last of its 64 texels on the edges of the square it covers.
void BindNodeTexture(int x0, int z0, int t) {
    int x = (x0 + FileOrigin) & -(1 << t), z = (z0 + FileOrigin) & -(1 << t), level = t;
    Render::Texture* texture = Surface::GetNodeTexture(x, z, level, GetUpdateViewCounter());
    // A recycled texture object may come back for another square: the square decides too.
    if (texture == current.texture && x == current.x && z == current.z && level == current.level) return;
    current = {texture, x, z, level};
    Render::SetTexture(texture);
    Render::ApplyState();
    const double s = 63.0 / (64.0 * static_cast<double>(1 << level));
    const double worldX = x - FileOrigin, worldZ = z - FileOrigin;
    const GLfloat sPlane[4] = {static_cast<GLfloat>(s), 0.0f, 0.0f, static_cast<GLfloat>(1.0 / 128.0 - s * worldX)};
    const GLfloat tPlane[4] = {0.0f, 0.0f, static_cast<GLfloat>(s), static_cast<GLfloat>(1.0 / 128.0 - s * worldZ)};
    SetPlanes(sPlane, tPlane);
}

int ViewerTextureLevel(int x0, int z0, int c, bool* same) {
    return TextureLevel(GetViewerX(), GetViewerZ(), textureDivisor, x0, z0, c, same);
}

// The quadrants of the node whose child flag is clear, as triangle fans round its centre.
void DrawQuadrants(const qsquare& node, const qcorner& record) {
    const int h = 1 << record.level, x0 = record.x0, z0 = record.z0;
    const int cornerX[4] = {x0 + 2 * h, x0, x0, x0 + 2 * h}, cornerZ[4] = {z0, z0, z0 + 2 * h, z0 + 2 * h};
    const int edgeX[4] = {x0 + 2 * h, x0 + h, x0, x0 + h}, edgeZ[4] = {z0 + h, z0, z0 + h, z0 + 2 * h};
    auto centre = [&] { glVertex3i(x0 + h, node.height[CentreHeight], z0 + h); };
    auto corner = [&](int k) { glVertex3i(cornerX[k], record.corner[k], cornerZ[k]); };
    auto edge = [&](int k) { glVertex3i(edgeX[k], node.height[EdgeHeight(k)], edgeZ[k]); };
    auto edgeShown = [&](int k) { return (node.enabled & EdgeFlag(k)) != 0; };
    const int children = node.enabled >> 4;

    if (children == 0) {
        glBegin(GL_TRIANGLE_FAN);
        centre();
        corner(0);
        int sent = 0;
        for (int k : {1, 2, 3, 0}) {
            if (edgeShown(k)) edge(k), ++sent;
            corner(k);
        }
        glEnd();
        triangleCount += 4 + sent;
    } else if (children == 5 || children == 10) {
        // Two opposite quadrants drawn, each alone; their edge vertices border enabled children.
        for (int k = children == 5 ? 1 : 0; k < 4; k += 2) {
            glBegin(GL_TRIANGLE_FAN);
            centre();
            edge(k);
            corner(k);
            edge((k + 1) & 3);
            glEnd();
        }
        triangleCount += 4;
    } else {
        const Run run = Runs[~children & 15];
        glBegin(GL_TRIANGLE_FAN);
        centre();
        edge(run.first);
        for (int j = 0; j < run.length; ++j) {
            const int k = (run.first + j) & 3, next = (k + 1) & 3;
            corner(k);
            ++triangleCount;
            if (edgeShown(next)) edge(next), ++triangleCount;
        }
        glEnd();
    }
}

// The walk over node (record its record) with the planes known to contain it in mask; bound says
// a texture covering the node is bound (or none is wanted).
void RenderSquare(qsquare& node, const qcorner& record, int mask, bool bound, Pass pass) {
    const int h = 1 << record.level, c = record.level + 1;
    const int x0 = record.x0, z0 = record.z0;
    if (pass == TexturedPass) {
        if (mask != View::InsideAll) {
            const float half = static_cast<float>(h);
            const vec3 centre = {static_cast<float>(x0 + h), static_cast<float>(node.minimum + node.maximum) * 8.0f,
                                 static_cast<float>(z0 + h)};
            const float spread = static_cast<float>(node.maximum - node.minimum) * 8.0f;
            mask = View::ClassifySphereSq(centre, worldPlanes, mask, spread * spread + 2.0f * half * half);
            if (mask == View::Outside) {
                node.countsAndMarks |= CulledMark;
                return;
            }
        }
        node.countsAndMarks &= static_cast<uint8_t>(~CulledMark);
        if (!bound) {
            bool same;
            const int t = ViewerTextureLevel(x0, z0, c, &same);
            if (same && t >= c) {
                BindNodeTexture(x0, z0, t);
                bound = true;
            }
        }
    } else {
        if ((node.countsAndMarks & CulledMark) != 0) return;
        if (std::max(std::abs(passX - (x0 + h)), std::abs(passZ - (z0 + h))) - h > passRadius) return;
    }

    for (int i = 0; i < 4; ++i) {
        if ((node.enabled & ChildFlag(i)) == 0) continue;
        const qcorner child = ChildCorner(record, node, i);
        RenderSquare(*child.square, child, mask, bound, pass);
    }
    if ((node.enabled & ChildFlags) == ChildFlags) return;

    if (pass == TexturedPass && !bound) {
        bool same;
        BindNodeTexture(x0, z0, std::max(ViewerTextureLevel(x0, z0, c, &same), c));
    }
    DrawQuadrants(node, record);
}

void StartTextureGeneration() {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void StopTextureGeneration() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

// The tiling grain added over the nodes near the viewer, without fog (it would be added twice);
// fog comes back as the depth pass had it.
void DrawDetailPass(qsquare& root) {
    const bool fogged = glIsEnabled(GL_FOG) == GL_TRUE;
    glDisable(GL_FOG);
    Render::SetTexture(detailTexture.get());
    Render::EnableAdditiveBlend();
    Render::ApplyState();
    current = {nullptr, 0, 0, 0};
    const float repeat = 1.0f / DetailRepeat;
    const int sx = GetViewerX() & -DetailRepeat, sz = GetViewerZ() & -DetailRepeat;
    const GLfloat sPlane[4] = {repeat, 0.0f, 0.0f, -static_cast<float>(sx) * repeat};
    const GLfloat tPlane[4] = {0.0f, 0.0f, repeat, -static_cast<float>(sz) * repeat};
    SetPlanes(sPlane, tPlane);
    passX = GetViewerX();
    passZ = GetViewerZ();
    passRadius = DetailRadius;
    RenderSquare(root, GetRootCorner(), 0, false, DetailPass);
    Render::DisableAdditiveBlend();
    Render::ApplyState();
    if (fogged) glEnable(GL_FOG);
}

}  // namespace

void Render(View& view) {
    if (view.viewCounter != lastViewCounter) {
        lastViewCounter = view.viewCounter;
        triangleCount = 0;
        CheckHeap();
    }
    qsquare* root = GetRoot();
    if (root == nullptr) return;
    textureDivisor = std::clamp(Config::GetInt("TextureDetailSlider"), SmallestDivisor, LargestDivisor);
    if (Config::GetBool("F4Pressed")) detailTexture.reset();
    // Loaded only for a detail pass, and before any state changes: a missing file throws.
    const bool detailPass = Config::GetBool("DetailMapping");
    if (detailPass && detailTexture == nullptr) {
        detailTexture.reset(Render::NewTexture("detail.psd", false, true, true, true));
    }

    glColor3f(1.0f, 1.0f, 1.0f);
    Render::SetTexture(nullptr);
    Render::DisableAdditiveBlend();
    Render::ApplyState();
    current = {nullptr, 0, 0, 0};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScalef(1.0f, VertexYScale, 1.0f);
    StartTextureGeneration();
    std::copy(std::begin(view.planes), std::end(view.planes), worldPlanes);
    View::TransformPlanes(worldPlanes, view.worldToCamera);

    RenderSquare(*root, GetRootCorner(), 0, Config::GetBool("NoTerrainTexture"), TexturedPass);
    if (detailPass) DrawDetailPass(*root);

    StopTextureGeneration();
    glPopMatrix();
}

void RenderProjected(View&, const vec3& centre, float radius) {
    qsquare* root = GetRoot();
    if (root == nullptr) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScalef(1.0f, VertexYScale, 1.0f);
    passX = NearestUnit(centre.x);
    passZ = NearestUnit(centre.z);
    passRadius = NearestUnit(radius + 0.5f);
    RenderSquare(*root, GetRootCorner(), 0, false, ProjectedPass);
    glPopMatrix();
}

void CloseRendering() { detailTexture.reset(); }

int GetTriangleCount() { return triangleCount; }

int GetTextureDivisor() { return textureDivisor; }

int TextureLevel(int vx, int vz, int divisor, int x0, int z0, int c, bool* same) {
    const int size = 1 << c;
    if (x0 <= vx && vx <= x0 + size && z0 <= vz && vz <= z0 + size) {
        *same = false;
        return FinestTextureLevel;
    }
    const int gx = x0 - vx >= 0 ? x0 - vx : vx - x0 - size;
    const int gz = z0 - vz >= 0 ? z0 - vz : vz - z0 - size;
    const int a = gx >= gz ? std::abs(vx - x0) : std::abs(vz - z0);
    const int b = gx >= gz ? std::abs(vx - x0 - size) : std::abs(vz - z0 - size);
    const int level = LevelForDistance(std::min(a, b), divisor);
    *same = LevelForDistance(std::max(a, b), divisor) == level;
    return level;
}

}  // namespace TerrainMesh
