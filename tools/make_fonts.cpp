// Renders a TrueType font with FreeType into a glyph atlas (a PSD written by the game's writer)
// and a ".ggf" polygon font over it: DEFAULT, the blank and every printable ASCII character,
// each glyph one quad over its atlas cell with transparent padding.
//
//   make_fonts <font.ttf> <pixel size> <out.ggf> <out.psd>
//
// The .ggf names the atlas by its base name, so both must land in the same directory.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "gamegui/GG_File.h"
#include "gamegui/GG_FontWrite.h"
#include "gamegui/GG_Text.h"

namespace {

const int Padding = 2;  // transparent texels around each cell, so filtering never bleeds
const int MaxAtlasSide = 4096;
const int FirstPrintable = 33;
const int LastPrintable = 126;

// One rendered glyph: its coverage bitmap and metrics in pixels.
struct Rendered {
    int code;
    int width = 0;
    int height = 0;
    int bitmapLeft = 0;
    int bitmapTop = 0;
    float advance = 0;
    std::vector<unsigned char> coverage;
    int cellX = 0;  // where its cell landed in the atlas
    int cellY = 0;
};

bool Render(FT_Face face, FT_UInt glyphIndex, int code, Rendered* out) {
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
    out->code = code;
    out->width = static_cast<int>(bitmap.width);
    out->height = static_cast<int>(bitmap.rows);
    out->bitmapLeft = slot->bitmap_left;
    out->bitmapTop = slot->bitmap_top;
    out->advance = static_cast<float>(slot->advance.x) / 64.0f;
    out->coverage.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
    for (int row = 0; row < out->height; ++row) {
        const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        std::copy(source, source + out->width, out->coverage.begin() + static_cast<long>(row) * out->width);
    }
    return true;
}

int CellWidth(const Rendered& g) { return g.width + 2 * Padding; }
int CellHeight(const Rendered& g) { return g.height + 2 * Padding; }

// Shelf packing, tallest first; false when the glyphs do not fit a side x side atlas.
bool Pack(std::vector<Rendered*>& glyphs, int side) {
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const Rendered* a, const Rendered* b) { return CellHeight(*a) > CellHeight(*b); });
    int x = 0;
    int y = 0;
    int shelfHeight = 0;
    for (Rendered* g : glyphs) {
        if (x + CellWidth(*g) > side) {
            x = 0;
            y += shelfHeight;
            shelfHeight = 0;
        }
        if (CellWidth(*g) > side || y + CellHeight(*g) > side) return false;
        g->cellX = x;
        g->cellY = y;
        x += CellWidth(*g);
        shelfHeight = std::max(shelfHeight, CellHeight(*g));
    }
    return true;
}

// White texels whose alpha is the coverage, so the text takes the colour it is drawn in.
void Blit(const Rendered& g, bitmap32& atlas) {
    for (int row = 0; row < g.height; ++row) {
        for (int column = 0; column < g.width; ++column) {
            uint32_t alpha = g.coverage[static_cast<size_t>(row) * g.width + column];
            int x = g.cellX + Padding + column;
            int y = g.cellY + Padding + row;
            atlas.pixels[static_cast<size_t>(y) * atlas.width + x] = 0xffffff00u | alpha;
        }
    }
}

GG_FontDescription::Glyph Describe(const Rendered& g, int side) {
    float unit = 1.0f / static_cast<float>(side);
    float x0 = static_cast<float>(g.cellX) * unit;
    float y0 = static_cast<float>(g.cellY) * unit;
    float x1 = static_cast<float>(g.cellX + CellWidth(g)) * unit;
    float y1 = static_cast<float>(g.cellY + CellHeight(g)) * unit;
    GG_FontDescription::Glyph glyph;
    glyph.code = g.code;
    glyph.baseline = static_cast<float>(g.cellY + Padding + g.bitmapTop) * unit;
    glyph.left = static_cast<float>(g.cellX + Padding - g.bitmapLeft) * unit;
    glyph.advance = g.advance * unit;
    glyph.vertices = {x0, y0, x1, y0, x1, y1, x0, y1};
    return glyph;
}

bool WriteFont(const char* path, const GG_FontDescription& description) {
    GG_FileC* file = GG_FileOpen(path, 5);
    if (file == nullptr) return false;
    bool written = GG_WriteFont(file, description) == 0 && file->flush();
    file->close();
    return written;
}

int Fail(const char* message, const char* detail) {
    fprintf(stderr, "make_fonts: %s %s\n", message, detail);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Fail("usage: make_fonts <font.ttf> <pixel size> <out.ggf> <out.psd>", "");
    const char* fontPath = argv[1];
    int pixelSize = atoi(argv[2]);
    const char* ggfPath = argv[3];
    const char* psdPath = argv[4];
    if (pixelSize < 4 || pixelSize > 256) return Fail("pixel size out of range:", argv[2]);

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return Fail("FreeType did not start", "");
    FT_Face face;
    if (FT_New_Face(library, fontPath, 0, &face) != 0) return Fail("cannot open font", fontPath);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));

    // DEFAULT is the font's own missing-glyph box.
    std::vector<Rendered> rendered(1);
    if (!Render(face, 0, 0, &rendered[0])) return Fail("cannot render the missing glyph of", fontPath);
    for (int code = FirstPrintable; code <= LastPrintable; ++code) {
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        Rendered glyph;
        if (index == 0 || !Render(face, index, code, &glyph)) return Fail("cannot render a character of", fontPath);
        rendered.push_back(std::move(glyph));
    }
    float spaceAdvance = 0;
    if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) spaceAdvance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::vector<Rendered*> order;
    for (Rendered& g : rendered) order.push_back(&g);
    int side = 64;
    while (!Pack(order, side)) {
        side *= 2;
        if (side > MaxAtlasSide) return Fail("glyphs do not fit the largest atlas:", fontPath);
    }

    bitmap32 atlas(side, side);
    std::fill(atlas.pixels, atlas.pixels + static_cast<size_t>(side) * side, 0xffffff00u);
    for (const Rendered& g : rendered) Blit(g, atlas);
    if (!PSD::WriteBitmap(psdPath, atlas, true)) return Fail("cannot write", psdPath);

    GG_FontDescription description;
    GG_FontDescription::Section section;
    section.bitmap = GG_BaseName(psdPath);
    for (const Rendered& g : rendered) section.glyphs.push_back(Describe(g, side));
    section.glyphs.push_back({32, 0, 0, spaceAdvance / static_cast<float>(side), {}});
    description.sections.push_back(section);
    if (!WriteFont(ggfPath, description)) return Fail("cannot write", ggfPath);
    return 0;
}
