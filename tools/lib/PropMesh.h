#pragma once
// Building the props' meshes. The game draws meshes unlit, so their light is in their textures,
// chosen per face by the light its normal catches from the props' one sun. Either a texture is a
// stack of bands, the same material painted darker to lighter from the top band down, and each
// face takes the band of its light: mapped into it by its own plane (the direction in which it
// is narrowest across the band), so any face that fits a band shows the material at its scale,
// while long thin strips (logs, roof courses) fill a band across and repeat along it. Or each
// light has a tiling texture (and a part) of its own, projected from the world, so neighbouring
// faces of one light join without a seam.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "tools/lib/TextureSynth.h"
#include "world/MeshFile.h"

class bitmap32;

namespace PropMesh {

// Towards the sun, from the upper left of the usual view: high in the south-west.
extern const vec3 Sun;

// 0 (facing away, in shade) .. 1 (facing the sun) for a unit normal, with light from the sky
// above counting a little.
float Light(const vec3& normal);

// The unit normal of the triangle a, b, c, counter-clockwise seen from its front.
vec3 Normal(const vec3& a, const vec3& b, const vec3& c);
// Swaps b and c when the triangle a, b, c faces against outward, so its normal points outward.
void FaceOutward(const vec3& a, vec3& b, vec3& c, const vec3& outward);

struct Bands {
    int columns, rows;    // of the texture
    int count;            // bands, each rows / count texels high
    float texelsPerUnit;  // the material's scale on the faces
    std::string texture;  // the file the faces name

    int BandRows() const { return rows / count; }
    // The band of a light level from Light, the lowest band for the least light.
    int BandFor(float light) const;
};

// Adds the triangle to part in band band: mapped by its own plane at the bands' scale, moved
// along the band by shift texels (so neighbouring faces do not repeat the same texels), shrunk
// across the band when it would not fit.
void AddTriangle(MeshFile::Part& part, const Bands& bands, int band, const vec3& a, const vec3& b, const vec3& c,
                 float shift);
// Adds the triangle facing outward in the band of the light it catches.
void AddLit(MeshFile::Part& part, const Bands& bands, const vec3& a, vec3 b, vec3 c, const vec3& outward, float shift);
// Adds the triangle with a tiling texture unitsPerTile world units across, projected from the
// world along the axis its normal is nearest (the image upright on the sides).
void AddProjected(MeshFile::Part& part, const std::string& texture, float unitsPerTile, const vec3& a, const vec3& b,
                  const vec3& c);
// Adds the quad p0 p1 p2 p3 (p0 -> p1 its bottom edge, p3 above p0) as two triangles filling
// band band across, from u0 to u1 (in texture widths) along it.
void AddStrip(MeshFile::Part& part, const Bands& bands, int band, const vec3& p0, const vec3& p1, const vec3& p2,
              const vec3& p3, float u0, float u1);
// Adds the triangle with the texture coordinates given.
void AddMapped(MeshFile::Part& part, const std::string& texture, const vec3 (&p)[3], const MeshFile::TexCoord (&t)[3]);

// c lit by light of colour tint, channel by channel.
TextureSynth::Colour Tinted(TextureSynth::Colour c, TextureSynth::Colour tint);

// A texture of bands: paint(band, x, y) gives texel (x, y) of band band (y counted within it).
std::unique_ptr<bitmap32> PaintBands(const Bands& bands, const std::function<TextureSynth::Colour(int, int, int)>& paint);

// A prop's mesh with the textures its faces name.
struct Texture {
    std::string name;
    std::unique_ptr<bitmap32> image;
};
struct Prop {
    MeshFile::Mesh mesh;
    std::vector<Texture> textures;
};

}  // namespace PropMesh
