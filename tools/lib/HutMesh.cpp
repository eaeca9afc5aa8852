/*
 * Builds a log cabin as four mesh parts, each with one texture: logs, roof, stone and details.
 * Walls, roof and stone are laid as strips through Course, which stretches one band over the
 * height of a course and repeats it along the length; door, windows and log ends are cut from an
 * atlas through Decal. A face gets its light by choosing a band or an atlas cell from the way it
 * faces, and the painters bake that brightness in. The dimensions follow from a few constants, so
 * walls, gables and roof stay joined when one of them changes. The random stream in Make only
 * shifts textures; the shape is fixed.
 */
#include "tools/lib/HutMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Bitmap.h"
#include "tools/lib/PropNoise.h"
#include "tools/lib/PropPalette.h"
#include "tools/lib/Synth.h"
#include "tools/lib/TextureSynth.h"

namespace HutMesh {
namespace {

using MeshFile::Part;
using MeshFile::TexCoord;
using PropMesh::Bands;
using TextureSynth::Hex;
using TextureSynth::Mix;
using TextureSynth::Colour;

// The cabin, in world units: x along the ridge, z across it.
constexpr float Length = 5.2f, Depth = 4.0f;
constexpr float Log = 0.3f;            // a log's thickness, a course of the walls
constexpr int WallCourses = 7;
constexpr float WallBottom = 0.35f;    // on the plinth
// 0.35 + 7 * 0.3 = 2.45.
constexpr float Eave = WallBottom + WallCourses * Log;
constexpr float Protrude = 0.25f;      // the logs' ends past the corners
constexpr float Pitch = 0.7813f;       // rise per run of the roof: 38 degrees
constexpr float Overhang = 0.5f;
constexpr float RoofThickness = 0.28f;  // boards and snow
// Makes the roof's underside meet the wall tops: RoofUnder at z = Depth / 2 comes back to Eave,
// and the ridge lies at 4.01.
constexpr float RidgeUnder = Eave + Depth * 0.5f * Pitch;
constexpr float RidgeTop = RidgeUnder + RoofThickness;
constexpr float RoofHalfLength = Length * 0.5f + Overhang, RoofHalfDepth = Depth * 0.5f + Overhang;
// Without the gap the decals would share a plane with the logs and flicker against them.
constexpr float Inset = 0.02f;  // door and windows stand this far before the logs

constexpr int BandCount = 8;
// The roof's bands: snow on top in four lights, board edges under snow in two, the underside.
constexpr int RoofEdgeBand = 4, RoofUndersideBand = 6;

// Runs from 0.42 to 1.12; levels must be at least 2 because of the division.
float Brightness(int level, int levels) { return 0.42f + 0.7f * static_cast<float>(level) / static_cast<float>(levels - 1); }

// Full light would give levels itself, one past the last, hence the clamp: light 0.5 of 8 levels
// gives 4, light 1 gives 7.
int LevelFor(const vec3& normal, int levels) {
    return std::clamp(static_cast<int>(PropMesh::Light(normal) * static_cast<float>(levels)), 0, levels - 1);
}

// Takes a copy because Normalize changes its argument in place.
vec3 Unit(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// A strip whose band holds a course of height across units: the texture keeps its aspect along it.
void Course(Part& part, const Bands& bands, int band, const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3,
            float across, float u0) {
    // Deriving the scale from the course's height keeps texels square. A long wall's log is 0.3
    // high on 32 rows, so 106.7 texels per unit; its 5.7 units take 608 texels, or 2.375 repeats
    // of a 256-column texture.
    const float texelsPerUnit = static_cast<float>(bands.BandRows()) / across;
    // Measured on the edge p0 to p1 alone, so that edge must run along the course.
    const float length = vec3::Magnitude(p1 - p0);
    PropMesh::AddStrip(part, bands, band, p0, p1, p2, p3, u0, u0 + length * texelsPerUnit / static_cast<float>(bands.columns));
}

// A quad mapped to the texel rectangle (x0, y0)..(x1, y1) of a texture of columns x rows.
void Decal(Part& part, const std::string& texture, const vec3 (&p)[4], float x0, float y0, float x1, float y1, int columns,
           int rows) {
    const float c = static_cast<float>(columns), r = static_cast<float>(rows);
    // The corners are pulled in by half a texel so that filtering does not pick up the
    // neighbouring cell of the atlas. p starts at the lower left and goes round by the lower
    // right; the lower edge takes y1, as rows count downward.
    const TexCoord t[4] = {{(x0 + 0.5f) / c, (y1 - 0.5f) / r}, {(x1 - 0.5f) / c, (y1 - 0.5f) / r},
                           {(x1 - 0.5f) / c, (y0 + 0.5f) / r}, {(x0 + 0.5f) / c, (y0 + 0.5f) / r}};
    PropMesh::AddMapped(part, texture, {p[0], p[1], p[2]}, {t[0], t[1], t[2]});
    PropMesh::AddMapped(part, texture, {p[0], p[2], p[3]}, {t[0], t[2], t[3]});
}

// --- Logs ----------------------------------------------------------------------------------------

struct Trim {
    std::string texture;
    static constexpr int Columns = 256, Rows = 128;
    // Texel rectangles of the atlas.
    static constexpr float Door[4] = {0, 0, 64, 128};
    // Each rectangle is x0, y0, x1, y1 and must match the places PaintTrim passes to PaintWindow
    // and PaintLogEnd.
    static constexpr float WindowLit[4] = {64, 0, 128, 64}, WindowShade[4] = {64, 64, 128, 128};
    static constexpr float EndLit[4] = {128, 0, 160, 32}, EndShade[4] = {160, 0, 192, 32};
};

// A log's end seen from outward: lit or shaded by the way it faces.
void LogEnd(Part& part, const Trim& trim, const vec3& centre, const vec3& outward) {
    // side points to the right as seen from outside: for outward = +x it is -z. Decal's corner
    // order depends on this, or the picture would be mirrored.
    const vec3 side = Unit(vec3::Cross(YAxis, outward)) * (Log * 0.5f), up = {0, Log * 0.5f, 0};
    const bool lit = PropMesh::Light(outward) > 0.45f;
    const float* r = lit ? Trim::EndLit : Trim::EndShade;
    Decal(part, trim.texture, {centre - side - up, centre + side - up, centre + side + up, centre - side + up}, r[0], r[1], r[2],
          r[3], Trim::Columns, Trim::Rows);
}

// Lays each course as one flat strip; the square ends past the corners are what give the logs
// their thickness.
void LongWall(Part& logs, Part& trim, const Bands& bands, const Trim& t, float side, Synth::Noise& random) {
    const float z = side * Depth * 0.5f, reach = Length * 0.5f + Protrude;
    const vec3 outward = {0, 0, side};
    const int band = LevelFor(outward, BandCount);
    for (int k = 0; k < WallCourses; ++k) {
        const float y0 = WallBottom + static_cast<float>(k) * Log, y1 = y0 + Log;
        // The random start keeps the grain and cracks of neighbouring courses from lining up.
        Course(logs, bands, band, {-reach, y0, z}, {reach, y0, z}, {reach, y1, z}, {-reach, y1, z}, Log, random.Uniform());
        for (float end : {-reach, reach}) LogEnd(trim, t, {end, y0 + Log * 0.5f, z}, {end > 0 ? 1.0f : -1.0f, 0, 0});
    }
}

// Courses lie at the same heights as in LongWall, and both walls run Protrude past the corner, so
// the logs cross there.
void GableWall(Part& logs, Part& trim, const Bands& bands, const Trim& t, float side, Synth::Noise& random) {
    const float x = side * Length * 0.5f;
    const vec3 outward = {side, 0, 0};
    const int band = LevelFor(outward, BandCount);
    for (int k = 0; k < WallCourses; ++k) {
        const float y0 = WallBottom + static_cast<float>(k) * Log, y1 = y0 + Log, reach = Depth * 0.5f + Protrude;
        Course(logs, bands, band, {x, y0, -reach}, {x, y0, reach}, {x, y1, reach}, {x, y1, -reach}, Log, random.Uniform());
        for (float end : {-reach, reach}) LogEnd(trim, t, {x, y0 + Log * 0.5f, end}, {0, 0, end > 0 ? 1.0f : -1.0f});
    }
    // The gable: courses narrowing to the ridge under the roof.
    for (float y0 = Eave; y0 < RidgeUnder - 0.01f; y0 += Log) {
        // The last course is cut at the ridge: the sixth starts at 3.95 and is only 0.06 high. The
        // 0.01 in the loop's test keeps rounding from adding a sliver after it.
        const float y1 = std::min(y0 + Log, RidgeUnder);
        // Half-widths under the roof line: 2.0 at the eave, which is half the Depth, 1.62 one
        // course up, and 0 at the ridge.
        const float w0 = (RidgeUnder - y0) / Pitch, w1 = (RidgeUnder - y1) / Pitch;
        Course(logs, bands, band, {x, y0, -w0}, {x, y0, w0}, {x, y1, w1}, {x, y1, -w1}, Log, random.Uniform());
    }
}

// --- Roof ----------------------------------------------------------------------------------------

float RoofTop(float z) { return RidgeTop - fabsf(z) * Pitch; }
// Both roof heights are taken at a distance from the ridge, so the two slopes are mirror images
// and the thickness is vertical, not square to the slope.
float RoofUnder(float z) { return RidgeUnder - fabsf(z) * Pitch; }

void Roof(Part& roof, const Bands& bands) {
    const float x = RoofHalfLength;
    // Length of the slope from eave to ridge, 2.5 * 1.269 = 3.17; the snow band is stretched over
    // all of it.
    const float slope = RoofHalfDepth * sqrtf(1.0f + Pitch * Pitch);
    for (float side : {-1.0f, 1.0f}) {
        const float z = side * RoofHalfDepth;
        // The surface falls by Pitch per unit of |z|, so its normal leans outward by Pitch for
        // each unit up.
        const vec3 normal = Unit({0, 1, side * Pitch});
        // RoofEdgeBand doubles as the number of snow levels, which confines the result to bands 0
        // to 3.
        const int snow = LevelFor(normal, RoofEdgeBand);
        Course(roof, bands, snow, {-x, RoofTop(z), z}, {x, RoofTop(z), z}, {x, RidgeTop, 0}, {-x, RidgeTop, 0}, slope, 0.0f);
        Course(roof, bands, RoofUndersideBand, {-x, RoofUnder(z), z}, {x, RoofUnder(z), z}, {x, RidgeUnder, 0},
               {-x, RidgeUnder, 0}, slope, 0.0f);
        // The eave's edge and the verges at the gables: boards under the snow.
        const int eave = RoofEdgeBand + (PropMesh::Light({0, 0, side}) > 0.45f ? 1 : 0);
        Course(roof, bands, eave, {-x, RoofUnder(z), z}, {x, RoofUnder(z), z}, {x, RoofTop(z), z}, {-x, RoofTop(z), z},
               RoofThickness, 0.3f);
        // The verge climbs with the slope: its lower edge follows the underside from eave to
        // ridge, its upper edge the snow.
        for (float end : {-x, x}) {
            const int verge = RoofEdgeBand + (PropMesh::Light({end > 0 ? 1.0f : -1.0f, 0, 0}) > 0.45f ? 1 : 0);
            Course(roof, bands, verge, {end, RoofUnder(z), z}, {end, RidgeUnder, 0}, {end, RidgeTop, 0}, {end, RoofTop(z), z},
                   RoofThickness, 0.6f);
        }
    }
}

// --- Stone ---------------------------------------------------------------------------------------

// One course of stone round the box x0..x1, z0..z1 from y0 to y1.
void StoneRing(Part& stone, const Bands& bands, float x0, float x1, float z0, float z1, float y0, float y1,
               Synth::Noise& random) {
    // Only x and z of the corners are used. They go round in an order that makes outward point
    // away from the box, which holds while x0 < x1 and z0 < z1.
    const vec3 corners[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
    for (int k = 0; k < 4; ++k) {
        const vec3 a = corners[k], b = corners[(k + 1) % 4];
        // For the first side b - a is +x, whose cross product with y is +z; the sign turns it to
        // -z, out of the box.
        const vec3 outward = Unit(vec3::Cross(b - a, YAxis)) * -1.0f;
        const int band = LevelFor(outward, BandCount);
        // Passing the course's own height as across fits one row of stones into it, whether it is
        // a plinth 0.5 high or a chimney course of 0.38.
        Course(stone, bands, band, {a.x, y0, a.z}, {b.x, y0, b.z}, {b.x, y1, b.z}, {a.x, y1, a.z}, y1 - y0, random.Uniform());
    }
}

void Chimney(Part& stone, const Bands& bands, Synth::Noise& random) {
    // The chimney starts hidden in the roof: at its outer face, z = 1.2, the snow's surface is at
    // 3.36, above bottom at 3.1. Moving it further from the ridge needs a lower bottom, or a gap
    // would open beneath it.
    const float cx = -1.3f, cz = 0.9f, half = 0.3f, bottom = 3.1f, top = 5.0f;
    const int courses = 5;
    for (int k = 0; k < courses; ++k) {
        const float y0 = bottom + (top - bottom) * static_cast<float>(k) / courses;
        const float y1 = bottom + (top - bottom) * static_cast<float>(k + 1) / courses;
        StoneRing(stone, bands, cx - half, cx + half, cz - half, cz + half, y0, y1, random);
    }
    // The flue's dark mouth, ringed by the last course.
    Course(stone, bands, 0, {cx - half, top, cz - half}, {cx + half, top, cz - half}, {cx + half, top, cz + half},
           {cx - half, top, cz + half}, 2.0f * half, 0.0f);
}

// --- Door and windows ----------------------------------------------------------------------------

void DoorAndWindows(Part& trim, const Trim& t) {
    const float x = Length * 0.5f + Inset;
    // On the gable at +x, where the viewer's left is +z, so the corners start there. The door is
    // 0.9 by 1.8, the same one to two as its 64 by 128 texels.
    Decal(trim, t.texture, {{x, WallBottom, 0.45f}, {x, WallBottom, -0.45f}, {x, WallBottom + 1.8f, -0.45f}, {x, WallBottom + 1.8f, 0.45f}},
          Trim::Door[0], Trim::Door[1], Trim::Door[2], Trim::Door[3], Trim::Columns, Trim::Rows);
    for (float side : {-1.0f, 1.0f}) {
        const vec3 outward = {0, 0, side};
        const vec3 centre = {side < 0 ? -1.1f : 1.0f, 1.575f, side * (Depth * 0.5f + Inset)};
        // Seen from outside, the window's left is the side -(y x outward).
        const vec3 half = Unit(vec3::Cross(YAxis, outward)) * 0.425f, up = {0, 0.375f, 0};
        const float* r = PropMesh::Light(outward) > 0.45f ? Trim::WindowLit : Trim::WindowShade;
        Decal(trim, t.texture, {centre - half - up, centre + half - up, centre + half + up, centre - half + up}, r[0], r[1], r[2],
              r[3], Trim::Columns, Trim::Rows);
    }
}

// --- Textures ------------------------------------------------------------------------------------

// Weathered logs: round in section (lit from above), grain and cracks along them, dark chinks
// between them.
std::unique_ptr<bitmap32> PaintLogs(const Bands& bands, uint32_t seed) {
    return PropMesh::PaintBands(bands, [&](int band, int x, int y) {
        const float across = (static_cast<float>(y) + 0.5f) / static_cast<float>(bands.BandRows());
        // Darkens rows 0, 1, 30 and 31 of a band's 32; where two courses meet, their dark rows
        // join into one chink.
        if (across < 0.07f || across > 0.94f) return Hex(0x211810) * Brightness(band, BandCount);
        // A step of one band's height per band, so that each light level shows different logs.
        const float fx = static_cast<float>(x), fy = static_cast<float>(y + band * 32);
        // The cells are 16 texels long and 2.5 high, which draws the noise out into grain along
        // the log. The last argument is the texture's width in cells, 256 / 16.
        const float grain = 0.5f + 0.5f * PropNoise::Value(fx / 16.0f, fy / 2.5f, seed, 16);
        const float weather = PropNoise::Fractal(fx / 32.0f, fy / 8.0f, 3, 0.5f, seed + 1, 8);
        Colour wood = Mix(Hex(0x6e5238), Hex(0xae8c64), 0.35f + 0.4f * grain + 0.2f * weather);
        if (PropNoise::Value(fx / 8.0f, fy / 1.2f, seed + 2, 32) > 0.72f) wood = wood * 0.6f;  // cracks
        // Brightest, 1.07, at 0.35 of the way across, and down to about 0.53 near the far edge, so
        // the flat strip looks round.
        const float round = 0.65f + 0.42f * cosf(3.14159265f * (across - 0.35f));
        const Colour tint = Mix(Hex(0xb4c0dc), Hex(0xfff0dc), static_cast<float>(band) / (BandCount - 1));
        return PropMesh::Tinted(wood, tint) * (round * Brightness(band, BandCount));
    });
}

std::unique_ptr<bitmap32> PaintRoof(const Bands& bands, uint32_t seed) {
    const Colour snowLit = Hex(PropPalette::SnowLit), snowShade = Hex(PropPalette::SnowShade);
    return PropMesh::PaintBands(bands, [&](int band, int x, int y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y + band * 32);
        const float drift = PropNoise::Fractal(fx / 32.0f, fy / 16.0f, 3, 0.5f, seed, 8);
        const float grain = 0.5f + 0.5f * PropNoise::Value(fx / 16.0f, fy / 2.0f, seed + 1, 16);
        const Colour boards = Mix(Hex(0x3c2a1a), Hex(0x6a4a30), grain);
        if (band < RoofEdgeBand) {
            // Mixes from 0.2 in band 0 to 0.95 in band 3, so even the darkest snow keeps some of
            // the lit colour.
            return Mix(snowShade, snowLit, 0.2f + 0.75f * static_cast<float>(band) / (RoofEdgeBand - 1)) * (0.97f + 0.04f * drift);
        }
        if (band < RoofUndersideBand) {
            // Snow over the top two fifths, its lower edge lumpy.
            const float across = (static_cast<float>(y) + 0.5f) / static_cast<float>(bands.BandRows());
            // The first edge band is the shaded one, matching the + 1 that Roof adds for edges in
            // the light.
            const float light = band == RoofEdgeBand ? 0.55f : 1.0f;
            if (across < 0.4f + 0.08f * drift) return Mix(snowShade, snowLit, light * 0.8f);
            return boards * (light * 0.9f);
        }
        return boards * (band == RoofUndersideBand ? 0.45f : 0.3f);
    });
}

// A course of rounded stones in mortar. The stones' joints are drawn from the seed per band, so
// courses shifted along the band do not line up.
std::unique_ptr<bitmap32> PaintStone(const Bands& bands, uint32_t seed) {
    // Worked out before painting, since the callback sees one texel at a time and needs the whole
    // stone around it.
    std::vector<std::vector<int>> joints(static_cast<size_t>(bands.count));
    for (int band = 0; band < bands.count; ++band) {
        Synth::Noise random(seed + static_cast<uint32_t>(band) * 31u);
        for (int x = 0; x < bands.columns;) {
            // The first joint is always 0. The lookup below relies on it: for any x there is a cut
            // at or before it, so next - 1 is valid.
            joints[static_cast<size_t>(band)].push_back(x);
            x += 22 + random.Below(26);
        }
    }
    return PropMesh::PaintBands(bands, [&](int band, int x, int y) {
        const std::vector<int>& cuts = joints[static_cast<size_t>(band)];
        // Finds the first cut beyond x. With cuts 0, 30 and 70, x = 30 gives start 30, end 70 and
        // stoneIndex 2. The last stone ends at the texture's edge and may be narrower than the
        // rest.
        auto next = std::upper_bound(cuts.begin(), cuts.end(), x);
        const int start = *(next - 1), end = next == cuts.end() ? bands.columns : *next;
        const int stoneIndex = static_cast<int>(next - cuts.begin());
        // u and v run from -1 to 1 across the stone, whatever its width.
        const float u = (static_cast<float>(x - start) + 0.5f) / static_cast<float>(end - start) * 2.0f - 1.0f;
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(bands.BandRows()) * 2.0f - 1.0f;
        // The fourth powers give a square with rounded corners: the stone reaches |u| = 0.95 along
        // its middle but only about 0.8 towards a corner.
        const float rounded = powf(fabsf(u), 4.0f) + powf(fabsf(v), 4.0f);
        const float brightness = Brightness(band, BandCount);
        if (rounded > 0.8f) return Hex(0x4a4640) * brightness;  // mortar
        // Hashed by stone rather than by texel, so a stone has one tone throughout.
        const float tone = PropNoise::Hash(stoneIndex, 0, band, seed + 5);
        Colour rock = Mix(Hex(0x6e6a64), Hex(0xa49c90), tone);
        rock = Mix(rock, Hex(0x8a7462), PropNoise::Hash(stoneIndex, 1, band, seed + 6) * 0.5f);
        // Lighter towards low u and v, darker on the opposite side and at the rim: 1.13 at u = v =
        // -0.5 against 0.88 at 0.5.
        const float shade = 1.05f - 0.25f * (u + v) * 0.5f - 0.35f * rounded;
        const float speckle = 0.9f + 0.15f * PropNoise::Hash(x, y, band, seed + 7);
        return rock * (brightness * shade * speckle);
    });
}

// Fills 64 x 64 texels from (x0, y0) without a bounds check; the cell must lie within the image.
void PaintWindow(bitmap32& image, int x0, int y0, float light) {
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool frame = x < 5 || x >= 59 || y < 5 || y >= 56 || (x >= 30 && x < 34) || (y >= 28 && y < 32);
            Colour colour;
            // Tested before the frame, which also covers these rows and would otherwise hide the
            // snow.
            if (y >= 56) colour = Hex(PropPalette::SnowLit) * (0.8f + 0.2f * light);  // snow on the sill
            else if (frame) colour = Hex(0x5e4128) * (0.6f + 0.5f * light);
            else {
                // Rises over 6 texels, holds, and drops back every 30 along the diagonal, which
                // leaves slanting streaks in the glass.
                const float reflection = TextureSynth::SmoothStep(0.0f, 6.0f, static_cast<float>((x + y) % 30)) * 0.3f;
                colour = Mix(Hex(0x1e2a38), Hex(0x5d7590), static_cast<float>(64 - y) / 64.0f * 0.6f + reflection) * (0.7f + 0.4f * light);
            }
            image.pixels[static_cast<size_t>(y0 + y) * image.width + x0 + x] = TextureSynth::Pixel(colour);
        }
    }
}

// Fills a 32 x 32 cell in the atlas's top rows; the corners lie beyond r = 0.97 and come out as
// dark chink.
void PaintLogEnd(bitmap32& image, int x0, float light, uint32_t seed) {
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = (static_cast<float>(x) - 15.5f) / 16.0f, dy = (static_cast<float>(y) - 15.5f) / 16.0f;
            // The noise bends the radius by up to about a twentieth, so bark and rings are not
            // perfect circles.
            const float r = sqrtf(dx * dx + dy * dy) * (1.0f + 0.05f * PropNoise::Value(dx * 4, dy * 4, seed));
            Colour colour;
            if (r > 0.97f) colour = Hex(0x1c140e);       // the chink round it
            else if (r > 0.86f) colour = Hex(0x4a3424);  // bark
            else {
                // A ring every 2 pi / 40 = 0.157 of the radius, so five or so inside the bark.
                const float rings = 0.5f + 0.5f * cosf(r * 40.0f);
                colour = Mix(Hex(0xc49c68), Hex(0x8c6a44), rings * 0.6f + r * 0.3f);
            }
            image.pixels[static_cast<size_t>(y) * image.width + x0 + x] = TextureSynth::Pixel(colour * (0.55f + 0.55f * light));
        }
    }
}

