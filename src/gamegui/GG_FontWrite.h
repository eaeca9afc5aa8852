#pragma once
// The ".ggf" writer beside the reader in GG_Font_impl: the build-time font generator writes
// the game's fonts through it.

#include <string>
#include <vector>

class GG_File;

struct GG_FontDescription {
    struct Glyph {
        int code;  // 0 DEFAULT, 32 SPACE, 33..255 the character's byte
        float baseline;
        float left;
        float advance;
        std::vector<float> vertices;  // x, y pairs in the bitmap's texture coordinates
    };
    // Glyphs drawn from one bitmap; an empty name writes "BITMAP NULL" (untextured).
    struct Section {
        std::string bitmap;
        std::vector<Glyph> glyphs;
    };

    float leading = 0;  // 0 writes no LEADING line
    std::vector<Section> sections;
};

// Writes font as ".ggf" text that GG_Font_impl::read gives back exactly: GG_OK, GG_ERR_BADARG
// for what the format cannot hold or the reader refuses (a code below 33 other than 0 and 32, a
// code given twice, one or two vertices, an odd coordinate count, a number (the leading too) that is not finite,
// a line past the reader's 249 characters, a bitmap name with a quote, a line feed or "//", or
// one leading outside its directory), or GG_ERR_FAIL for a failed write.
int GG_WriteFont(GG_File* file, const GG_FontDescription& font);
