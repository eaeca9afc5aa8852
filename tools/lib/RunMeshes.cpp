/*
 * Builds the models from boxes, eight-sided wheels and flat mapped sheets, paints the textures
 * they use and writes both to a directory. Each model function gathers its faces in one part per
 * material and passes the parts with their texture names to Assemble, which paints a picture for
 * each name. The Bands values tie the halves together: geometry picks a band by its light, and the
 * painter fills that band's brightness, so both must be given the same value. WriteAll and Files
 * walk the same table of models, which keeps the listed names in step with the written ones.
 */
#include "tools/lib/RunMeshes.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "core/SafeFile.h"
#include "tools/lib/PropNoise.h"
#include "tools/lib/PropPalette.h"
#include "tools/lib/TextureSynth.h"
#include "world/MeshFile.h"

namespace RunMeshes {
namespace {

using MeshFile::Part;
using PropMesh::Bands;
using TextureSynth::Colour;
using TextureSynth::Hex;
using TextureSynth::Mix;

// Level spreads these bands over brightness 0.35 to 1: band 0 gives 0.35 and band 7 gives 0.35 +
// 0.65 * 7 / 7 = 1.
constexpr int BandCount = 8;
constexpr float TexelsPerUnit = 24.0f;
const Bands Steel = {128, 128, BandCount, TexelsPerUnit, "lift_steel.psd"};
const Bands Deck = {128, 128, BandCount, TexelsPerUnit, "lift_deck.psd"};
const Bands Roof = {128, 128, BandCount, TexelsPerUnit, "lift_roof.psd"};
const char BannerTexture[] = "finish_banner.psd";
constexpr int BannerColumns = 256, BannerRows = 32;
// With eight bands these are bands 6 and 7; PaintRoof paints the lower six as red sheeting.
constexpr int SnowBands = 2;  // the roof's brightest bands are its snow

constexpr float ChairHeight = 7.0f, ChairReach = 7.0f;  // the cable's local point (0, 7, 7)
// Both stations set their wheel's centre this far from z = 7, one on each side, so that the rim
// passes exactly through the chair point.
constexpr float WheelRadius = 3.5f;

// --- Shapes -------------------------------------------------------------------------------------

void Quad(Part& part, const Bands& bands, const vec3& a, const vec3& b, const vec3& c, const vec3& d, const vec3& outward) {
    // The corners must go round the edge in order, since the quad is split along the diagonal from
    // a to c. Box gives opposite faces the same corner order, so only outward tells which way a
    // face looks.
    PropMesh::AddLit(part, bands, a, b, c, outward, 0.0f);
    PropMesh::AddLit(part, bands, a, c, d, outward, 0.0f);
}

// The box from lo to hi with each face in the band of its light.
void Box(Part& part, const Bands& bands, const vec3& lo, const vec3& hi) {
    // lo must be below hi on each axis: the outward directions below are fixed, and swapped
    // corners would turn them into the box.
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    Quad(part, bands, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0});
    Quad(part, bands, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0});
    Quad(part, bands, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0});
    Quad(part, bands, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0});
    Quad(part, bands, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1});
    Quad(part, bands, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1});
}

// A flat wheel of eight sides about a vertical axis through centre.
void Wheel(Part& part, const Bands& bands, const vec3& centre, float radius, float thickness) {
    const float y0 = centre.y - thickness * 0.5f, y1 = centre.y + thickness * 0.5f;
    for (int k = 0; k < 8; ++k) {
        // An eighth of a turn per side. Corner k = 2 lies at 90 degrees, so a corner reaches the
        // full radius along z, where the cable meets the wheel.
        const float a0 = static_cast<float>(k) * 0.7853982f, a1 = a0 + 0.7853982f;
        const vec3 p0 = {centre.x + radius * cosf(a0), 0, centre.z + radius * sinf(a0)};
        const vec3 p1 = {centre.x + radius * cosf(a1), 0, centre.z + radius * sinf(a1)};
        // The middle angle of the side, half a step past a0, is the direction square to its flat
        // face.
        const vec3 outward = {cosf(a0 + 0.3926991f), 0, sinf(a0 + 0.3926991f)};
        Quad(part, bands, {p0.x, y0, p0.z}, {p1.x, y0, p1.z}, {p1.x, y1, p1.z}, {p0.x, y1, p0.z}, outward);
        // The top and bottom are fans of eight triangles about the centre, one of each added per
        // side.
        PropMesh::AddLit(part, bands, {centre.x, y1, centre.z}, {p0.x, y1, p0.z}, {p1.x, y1, p1.z}, YAxis, 0.0f);
        PropMesh::AddLit(part, bands, {centre.x, y0, centre.z}, {p0.x, y0, p0.z}, {p1.x, y0, p1.z}, -YAxis, 0.0f);
    }
}