std::unique_ptr<bitmap32> PaintTrim(uint32_t seed) {
    auto image = std::make_unique<bitmap32>(Trim::Columns, Trim::Rows);
    // The cells do not cover the whole atlas, so the rest gets a plain brown first.
    std::fill(image->pixels, image->pixels + Trim::Columns * Trim::Rows, TextureSynth::Pixel(Hex(0x3a2a1c)));
    const float doorLight = 0.35f;  // the door faces away from the sun
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 64; ++x) {
            Colour colour;
            const bool frame = x < 4 || x >= 60 || y < 4;
            const bool batten = (y >= 18 && y < 26) || (y >= 100 && y < 108);
            // The brace runs from the lower batten up to the upper one.
            const float braceX = 4.0f + (104.0f - static_cast<float>(y)) / 82.0f * 56.0f;
            // Follows braceX between the battens: the line passes x = 4 at row 104 and x = 60 at
            // row 22, the middles of the two battens.
            const bool brace = y >= 26 && y < 100 && fabsf(static_cast<float>(x) - braceX) < 4.0f;
            if (frame) colour = Hex(0x3e2a1a);
            else if (batten || brace) colour = Hex(0x6e4c30) * (1.0f + (brace ? 0.05f : 0.0f));
            else {
                // The 56 columns inside the frame make four planks of 14, each beginning with a
                // dark joint, at x = 4, 18, 32 and 46.
                const bool gap = (x - 4) % 14 == 0;
                const float grain = 0.5f + 0.5f * PropNoise::Value(static_cast<float>(x) / 3.0f, static_cast<float>(y) / 20.0f, seed);
                colour = gap ? Hex(0x24180e) : Mix(Hex(0x6a4a2e), Hex(0x8e6a44), grain);
            }
            // Comes after the other choices so that it lies over planks and brace alike.
            if (x >= 46 && x < 52 && y >= 62 && y < 70) colour = Hex(0x26262a);  // the latch
            image->pixels[static_cast<size_t>(y) * Trim::Columns + x] = TextureSynth::Pixel(colour * (0.6f + 0.5f * doorLight));
        }
    }
    // Light 1.0 and 0.35 belong to the Lit and Shade cells; swapping the two calls would light the
    // wrong windows.
    PaintWindow(*image, 64, 0, 1.0f);
    PaintWindow(*image, 64, 64, 0.35f);
    PaintLogEnd(*image, 128, 1.0f, seed + 1);
    PaintLogEnd(*image, 160, 0.35f, seed + 2);
    return image;
}

}  // namespace

