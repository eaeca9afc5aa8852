#include "tools/lib/RockMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "core/Bitmap.h"
#include "tools/lib/PropNoise.h"
#include "tools/lib/PropPalette.h"
#include "tools/lib/Synth.h"
#include "tools/lib/TextureSynth.h"

namespace RockMesh {
namespace {

using TextureSynth::Hex;
using TextureSynth::Mix;
using TextureSynth::Colour;

// A texture per light level: RockLevels of rock from shade to sun, then snow in shade and sun.
constexpr int RockLevels = 5;
constexpr int Levels = RockLevels + 2;
constexpr int TileSize = 64;         // texels of a tiling texture
constexpr float UnitsPerTile = 2.0f;
constexpr float SnowSlope = 0.72f;      // faces whose normal rises more than this hold snow
constexpr int Subdivisions = 2;

using Triangle = std::array<int, 3>;

struct Sphere {
    std::vector<vec3> points;
    std::vector<Triangle> faces;
};

// The icosahedron's faces split Subdivisions times, every point on the unit sphere.
Sphere Icosphere() {
    const float t = (1.0f + sqrtf(5.0f)) * 0.5f;
    Sphere s;
    s.points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    s.faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (vec3& p : s.points) vec3::Normalize(p);
    for (int level = 0; level < Subdivisions; ++level) {
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&s, &middles](int a, int b) {
            const std::pair<int, int> key = {std::min(a, b), std::max(a, b)};
            auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            vec3 m = (s.points[a] + s.points[b]) * 0.5f;
            vec3::Normalize(m);
            s.points.push_back(m);
            return middles[key] = static_cast<int>(s.points.size() - 1);
        };
        std::vector<Triangle> finer;
        for (const Triangle& f : s.faces) {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        s.faces.swap(finer);
    }
    return s;
}

// Layers: a value stepped into ledges of height step, each rising steeply at its front.
float Terrace(float y, float step, float sharpness) {
    const float t = y / step, floor = floorf(t);
    return (floor + powf(t - floor, sharpness)) * step;
}

// Flat breaks across the rock: planes at a distance from its centre that cut it as a chisel
// would, so it has faces and edges rather than the roundness of a pebble.
struct Cut {
    vec3 normal;
    float distance;
};

std::vector<Cut> Cuts(uint32_t seed, int count, float reach) {
    Synth::Noise random(seed);
    std::vector<Cut> cuts;
    for (int i = 0; i < count; ++i) {
        vec3 normal = {random.White(), random.White() * 0.8f, random.White()};
        vec3::Normalize(normal);
        cuts.push_back({normal, reach + 0.2f * random.Uniform()});
    }
    return cuts;
}

// The distance from the centre to the surface of the cut sphere along direction.
float CutRadius(const vec3& direction, const std::vector<Cut>& cuts) {
    float radius = 1.0f;
    for (const Cut& cut : cuts) {
        const float facing = vec3::Dot(direction, cut.normal);
        if (facing > 0.05f) radius = std::min(radius, cut.distance / facing);
    }
    return radius;
}

// Moves a point of the unit sphere out to the rock's surface.
vec3 Surface(const vec3& direction, const Shape& shape, const std::vector<Cut>& cuts) {
    const float lumps = PropNoise::Fractal(direction.x * 2.2f, direction.y * 2.2f, direction.z * 2.2f, 4, 0.5f, shape.seed);
    vec3 p = direction * (CutRadius(direction, cuts) * (1.0f + 0.02f * lumps));
    p = {p.x * shape.size.x * 0.5f, p.y * shape.size.y * 0.5f, p.z * shape.size.z * 0.5f};
    switch (shape.kind) {
        case Kind::Boulder:
            p.y = std::max(p.y, -0.3f * shape.size.y);  // a flattened underside
            break;
        case Kind::Slab:
            p.y = Terrace(p.y + 0.04f * shape.size.y * PropNoise::Value(p.x, p.z, shape.seed + 3), shape.size.y * 0.22f, 3.0f);
            p.y = std::min(p.y, shape.size.y * 0.36f + 0.05f * p.x);  // a tilted, flat top
            break;
        case Kind::Crag: {
            const float base = PropNoise::Clamp01(0.5f - p.y / shape.size.y);  // 1 at its foot
            p.x *= 1.0f + 0.45f * base;
            p.z *= 1.0f + 0.45f * base;
            p.x += 0.18f * p.y;  // leaning back from its face
            p.x = std::min(p.x, shape.size.x * 0.34f + 0.06f * PropNoise::Value(p.y * 2.0f, p.z * 2.0f, shape.seed + 4));
            p.y = Terrace(p.y, shape.size.y * 0.16f, 1.8f);
            break;
        }
    }
    return p;
}

// The texture of a face: snow where it turns up to the sky, else rock by its light.
int LevelOf(const vec3& normal) {
    const float light = PropMesh::Light(normal);
    if (normal.y > SnowSlope) return RockLevels + (light > 0.7f ? 1 : 0);
    return std::clamp(static_cast<int>(light * RockLevels), 0, RockLevels - 1);
}

float Brightness(int level) { return 0.36f + 0.74f * static_cast<float>(level) / static_cast<float>(RockLevels - 1); }

float Tile(int i) { return static_cast<float>(i); }

Colour Snow(bool lit, int x, int y, uint32_t seed) {
    const Colour sunny = Hex(PropPalette::SnowLit), shade = Hex(PropPalette::SnowShade);
    const float drift = PropNoise::Fractal(Tile(x) / 16.0f, Tile(y) / 16.0f, 3, 0.5f, seed, TileSize / 16);
    return Mix(shade, sunny, lit ? 0.85f : 0.35f) * (0.96f + 0.05f * drift);
}

// The rocks' own colours at a texel of their tile, before the light.
Colour Granite(int x, int y, uint32_t seed) {
    const float fx = Tile(x), fy = Tile(y);
    const float tone = PropNoise::Fractal(fx / 16.0f, fy / 16.0f, 3, 0.55f, seed, TileSize / 16);
    const float grain = PropNoise::Hash(x, y, 0, seed + 1);
    const float mottle = PropNoise::Value(fx / 4.0f, fy / 4.0f, seed + 3, TileSize / 4);
    Colour stone = Mix(Hex(0x77767a), Hex(0x9a9894), 0.5f + 0.35f * tone + 0.15f * mottle);
    if (grain > 0.9f) stone = Mix(stone, Hex(0x2c2c30), 0.3f);       // dark mica
    else if (grain < 0.08f) stone = Mix(stone, Hex(0xd0cec8), 0.3f);  // feldspar
    const float lichen = PropNoise::Fractal(fx / 8.0f, fy / 8.0f, 3, 0.6f, seed + 2, TileSize / 8);
    if (lichen > 0.6f) stone = Mix(stone, Hex(0x8f8a4a), 0.5f);
    return stone;
}

Colour Schist(int x, int y, uint32_t seed) {
    const float fx = Tile(x), fy = Tile(y);
    const float warp = PropNoise::Fractal(fx / 16.0f, fy / 16.0f, 3, 0.5f, seed, TileSize / 16);
    const float layers = sinf(2.0f * 3.14159265f * 6.0f * fy / TileSize + 2.5f * warp);
    Colour stone = Mix(Hex(0x4a4540), Hex(0x746c60), 0.5f + 0.5f * layers);
    const float sheen = PropNoise::Hash(x / 2, y, 1, seed + 1);
    if (sheen > 0.9f) stone = Mix(stone, Hex(0xa8a396), 0.5f);
    return stone * (0.92f + 0.12f * PropNoise::Hash(x, y, 2, seed + 2));
}

Colour Gneiss(int x, int y, uint32_t seed) {
    const float fx = Tile(x), fy = Tile(y);
    const float warp = PropNoise::Fractal(fx / 16.0f, fy / 16.0f, 3, 0.5f, seed, TileSize / 16);
    const float bands = 0.5f + 0.5f * sinf(2.0f * 3.14159265f * 4.0f * fy / TileSize + 4.0f * warp);
    Colour stone = Mix(Hex(0x5c4f47), Hex(0x9a8c7e), bands);
    const float rust = PropNoise::Fractal(fx / 16.0f, fy / 16.0f, 3, 0.5f, seed + 1, TileSize / 16);
    if (rust > 0.45f) stone = Mix(stone, Hex(0x8a5636), PropNoise::Clamp01((rust - 0.45f) * 3.0f) * 0.5f);
    return stone * (0.9f + 0.15f * PropNoise::Hash(x, y, 2, seed + 2));
}

// A tiling texture of the rock (levels below RockLevels) or of its snow, in its level's light.
std::unique_ptr<bitmap32> PaintLevel(Kind kind, int level, uint32_t seed) {
    auto image = std::make_unique<bitmap32>(TileSize, TileSize);
    for (int y = 0; y < TileSize; ++y) {
        for (int x = 0; x < TileSize; ++x) {
            Colour colour;
            if (level >= RockLevels) {
                colour = Snow(level > RockLevels, x, y, seed + 9);
            } else {
                const Colour stone = kind == Kind::Boulder ? Granite(x, y, seed) : kind == Kind::Slab ? Schist(x, y, seed) : Gneiss(x, y, seed);
                // Shade is bluer, sunlight warmer.
                const Colour tint = Mix(Hex(0xb8c4dc), Hex(0xfff4e6), static_cast<float>(level) / (RockLevels - 1));
                colour = PropMesh::Tinted(stone, tint) * Brightness(level);
            }
            image->pixels[static_cast<size_t>(y) * TileSize + x] = TextureSynth::Pixel(colour);
        }
    }
    return image;
}

std::string TextureName(const Shape& shape, int level) {
    if (level < RockLevels) return shape.name + "_" + shape.stone + std::to_string(level) + ".psd";
    return shape.name + "_snow" + std::to_string(level - RockLevels) + ".psd";
}

}  // namespace

PropMesh::Prop Make(const Shape& shape) {
    const Sphere sphere = Icosphere();
    std::vector<vec3> points;
    const std::vector<Cut> cuts = Cuts(shape.seed + 1, shape.kind == Kind::Crag ? 16 : 13, shape.kind == Kind::Crag ? 0.6f : 0.72f);
    for (const vec3& direction : sphere.points) points.push_back(Surface(direction, shape, cuts));
    float lowest = 0.0f, highest = 0.0f;
    for (const vec3& p : points) lowest = std::min(lowest, p.y), highest = std::max(highest, p.y);
    const float sink = 0.25f * (highest - lowest);
    for (vec3& p : points) p.y -= lowest + sink;

    std::vector<MeshFile::Part> parts(Levels);
    const vec3 centre = {0.0f, (highest - lowest) * 0.5f - sink, 0.0f};
    for (const Triangle& f : sphere.faces) {
        vec3 a = points[f[0]], b = points[f[1]], c = points[f[2]];
        PropMesh::FaceOutward(a, b, c, (a + b + c) * (1.0f / 3.0f) - centre);
        const int level = LevelOf(PropMesh::Normal(a, b, c));
        PropMesh::AddProjected(parts[static_cast<size_t>(level)], TextureName(shape, level), UnitsPerTile, a, b, c);
    }
    PropMesh::Prop prop;
    for (MeshFile::Part& part : parts)
        if (!part.faces.empty()) prop.mesh.parts.push_back(std::move(part));
    for (int level = 0; level < Levels; ++level) prop.textures.push_back({TextureName(shape, level), PaintLevel(shape.kind, level, shape.seed + 100)});
    return prop;
}

}  // namespace RockMesh
