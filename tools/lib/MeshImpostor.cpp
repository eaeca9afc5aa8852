/*
 * Rasterises a prop's triangles in software, with a depth buffer deciding which face shows. Render
 * finds each face's texture and hands both to DrawFace, which projects the face, walks the pixels
 * of its bounding box and paints those inside with a bilinear sample. All faces share one canvas
 * and one depth buffer, so their order matters only where depths tie.
 */
#include "tools/lib/MeshImpostor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Bitmap.h"
#include "tools/lib/PropCanvas.h"
#include "tools/lib/TextureSynth.h"

namespace MeshImpostor {
namespace {

using TextureSynth::Colour;

// A texel of image at (u, v) in texture widths and heights, bilinear and wrapping as the game's
// tiling textures do.
Colour Sample(const bitmap32& image, float u, float v) {
    // The half puts whole numbers at texel centres: with a width of 4, u = 0 gives x = -0.5, an
    // even blend of texels -1 and 0, and at() wraps -1 to 3.
    const float x = u * static_cast<float>(image.width) - 0.5f, y = v * static_cast<float>(image.height) - 0.5f;
    const float fx = floorf(x), fy = floorf(y);
    const float tx = x - fx, ty = y - fy;
    auto at = [&image](int i, int j) {
        i = ((i % image.width) + image.width) % image.width;
        j = ((j % image.height) + image.height) % image.height;
        return TextureSynth::Hex(image.pixels[static_cast<size_t>(j) * image.width + i] >> 8);
    };
    const int i = static_cast<int>(fx), j = static_cast<int>(fy);
    return TextureSynth::Mix(TextureSynth::Mix(at(i, j), at(i + 1, j), tx), TextureSynth::Mix(at(i, j + 1), at(i + 1, j + 1), tx), ty);
}

// The pointer is borrowed from the prop, and null when no texture has the name.
const bitmap32* TextureOf(const PropMesh::Prop& prop, const std::string& name) {
    for (const PropMesh::Texture& texture : prop.textures)
        if (texture.name == name) return texture.image.get();
    return nullptr;
}

struct Projected {
    float i, j;   // canvas point
    float depth;  // along the view: x
};

void DrawFace(PropCanvas::Canvas& canvas, std::vector<float>& depths, const MeshFile::Part& part, const MeshFile::Face& face,
              const bitmap32& texture) {
    Projected p[3];
    for (int k = 0; k < 3; ++k) {
        const vec3& v = part.vertices[face.vertex[k]];
        // z runs right from the canvas's middle and y up from its bottom, so rows are counted down
        // from the height.
        p[k] = {(v.z + canvas.width * 0.5f) * canvas.scale, (canvas.height - v.y) * canvas.scale, v.x};
    }
    // Twice the signed area. Dividing by it makes the weights positive inside for either winding,
    // so both sides of a face are drawn; a face seen edge-on has no area and must be skipped
    // before the division.
    const float area = (p[1].i - p[0].i) * (p[2].j - p[0].j) - (p[2].i - p[0].i) * (p[1].j - p[0].j);
    if (fabsf(area) < 1e-9f) return;
    const int i0 = std::max(0, static_cast<int>(floorf(std::min({p[0].i, p[1].i, p[2].i}))));
    const int i1 = std::min(canvas.columns - 1, static_cast<int>(ceilf(std::max({p[0].i, p[1].i, p[2].i}))));
    const int j0 = std::max(0, static_cast<int>(floorf(std::min({p[0].j, p[1].j, p[2].j}))));
    const int j1 = std::min(canvas.rows - 1, static_cast<int>(ceilf(std::max({p[0].j, p[1].j, p[2].j}))));
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const float x = static_cast<float>(i) + 0.5f, y = static_cast<float>(j) + 0.5f;
            float w[3];
            for (int k = 0; k < 3; ++k) {
                const Projected& a = p[(k + 1) % 3];
                const Projected& b = p[(k + 2) % 3];
                w[k] = ((b.i - a.i) * (y - a.j) - (x - a.i) * (b.j - a.j)) / area;
            }
            // Zero counts as inside, so a pixel centre on an edge shared by two faces is not left
            // as a gap.
            if (w[0] < 0.0f || w[1] < 0.0f || w[2] < 0.0f) continue;
            const float depth = w[0] * p[0].depth + w[1] * p[1].depth + w[2] * p[2].depth;
            float& nearest = depths[static_cast<size_t>(j) * canvas.columns + i];
            // The view runs along +x, so the smaller x is nearer; on a tie the face drawn first
            // stays.
            if (depth >= nearest) continue;
            nearest = depth;
            float u = 0.0f, v = 0.0f;
            for (int k = 0; k < 3; ++k) {
                u += w[k] * part.texCoords[face.texCoord[k]].u;
                v += w[k] * part.texCoords[face.texCoord[k]].v;
            }
            canvas.Paint(i, j, Sample(texture, u, v));
        }
    }
}

}  // namespace

std::unique_ptr<bitmap32> Render(const PropMesh::Prop& prop, int columns, int rows, float width, float height) {
    PropCanvas::Canvas canvas(columns, rows, width, height);
    std::vector<float> depths(static_cast<size_t>(canvas.columns) * canvas.rows, std::numeric_limits<float>::max());
    Colour fill = {0.1f, 0.15f, 0.1f};
    for (const MeshFile::Part& part : prop.mesh.parts) {
        for (const MeshFile::Face& face : part.faces) {
            // Untextured faces are left out as well.
            const bitmap32* texture = face.textured ? TextureOf(prop, face.texture) : nullptr;
            if (texture != nullptr) DrawFace(canvas, depths, part, face, *texture);
        }
    }
    return PropCanvas::Finish(canvas, fill);
}

}  // namespace MeshImpostor