PropMesh::Prop Make(const std::string& prefix) {
    // A fixed seed: each call builds the same hut, and prefix changes only the texture names.
    Synth::Noise random(0x4a7);
    // The density is left at 0 because Course works out its own from the height of each course.
    const Bands logBands = {256, 256, BandCount, 0.0f, prefix + "_logs.psd"};
    const Bands roofBands = {256, 256, BandCount, 0.0f, prefix + "_roof.psd"};
    const Bands stoneBands = {256, 256, BandCount, 0.0f, prefix + "_stone.psd"};
    const Trim trim = {prefix + "_trim.psd"};
    Part logs, roof, stone, details;
    for (float side : {-1.0f, 1.0f}) {
        LongWall(logs, details, logBands, trim, side, random);
        GableWall(logs, details, logBands, trim, side, random);
    }
    Roof(roof, roofBands);
    // The plinth stands 0.06 out from the walls and reaches 0.15 below the origin, which covers
    // small dips in the ground.
    StoneRing(stone, stoneBands, -Length * 0.5f - 0.06f, Length * 0.5f + 0.06f, -Depth * 0.5f - 0.06f, Depth * 0.5f + 0.06f,
              -0.15f, WallBottom, random);
    Chimney(stone, stoneBands, random);
    DoorAndWindows(details, trim);

    PropMesh::Prop prop;
    // The parts are moved out, so logs, roof, stone and details must not be used after this.
    for (Part* part : {&logs, &roof, &stone, &details}) prop.mesh.parts.push_back(std::move(*part));
    prop.textures.push_back({logBands.texture, PaintLogs(logBands, 0x106)});
    prop.textures.push_back({roofBands.texture, PaintRoof(roofBands, 0x2007)});
    prop.textures.push_back({stoneBands.texture, PaintStone(stoneBands, 0x5707)});
    prop.textures.push_back({trim.texture, PaintTrim(0x7217)});
    return prop;
}

}  // namespace HutMesh
