#pragma once
// Polygon fonts: 256 glyphs, each a polygon in its bitmap's texture coordinates, read from
// ".ggf" text; measuring, line breaking and drawing with accented Latin letters composed from
// a base glyph and marks.

#include <GL/gl.h>
#include <vector>

#include "gamegui/GameGUI.h"

class GG_File;
class GG_Res_GLTexture;
class GG_ResourceList;
class GG_Font_impl;

// The fonts a GUI loaded; it holds no counts.
using GG_FontList = std::vector<GG_Font_impl*>;

struct GG_Glyph {
    bool defined = false;
    GLuint texture = 0;  // 0 for none
    float baseline = 0;  // origin in texture coordinates (y down)
    float left = 0;
    float advance = 0;   // pen movement in texture units
    std::vector<float> vertices;  // x, y pairs
};

// One character of a text as it is drawn: a base glyph and up to two marks.
struct GG_DecodedChar {
    int codePoint;
    int base;                  // glyph code 0..255
    const GG_Glyph* accentA;   // or null
    const GG_Glyph* accentB;   // or null
    float dy;                  // in multiples of the size, shared by A and B
    float dxA;
    float dxB;
    bool mirrorA;              // A's texture mirrored horizontally
    bool stroke;               // a bar through the base instead of A's polygon
    float strokeLength;
};

class GG_Font_impl : public GG_Font {
public:
    static constexpr int GlyphCount = 256;
    static constexpr int DefaultCode = 0;
    static constexpr int SpaceCode = 32;

    // An empty font of owner's GUI; it joins owner only when its loader adds it.
    explicit GG_Font_impl(GG_FontList* owner);
    // Releases its textures; deleted directly only by its GUI.
    ~GG_Font_impl() override;

    int addRef() override;
    int release() override;

    // Reads ".ggf" text; bitmaps are found in or added to shared. GG_OK or the failure's code,
    // logged with the offending line.
    int read(GG_File* file, GG_ResourceList* shared);

    // The sum of the decoded characters' advances: size x aspect x (advance x scale + spacing).
    float getTextWidth(const char* text, const GG_TextParams& params) const;
    // Bytes of the next line that fits maxWidth (see GG_Font_impl.cpp); its width into width.
    int breakLine(const char* text, const GG_TextParams& params, float* width, float maxWidth) const;
    // Draws text (at most maxBytes bytes unless 0) with its baseline at y: GG_OK, or
    // GG_ERR_BADARG for a null text or a size not above 0. The pen's end into pen.
    int drawText(const char* text, unsigned maxBytes, const GG_TextParams& params, const GG_Color* colour,
                 float* pen, float x, float y) const;
    // Decodes the character at text into out: the bytes it takes (1 or 2; 0 at the terminator).
    int decode(const char* text, GG_DecodedChar* out) const;

    const GG_Glyph& getGlyph(int code) const { return glyphs[code & 0xff]; }
    float getScale() const { return scale; }
    float getLeading() const { return leading; }
    int getCount() const { return count; }
    int getTextureCount() const { return static_cast<int>(textures.size()); }
    // The GUI is going away and deletes the font itself.
    void detach() { owner = nullptr; }

private:
    int readLine(char* line, GG_ResourceList* shared);
    int readLeading(const char* rest, const char* line);
    int readBitmap(const char* rest, GG_ResourceList* shared);
    int readGlyph(const char* word, const char* keyword, const char* rest, const char* line);
    void computeScale();
    float charAdvance(const GG_DecodedChar& ch, const GG_TextParams& params) const;
    void drawPolygon(const GG_Glyph& glyph, float x, float y, float sx, float sy, float dx, float dy,
                     bool mirror, GLuint* bound) const;

    GG_FontList* owner;
    int count = 0;
    std::vector<GG_Res_GLTexture*> textures;
    GLuint currentTexture = 0;  // while reading: the BITMAP in force
    float scale = 1;
    float leading = 0;
    GG_Glyph glyphs[GlyphCount];
};

// Word-wraps text into rect (y0 the top, y1 the bottom) and draws it line by line, lowering
// each baseline by leading: the last draw's code, GG_OK when nothing fits. Callers check the
// font, the alignment and the width first.
int GG_DrawTextBox(const GG_Font_impl& font, const char* text, const GG_RectF& rect, int align,
                   const GG_TextParams& params, float leading, const GG_Color* colour);
