/*
 * Paints the boarder's textures and tells a mesh builder which band of which texture holds a
 * material at a given light. The Entries table serves both sides: PaintBandTexture finds the
 * material that owns a band and paints it through Texel, Lit and Weave, while BandsOf hands out
 * the same row, whose BandFor turns light into a band number. Moving a material in the table
 * therefore moves its paint and its mapping together. The board goes round the bands: PaintBoard
 * fills one image region by region. Paint and Names walk the same list, which keeps their orders
 * equal.
 */
#include "tools/lib/FigureTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/Bitmap.h"
#include "tools/lib/PropNoise.h"
#include "tools/lib/TextureSynth.h"

namespace FigureTextures {
namespace {

using TextureSynth::Colour;
using TextureSynth::Hex;
using TextureSynth::Mix;

// 256 rows in 16 bands give a band 16 texel rows; the level * 16 in Texel relies on that height.
constexpr int Columns = 128, Rows = 256, BandCount = 16;
constexpr float TexelsPerUnit = 160.0f;
constexpr int BoardColumns = 256, BoardRows = 128;

const char JacketTexture[] = "figure_jacket.psd";
const char PantsTexture[] = "figure_pants.psd";
const char GearTexture[] = "figure_gear.psd";
const char HeadTexture[] = "figure_head.psd";
const char* const BandTextures[] = {JacketTexture, PantsTexture, GearTexture, HeadTexture};

struct Entry {
    Material material;
    const char* texture;
    // Bands first to first + levels - 1 belong to the material, from shade to sun. levels must be
    // at least 2, as Lit divides by levels - 1.
    int first, levels;
    uint32_t colour;  // 0xRRGGBB in full light
};
// Rows of one texture must not overlap and must stay within its 16 bands: the jacket's take 0 to
// 7, 8 to 11 and 12 to 15. PaintBandTexture uses the first row that matches, so an overlap would
// hide the later one.
const Entry Entries[] = {
    {Material::Jacket, JacketTexture, 0, 8, 0xd9412a},     {Material::JacketTrim, JacketTexture, 8, 4, 0x3a2c2c},
    {Material::JacketStripe, JacketTexture, 12, 4, 0xf2efe6}, {Material::Pants, PantsTexture, 0, 8, 0x23565f},
    {Material::Patch, PantsTexture, 8, 8, 0x163940},        {Material::Boot, GearTexture, 0, 4, 0x4d3d33},
    {Material::Binding, GearTexture, 4, 4, 0x1e1f23},       {Material::Strap, GearTexture, 8, 4, 0xe4a91e},
    {Material::Glove, GearTexture, 12, 4, 0x2a2c31},        {Material::Helmet, HeadTexture, 0, 4, 0x2c3140},
    {Material::Skin, HeadTexture, 4, 4, 0xdba585},          {Material::Lens, HeadTexture, 8, 4, 0xffa030},
    {Material::GoggleFrame, HeadTexture, 12, 4, 0xebebeb},
};

// The search result is dereferenced unchecked, so a new Material needs its row in Entries before
// anything asks for it.
const Entry& EntryOf(Material material) {
    return *std::find_if(std::begin(Entries), std::end(Entries), [material](const Entry& e) { return e.material == material; });
}

// The brightness and tint a band was painted for: bluish in shade, warm in the sun.
Colour Lit(Colour colour, int level, int levels) {
    // Level 2 of 4 gives t = 0.67 and a brightness of 0.4 + 0.72 * 0.67 = 0.88; the top level
    // reaches 1.12, a little over the plain colour.
    const float t = static_cast<float>(level) / static_cast<float>(levels - 1);
    const Colour tint = Mix(Hex(0xb6c2de), Hex(0xfff2e2), t);
    return PropMesh::Tinted(colour, tint) * (0.4f + 0.72f * t);
}

// The weave of each cloth at a texel of its band, about 1.
float Weave(Material material, int x, int y, uint32_t seed) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The last argument equals the texture's width in noise cells, 128 / 32 = 4; change the two
    // together.
    const float mottle = PropNoise::Fractal(fx / 32.0f, fy / 16.0f, 3, 0.5f, seed, 4);
    const float grain = PropNoise::Hash(x, y, 0, seed + 1);
    switch (material) {
        case Material::Jacket:
            // Ripstop: a faint grid in the nylon.
            return (x % 8 == 0 || y % 8 == 0 ? 0.95f : 1.0f) * (0.97f + 0.03f * mottle + 0.02f * grain);
        case Material::Pants:
        case Material::Patch:
            // Twill: fine diagonal ribs.
            return (0.96f + 0.04f * sinf((fx + fy) * 1.6f)) * (0.96f + 0.04f * mottle);
        case Material::Boot:
            return 0.9f + 0.08f * mottle + 0.06f * grain;
        case Material::Skin:
            return 0.98f + 0.03f * mottle;
        default:
            return 0.96f + 0.03f * mottle + 0.02f * grain;
    }
}

Colour Texel(const Entry& entry, int level, int x, int y) {
    const float fy = static_cast<float>(y) / static_cast<float>(Rows / BandCount);  // 0..1 across the band
    Colour colour = Hex(entry.colour);
    if (entry.material == Material::Lens) {
        // A mirrored lens: darker below, a bright sheen across its upper part.
        colour = Mix(Hex(0x6a2a58), colour, 0.35f + 0.65f * (1.0f - fy));
        // With 16 rows to a band this picks rows 4 and 5 (0.25 and 0.3125).
        if (fy > 0.2f && fy < 0.32f) colour = Mix(colour, Hex(0xfff4d8), 0.5f);
    }
    // Seeds lie 97 apart per material because Weave uses both seed and seed + 1. Moving y on by 16
    // per level gives each level its own stretch of the noise.
    const uint32_t seed = 0xF16u + static_cast<uint32_t>(entry.material) * 97u;
    return Lit(colour, level, entry.levels) * Weave(entry.material, x, y + level * 16, seed);
}

std::unique_ptr<bitmap32> PaintBandTexture(const char* texture) {
    const PropMesh::Bands bands = {Columns, Rows, BandCount, TexelsPerUnit, texture};
    return PropMesh::PaintBands(bands, [texture](int band, int x, int y) {
        for (const Entry& entry : Entries) {
            if (strcmp(entry.texture, texture) != 0 || band < entry.first || band >= entry.first + entry.levels) continue;
            return Texel(entry, band - entry.first, x, y);
        }
        return Hex(0x808080);
    });
}

// --- The board -------------------------------------------------------------------------------------

// The top graphic at (u along the board from the nose, v across it from the heel edge), lit.
Colour BoardTop(float u, float v, int x, int y) {
    const float middle = fabsf(v - 0.5f) * 2.0f;  // 0 on the centre line, 1 at the edges
    const float fromEnd = std::min(u, 1.0f - u);
    Colour colour = Mix(Hex(0x262a66), Hex(0x3b3f8e), 0.5f + 0.5f * cosf(u * 6.2831853f));
    // A lime stripe along the centre, widening toward nose and tail, with chevrons inside.
    const float stripe = 0.22f + 0.35f * (0.5f - fromEnd);
    // stripe is a half-width as a share of the half board: 0.22 at mid-length, 0.22 + 0.35 * 0.5 =
    // 0.395 at the tips.
    if (middle < stripe) {
        colour = Hex(0xb4dc2a);
        // Fourteen repeats along the board; adding middle shifts the phase away from the centre
        // line, which bends each bar into a chevron.
        const float chevron = fmodf(u * 14.0f + middle * 1.2f, 1.0f);
        if (fromEnd > 0.2f && chevron < 0.22f) colour = Hex(0x1e2050);
    }
    // The order matters from here: the white tips cover the stripe, and the edge line covers both.
    if (fromEnd < 0.05f) colour = Hex(0xf2f2f0);  // white nose and tail
    if (middle > 0.93f) colour = Hex(0x16161a);   // the sidewall's top edge
    return colour * (0.92f + 0.05f * PropNoise::Hash(x, y, 3, 0xB0A4));
}

// The base, seen in the shade below: red with two white stripes along it.
Colour BoardBase(float v) {
    const float middle = fabsf(v - 0.5f) * 2.0f;
    const Colour colour = middle > 0.35f && middle < 0.5f ? Hex(0xf0f0f0) : Hex(0xc22a36);
    return colour * 0.6f;
}

std::unique_ptr<bitmap32> PaintBoard() {
    auto image = std::make_unique<bitmap32>(BoardColumns, BoardRows);
    // Both are end rows, not heights: 64 and 112. The base thus has 48 rows, and the last 16 split
    // at row 120 into dark sidewall and steel.
    const int topRows = static_cast<int>(BoardTopTo * BoardRows), baseRows = static_cast<int>(BoardBaseTo * BoardRows);
    for (int y = 0; y < BoardRows; ++y) {
        for (int x = 0; x < BoardColumns; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / BoardColumns;
            Colour colour;
            if (y < topRows) colour = BoardTop(u, (static_cast<float>(y) + 0.5f) / static_cast<float>(topRows), x, y);
            else if (y < baseRows)
                colour = BoardBase((static_cast<float>(y - topRows) + 0.5f) / static_cast<float>(baseRows - topRows));
            else colour = y < (baseRows + BoardRows) / 2 ? Hex(0x1c1c20) * 0.8f : Hex(0xa4aab2) * 0.85f;
            image->pixels[static_cast<size_t>(y) * BoardColumns + x] = TextureSynth::Pixel(colour);
        }
    }
    return image;
}

}  // namespace

const char BoardTexture[] = "figure_board.psd";

int MaterialBands::BandFor(float light) const {
    // The clamp matters at full light: 1.0 * 8 levels is 8, one too many, and becomes 7. Light 0.6
    // on Patch (first 8, 8 levels) gives 4, so band 12.
    return first + std::clamp(static_cast<int>(light * static_cast<float>(levels)), 0, levels - 1);
}

MaterialBands BandsOf(Material material) {
    const Entry& entry = EntryOf(material);
    return {{Columns, Rows, BandCount, TexelsPerUnit, entry.texture}, entry.first, entry.levels};
}

std::vector<PropMesh::Texture> Paint() {
    std::vector<PropMesh::Texture> textures;
    for (const char* texture : BandTextures) textures.push_back({texture, PaintBandTexture(texture)});
    textures.push_back({BoardTexture, PaintBoard()});
    return textures;
}

std::vector<std::string> Names() {
    std::vector<std::string> names(std::begin(BandTextures), std::end(BandTextures));
    names.push_back(BoardTexture);
    return names;
}

}  // namespace FigureTextures