// A station about the cable's turn at (0, 7, 7): a deck on four posts under a roof, the wheel
// whose rim the cable meets at the chair point turning at its far side (centre z = turn).
void Station(Part& steel, Part& deck, Part& roof, float floorY, float nearZ, float farZ, float turn) {
    // The roof's underside is at 7 + 2.3 = 9.3, which is also where the posts and the drive end,
    // so they meet it without a gap.
    const float halfWidth = 5.0f, roofY = ChairHeight + 2.3f;
    Box(deck, Deck, {-halfWidth, floorY - 1.2f, nearZ}, {halfWidth, floorY, farZ});
    // Each post's centre is 0.4 in from the deck's edges and its half width is 0.2, so its outer
    // faces stand 0.2 inside the edge.
    for (float x : {-halfWidth + 0.4f, halfWidth - 0.4f})
        for (float z : {nearZ + 0.4f, farZ - 0.4f}) Box(steel, Steel, {x - 0.2f, floorY, z - 0.2f}, {x + 0.2f, roofY, z + 0.2f});
    Box(roof, Roof, {-halfWidth - 0.6f, roofY, nearZ - 0.6f}, {halfWidth + 0.6f, roofY + 0.5f, farZ + 0.6f});
    // The drive hangs from the roof down to 7.6. The wheel below it is centred at 7.2 and 0.35
    // thick, so its top at 7.375 stays clear of the drive and its underside at 7.025 just above
    // the cable's height.
    Box(steel, Steel, {-1.2f, ChairHeight + 0.6f, turn - 1.2f}, {1.2f, roofY, turn + 1.2f});  // the drive
    Wheel(steel, Steel, {0, ChairHeight + 0.2f, turn}, WheelRadius, 0.35f);
}

// --- Textures -----------------------------------------------------------------------------------

float Level(int band) { return 0.35f + 0.65f * static_cast<float>(band) / static_cast<float>(BandCount - 1); }

std::unique_ptr<bitmap32> PaintSteel() {
    return PropMesh::PaintBands(Steel, [](int band, int x, int y) {
        // Dividing x by 3 but y by 40 stretches the noise along y, which turns it into long narrow
        // streaks.
        const float streak = PropNoise::Value(static_cast<float>(x) / 3.0f, static_cast<float>(y) / 40.0f, 0x57EE, 0);
        return Mix(Hex(0x31465c), Hex(0x6d8aa3), 0.5f + 0.15f * streak) * (Level(band) * 1.1f);
    });
}

std::unique_ptr<bitmap32> PaintDeck() {
    return PropMesh::PaintBands(Deck, [](int band, int x, int y) {
        // A joint every 16 columns makes eight boards in the 128 columns, so the pattern also
        // meets itself where the texture repeats.
        const bool joint = x % 16 == 0;
        // The band shifts the place read in the noise, so the bands don't all show the same grain.
        const float grain = PropNoise::Value(static_cast<float>(x) / 16.0f, static_cast<float>(y + band * 16) / 2.0f, 0xDEC, 0);
        const Colour wood = Mix(Hex(0x4a3524), Hex(0x7c5a3a), 0.5f + 0.4f * grain);
        return (joint ? wood * 0.55f : wood) * Level(band);
    });
}

std::unique_ptr<bitmap32> PaintRoof() {
    const Colour snowLit = Hex(PropPalette::SnowLit), snowShade = Hex(PropPalette::SnowShade);
    return PropMesh::PaintBands(Roof, [&](int band, int x, int y) {
        const float drift = PropNoise::Fractal(static_cast<float>(x) / 24.0f, static_cast<float>(y) / 12.0f, 3, 0.5f, 0x2F0F);
        // Snow doesn't go through Level; the band itself sets the mix. Before the drift, band 6 is
        // 0.7 of the way to the lit colour and band 7 is 0.9.
        if (band >= BandCount - SnowBands) return Mix(snowShade, snowLit, 0.7f + 0.1f * drift + 0.2f * (band - BandCount + SnowBands));
        const bool seam = x % 20 < 2;
        return (seam ? Hex(0x6a1c18) : Hex(0xa8322a)) * Level(band);
    });
}

