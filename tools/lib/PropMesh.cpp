/*
 * Turns triangles and quads into textured mesh faces. A lit face is first turned outward, then its
 * normal gives a light level, the level picks a band, and the band fixes the rows its texture
 * coordinates may use. The banded, projected and strip routes differ only in how they work out
 * coordinates, and all end in AddMapped, which appends to the part. PaintBands lays out its image
 * by the same band arithmetic, so a mesh and its texture must be made from the same Bands.
 */
#include "tools/lib/PropMesh.h"

#include <algorithm>
#include <cmath>

#include "core/Bitmap.h"
#include "tools/lib/TextureSynth.h"

namespace PropMesh {
namespace {

constexpr float Margin = 1.5f;  // texels kept clear at a band's edges, for filtering

vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

}  // namespace

const vec3 Sun = Unit({-0.35f, 0.75f, -0.55f});

// The offsets stretch the useful range over 0..1: a face straight down gets 0.30 - 0.12 = 0.18,
// which maps to 0, while one facing the sun gets about 1.01, which the clamp brings back to 1.
float Light(const vec3& normal) {
    const float lit = 0.30f + 0.62f * std::max(0.0f, vec3::Dot(normal, Sun)) + 0.12f * normal.y;
    return std::clamp((lit - 0.18f) / 0.82f, 0.0f, 1.0f);
}

vec3 Normal(const vec3& a, const vec3& b, const vec3& c) { return Unit(vec3::Cross(b - a, c - a)); }

void FaceOutward(const vec3& a, vec3& b, vec3& c, const vec3& outward) {
    if (vec3::Dot(vec3::Cross(b - a, c - a), outward) < 0.0f) std::swap(b, c);
}

// Full light would index one past the end: with 4 bands, 1.0 gives 4, clamped to 3.
int Bands::BandFor(float light) const { return std::clamp(static_cast<int>(light * static_cast<float>(count)), 0, count - 1); }

void AddTriangle(MeshFile::Part& part, const Bands& bands, int band, const vec3& a, const vec3& b, const vec3& c,
                 float shift) {
    const vec3 p[3] = {a, b, c};
    // Along the longest edge, across it in the face's plane: the face is narrowest across.
    int longest = 0;
    // Edge k runs from corner k to the next, wrapping round. The height over the longest edge is
    // the triangle's smallest, so laying that edge along the band needs the least room across it.
    for (int k = 1; k < 3; ++k) {
        if (vec3::MagnitudeSquared(p[(k + 1) % 3] - p[k]) > vec3::MagnitudeSquared(p[(longest + 1) % 3] - p[longest]))
            longest = k;
    }
    const vec3 along = Unit(p[(longest + 1) % 3] - p[longest]);
    const vec3 across = Unit(vec3::Cross(Normal(a, b, c), along));
    float pu[3], pv[3];
    for (int k = 0; k < 3; ++k) {
        pu[k] = vec3::Dot(p[k] - a, along) * bands.texelsPerUnit;
        pv[k] = vec3::Dot(p[k] - a, across) * bands.texelsPerUnit;
    }
    const float lo = std::min({pv[0], pv[1], pv[2]}), hi = std::max({pv[0], pv[1], pv[2]});
    const float room = static_cast<float>(bands.BandRows()) - 2.0f * Margin;
    // Only the direction across is shrunk. In a band of 64 rows the room is 61, so a face 80
    // texels across is scaled by 0.7625 while its length keeps the material's scale.
    const float squeeze = hi - lo > room ? room / (hi - lo) : 1.0f;
    const float slack = room - (hi - lo) * squeeze;
    // A face narrower than the room is also moved across the band by a fraction taken from shift:
    // 10 gives 6.18, so 0.18 of the slack. The fraction stays below 1, which keeps the face within
    // the margins.
    const float top = static_cast<float>(band * bands.BandRows()) + Margin + fmodf(fabsf(shift) * 0.618f, 1.0f) * slack;
    MeshFile::TexCoord t[3];
    for (int k = 0; k < 3; ++k) {
        // u may run outside 0..1 and relies on the texture repeating along the band; v must not
        // leave the band, or a neighbouring light would show.
        t[k].u = (pu[k] + shift) / static_cast<float>(bands.columns);
        t[k].v = (top + (pv[k] - lo) * squeeze) / static_cast<float>(bands.rows);
    }
    AddMapped(part, bands.texture, p, t);
}

// b and c are copies because they may be swapped. The swap has to come before the normal is taken,
// or the face would get the light of its back.
void AddLit(MeshFile::Part& part, const Bands& bands, const vec3& a, vec3 b, vec3 c, const vec3& outward, float shift) {
    FaceOutward(a, b, c, outward);
    AddTriangle(part, bands, bands.BandFor(Light(Normal(a, b, c))), a, b, c, shift);
}

void AddProjected(MeshFile::Part& part, const std::string& texture, float unitsPerTile, const vec3& a, const vec3& b,
                  const vec3& c) {
    const vec3 n = Normal(a, b, c);
    const float ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
    const vec3 p[3] = {a, b, c};
    MeshFile::TexCoord t[3];
    for (int k = 0; k < 3; ++k) {
        // Drops the axis the normal leans to most, ties going to y and then x. Coordinates depend
        // on world position alone, so faces sharing an axis meet without a seam; -y keeps the
        // image upright, as v grows downwards.
        if (ay >= ax && ay >= az) t[k] = {p[k].x, p[k].z};
        else if (ax >= az) t[k] = {p[k].z, -p[k].y};
        else t[k] = {p[k].x, -p[k].y};
        t[k].u /= unitsPerTile;
        t[k].v /= unitsPerTile;
    }
    AddMapped(part, texture, p, t);
}

void AddStrip(MeshFile::Part& part, const Bands& bands, int band, const vec3& p0, const vec3& p1, const vec3& p2,
              const vec3& p3, float u0, float u1) {
    const vec3 edge = p1 - p0;
    const float length = vec3::Magnitude(edge);
    // Projects a corner onto the bottom edge, so p0 gives u0 and p1 gives u1, and a slanted side
    // is not sheared. The edge must have some length.
    auto u = [&](const vec3& p) { return u0 + vec3::Dot(p - p0, edge) / (length * length) * (u1 - u0); };
    const float bandRows = static_cast<float>(bands.BandRows()), rows = static_cast<float>(bands.rows);
    // Half a texel in from the band's edges lies on the centres of its outer rows, for instance
    // 64.5 and 127.5 for band 1 of 64 rows.
    const float vTop = (static_cast<float>(band) * bandRows + 0.5f) / rows;
    const float vBottom = (static_cast<float>(band + 1) * bandRows - 0.5f) / rows;
    AddMapped(part, bands.texture, {p0, p1, p2}, {{u(p0), vBottom}, {u(p1), vBottom}, {u(p2), vTop}});
    AddMapped(part, bands.texture, {p0, p2, p3}, {{u(p0), vBottom}, {u(p2), vTop}, {u(p3), vTop}});
}

// Each face gets three vertices of its own, indexed by the sizes before the push. Indices have 16
// bits, so a part must stay within 65536 vertices, or 21845 faces.
void AddMapped(MeshFile::Part& part, const std::string& texture, const vec3 (&p)[3], const MeshFile::TexCoord (&t)[3]) {
    MeshFile::Face face;
    face.textured = true;
    face.texture = texture;
    for (int k = 0; k < 3; ++k) {
        face.vertex[k] = static_cast<uint16_t>(part.vertices.size());
        face.texCoord[k] = static_cast<uint16_t>(part.texCoords.size());
        part.vertices.push_back(p[k]);
        part.texCoords.push_back(t[k]);
    }
    part.faces.push_back(face);
}


TextureSynth::Colour Tinted(TextureSynth::Colour c, TextureSynth::Colour tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b}; }

// rows must be a multiple of count, or the rows left over would ask paint for a band past the
// last.
std::unique_ptr<bitmap32> PaintBands(const Bands& bands, const std::function<TextureSynth::Colour(int, int, int)>& paint) {
    auto image = std::make_unique<bitmap32>(bands.columns, bands.rows);
    const int bandRows = bands.BandRows();
    for (int y = 0; y < bands.rows; ++y)
        for (int x = 0; x < bands.columns; ++x)
            image->pixels[static_cast<size_t>(y) * bands.columns + x] = TextureSynth::Pixel(paint(y / bandRows, x, y % bandRows));
    return image;
}

}  // namespace PropMesh