// Checks along both edges, a blue field between them with white chevrons pointing down the run.
std::unique_ptr<bitmap32> PaintBanner() {
    auto image = std::make_unique<bitmap32>(BannerColumns, BannerRows);
    for (int y = 0; y < BannerRows; ++y) {
        for (int x = 0; x < BannerColumns; ++x) {
            Colour c;
            // Six rows at each edge hold the checks, each six columns wide.
            if (y < 6 || y >= BannerRows - 6) {
                c = ((x / 6) + (y / 3)) % 2 == 0 ? Hex(0x101010) : Hex(0xf2f2f2);
            } else {
                // The shift grows by two columns for each row away from row 16, which bends the
                // stripe into a chevron. On row 16 white covers columns 0 to 7 of each 32; on row
                // 12 the shift is 8, so it covers 24 to 31, eight columns farther left.
                const int along = (x + std::abs(y - BannerRows / 2) * 2) % 32;
                c = along < 8 ? Hex(0xf4f4f4) : Hex(0x1f4fa8);
            }
            image->pixels[static_cast<size_t>(y) * BannerColumns + x] = TextureSynth::Pixel(c);
        }
    }
    return image;
}

// A name that matches none of the tests gets the banner's picture, so a new texture needs its own
// test before the last line.
std::unique_ptr<bitmap32> PaintTexture(const std::string& name) {
    if (name == Steel.texture) return PaintSteel();
    if (name == Deck.texture) return PaintDeck();
    if (name == Roof.texture) return PaintRoof();
    return PaintBanner();
}

// The parts are moved into the prop and empty ones dropped. The names must cover the textures the
// parts were built with, as nothing here compares the two.
PropMesh::Prop Assemble(std::vector<Part> parts, std::vector<std::string> textures) {
    PropMesh::Prop prop;
    for (Part& part : parts)
        if (!part.faces.empty()) prop.mesh.parts.push_back(std::move(part));
    for (const std::string& name : textures) prop.textures.push_back({name, PaintTexture(name)});
    return prop;
}

bool WriteMesh(const std::string& path, const MeshFile::Mesh& mesh) {
    // The order of the tests matters: Commit is reached only after the file has opened and the
    // whole mesh has been written.
    SafeFile::Writer writer(path);
    return writer.IsOpen() && MeshFile::Write(writer.File(), mesh) && writer.Commit();
}

// The names stand in the order of TableModels; a new model has to be added to both lists.
std::vector<std::pair<std::string, PropMesh::Prop (*)()>> Meshes() {
    return {{Banner, MakeBanner}, {LiftBase, MakeBase}, {LiftTop, MakeTop}, {LiftTower, MakeTower}};
}

}  // namespace

const std::vector<std::string>& TableModels() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names = {Banner, LiftBase, LiftTop, LiftTower};
    return names;
}

PropMesh::Prop MakeBanner() {
    Part steel, cloth;
    const float top = 5.4f, bottom = 4.0f, postTop = top + 0.3f;
    // The posts start 1 below the origin, so their feet still reach ground that lies up to that
    // much lower.
    for (float z : {-BannerHalfSpan, BannerHalfSpan}) Box(steel, Steel, {-0.15f, -1.0f, z - 0.15f}, {0.15f, postTop, z + 0.15f});
    const float c = static_cast<float>(BannerColumns), r = static_cast<float>(BannerRows);
    // The coordinates stop half a texel inside the picture, at 0.5 / 256 and 255.5 / 256 across,
    // so filtering at the rim doesn't blend in the opposite edge. The bottom corners take the
    // larger v.
    const MeshFile::TexCoord t[4] = {{0.5f / c, 1 - 0.5f / r}, {1 - 0.5f / c, 1 - 0.5f / r}, {1 - 0.5f / c, 0.5f / r}, {0.5f / c, 0.5f / r}};
    for (float x : {-0.03f, 0.03f}) {
        // Both faces read left to right seen from their side.
        const float s = x < 0 ? -1.0f : 1.0f;
        // The sign swaps the ends in z, so the picture's left edge is at z = 12 on the sheet at
        // positive x and at z = -12 on the other.
        const vec3 p[4] = {{x, bottom, s * BannerHalfSpan}, {x, bottom, -s * BannerHalfSpan}, {x, top, -s * BannerHalfSpan},
                           {x, top, s * BannerHalfSpan}};
        vec3 a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[2], p[3]};
        MeshFile::TexCoord ta[3] = {t[0], t[1], t[2]}, tb[3] = {t[0], t[2], t[3]};
        if (x < 0) {
            std::swap(a[1], a[2]);
            std::swap(ta[1], ta[2]);
            std::swap(b[1], b[2]);
            std::swap(tb[1], tb[2]);
        }
        PropMesh::AddMapped(cloth, BannerTexture, a, ta);
        PropMesh::AddMapped(cloth, BannerTexture, b, tb);
    }
    std::vector<Part> parts;
    parts.push_back(std::move(steel));
    parts.push_back(std::move(cloth));
    return Assemble(std::move(parts), {Steel.texture, BannerTexture});
}

PropMesh::Prop MakeBase() {
    Part steel, deck, roof;
    // The deck runs from z = -1.5 to 8.5 and the wheel's centre is at 7 - 3.5 = 3.5, so its rim
    // spans z = 0 to 7 and ends at the chair point.
    Station(steel, deck, roof, 0.4f, -1.5f, ChairReach + 1.5f, ChairReach - WheelRadius);
    std::vector<Part> parts;
    for (Part* p : {&steel, &deck, &roof}) parts.push_back(std::move(*p));
    return Assemble(std::move(parts), {Steel.texture, Deck.texture, Roof.texture});
}

PropMesh::Prop MakeTop() {
    // The wheel is on the other side of the chair point from the base's: its centre is at z = 10.5
    // and its rim spans 7 to 14. The deck starts at z = 5, which leaves the origin, where the
    // boarder stands, outside it.
    Part steel, deck, roof;
    // The deck a little below the boarder's spot's snow, beyond it along z.
    Station(steel, deck, roof, -StandingHeight + 0.4f, ChairReach - 2.0f, ChairReach + 2 * WheelRadius + 1.5f,
            ChairReach + WheelRadius);
    std::vector<Part> parts;
    for (Part* p : {&steel, &deck, &roof}) parts.push_back(std::move(*p));
    return Assemble(std::move(parts), {Steel.texture, Deck.texture, Roof.texture});
}

PropMesh::Prop MakeTower() {
    // The pieces overlap or touch so that no gap shows: the mast ends at 7.8 inside the arm, which
    // spans 7.5 to 7.9, and the block at the arm's end hangs from 7.5 down to 6.9, round the
    // cable's point at height 7.
    Part steel;
    Box(steel, Steel, {-0.3f, -1.0f, -0.3f}, {0.3f, ChairHeight + 0.8f, 0.3f});
    Box(steel, Steel, {-0.2f, ChairHeight + 0.5f, -0.8f}, {0.2f, ChairHeight + 0.9f, ChairReach + 0.8f});
    Box(steel, Steel, {-0.9f, ChairHeight - 0.1f, ChairReach - 0.25f}, {0.9f, ChairHeight + 0.5f, ChairReach + 0.25f});
    std::vector<Part> parts;
    parts.push_back(std::move(steel));
    return Assemble(std::move(parts), {Steel.texture});
}

// Stops at the first failure and leaves the files already written in place. reason must not be
// null, as it is set without a test.
bool WriteAll(const std::string& directory, std::string* reason) {
    std::set<std::string> written;
    for (const auto& [name, make] : Meshes()) {
        const PropMesh::Prop prop = make();
        if (!WriteMesh(directory + "/" + name, prop.mesh)) {
            *reason = "can't write " + directory + "/" + name;
            return false;
        }
        for (const PropMesh::Texture& texture : prop.textures) {
            // Models share textures: all four name the steel one, which is written with the banner
            // and skipped for the other three.
            if (!written.insert(texture.name).second) continue;
            if (!PSD::WriteBitmap((directory + "/" + texture.name).c_str(), *texture.image, false)) {
                *reason = "can't write " + directory + "/" + texture.name;
                return false;
            }
        }
    }
    return true;
}

// Gives finish.qvm, lift_steel.psd, finish_banner.psd, lift_base.qvm, lift_deck.psd,
// lift_roof.psd, lift_top.qvm and lift_tower.qvm. It builds each model and paints its textures
// just to read their names, so it costs about as much as making them all.
std::vector<std::string> Files() {
    std::vector<std::string> files;
    std::set<std::string> listed;
    for (const auto& [name, make] : Meshes()) {
        files.push_back(name);
        for (const PropMesh::Texture& texture : make().textures)
            if (listed.insert(texture.name).second) files.push_back(texture.name);
    }
    return files;
}

}  // namespace RunMeshes
