/*
 * Reads polygon fonts from text, then measures, wraps and draws strings with them. Reading fills
 * the glyph table line by line, giving each glyph the texture of the BITMAP line in force, and
 * ends by deriving one scale for the whole font. Measuring, wrapping and drawing step through text
 * with decode and move by charAdvance, so their widths agree. For letters in the constant
 * composition table, decode supplies a base glyph and marks, which drawText draws over each other.
 * The text box function alternates breakLine and drawText until the text or the box runs out.
 */
#include "gamegui/GG_Font_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gamegui/GG_File.h"
#include "gamegui/GG_Resource.h"
#include "gamegui/GG_Text.h"

namespace {

const int MaxLine = 250;  // lines of at most 249 characters
const char* const Header = "GAMEGUIFONT 1.0";
// Differs from 0, because 0 is a real value here: an untextured glyph must still cause a bind of
// texture 0.
const GLuint NoTextureBound = ~0u;

// How an accented letter is put together from a base glyph and marks (dy for capitals and
// small letters alike is given per entry).
struct Composition {
    int codePoint;
    int base;
    int accent;        // glyph code of mark A; 0 for none
    // Both offsets are in multiples of the text size and are added after the glyph is scaled; dxA
    // is also stretched by the aspect. A positive dy moves the mark up.
    float dxA;
    float dy;
    bool mirror;
    bool twoDots;      // mark A twice, B at TwoDotsDxB
    // Measured in advances of the base letter, not in text sizes. The mark's glyph must still be
    // defined for the stroke to appear, although its polygon is not drawn.
    float strokeLength;  // above 0: a stroke instead of the mark's polygon
};

// The first dot sits at -0.08 and the second at 0.22, so the pair is 0.3 of the size apart before
// the aspect is applied.
constexpr float TwoDotsDxB = 0.22f;
constexpr float CapitalGraveDy = 0.25f;
constexpr float CapitalAcuteDy = 0.12f;
constexpr float SmallAcuteDy = -0.05f;
constexpr float AcuteDx = 0.07f;
constexpr float CapitalDotDy = 0.95f;
constexpr float SmallDotDy = 0.75f;
constexpr float TwoDotsDxA = -0.08f;
constexpr float OgonekDx = 0.18f;

// Graves keep the mark as it is; acutes are the grave mirrored; the ogonek is a mirrored comma.
constexpr Composition Compositions[] = {
    {0xC0, 'A', '`', 0, CapitalGraveDy, false, false, 0},
    {0xC8, 'E', '`', 0, CapitalGraveDy, false, false, 0},
    {0xCC, 'I', '`', 0, CapitalGraveDy, false, false, 0},
    {0xD2, 'O', '`', 0, CapitalGraveDy, false, false, 0},
    {0xD9, 'U', '`', 0, CapitalGraveDy, false, false, 0},
    {0xE0, 'a', '`', 0, 0, false, false, 0},
    {0xE8, 'e', '`', 0, 0, false, false, 0},
    {0xEC, 'i', '`', 0, 0, false, false, 0},
    {0xF2, 'o', '`', 0, 0, false, false, 0},
    {0xF9, 'u', '`', 0, 0, false, false, 0},
    {0x106, 'C', '`', AcuteDx, CapitalAcuteDy, true, false, 0},
    {0x143, 'N', '`', AcuteDx, CapitalAcuteDy, true, false, 0},
    {0xD3, 'O', '`', AcuteDx, CapitalAcuteDy, true, false, 0},
    {0x15A, 'S', '`', AcuteDx, CapitalAcuteDy, true, false, 0},
    {0x179, 'Z', '`', AcuteDx, CapitalAcuteDy, true, false, 0},
    {0x107, 'c', '`', AcuteDx, SmallAcuteDy, true, false, 0},
    {0x144, 'n', '`', AcuteDx, SmallAcuteDy, true, false, 0},
    {0xF3, 'o', '`', AcuteDx, SmallAcuteDy, true, false, 0},
    {0x15B, 's', '`', AcuteDx, SmallAcuteDy, true, false, 0},
    {0x17A, 'z', '`', AcuteDx, SmallAcuteDy, true, false, 0},
    {0xC4, 'A', '.', TwoDotsDxA, CapitalDotDy, false, true, 0},
    {0xD6, 'O', '.', TwoDotsDxA, CapitalDotDy, false, true, 0},
    {0xDC, 'U', '.', TwoDotsDxA, CapitalDotDy, false, true, 0},
    {0xE4, 'a', '.', TwoDotsDxA, SmallDotDy, false, true, 0},
    {0xF6, 'o', '.', TwoDotsDxA, SmallDotDy, false, true, 0},
    {0xFC, 'u', '.', TwoDotsDxA, SmallDotDy, false, true, 0},
    {0x17B, 'Z', '.', AcuteDx, CapitalDotDy, false, false, 0},
    {0x17C, 'z', '.', AcuteDx, SmallDotDy, false, false, 0},
    {0x104, 'A', ',', OgonekDx, 0, true, false, 0},
    {0x118, 'E', ',', OgonekDx, 0, true, false, 0},
    {0x105, 'a', ',', OgonekDx, 0, true, false, 0},
    {0x119, 'e', ',', OgonekDx, 0, true, false, 0},
    {0x141, 'L', '_', 0, 0, false, false, 0.6f},
    {0x142, 'l', '_', 0, 0, false, false, 1.6f},
};

// Every composed code point is below this; the index table makes the per-character lookup
// one load instead of a scan.
const int CompositionLimit = 0x180;
const int CompositionCount = static_cast<int>(sizeof Compositions / sizeof Compositions[0]);

// Filled at compile time: -1 marks a code point without an entry, anything else is a position in
// Compositions. The 34 entries fit a signed char, which holds up to 127. A code point at or above
// CompositionLimit would write outside the array and so fail to compile; of two entries for one
// code point, the later would win.
struct CompositionIndex {
    signed char entry[CompositionLimit];
    constexpr CompositionIndex() : entry() {
        for (int i = 0; i < CompositionLimit; ++i) entry[i] = -1;
        for (int i = 0; i < CompositionCount; ++i) entry[Compositions[i].codePoint] = static_cast<signed char>(i);
    }
};

constexpr CompositionIndex Index;

const Composition* FindComposition(int codePoint) {
    // decode can produce code points up to 0x7FF, so the limit has to be tested before the table
    // is indexed.
    if (codePoint >= CompositionLimit || Index.entry[codePoint] < 0) return nullptr;
    return &Compositions[Index.entry[codePoint]];
}

// A line may break after any of these. The hyphen is kept apart from the blanks because it stays
// visible at the line's end and so counts in the width.
bool IsBreak(unsigned char c) { return c == ' ' || c == '\t' || c == '-'; }

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

// The numbers of text until the first word that is not one; whether the whole text was numbers.
bool ParseNumbers(const char* text, std::vector<float>* out) {
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') return true;
        char* end = nullptr;
        float value = strtof(p, &end);
        // end equals p when no number starts here. strtof also accepts "inf" and "nan", which the
        // finite test turns away. For "12abc" it takes 12 and then fails at "abc"; the numbers
        // found before a failure stay in out.
        if (end == p || !std::isfinite(value)) return false;
        out->push_back(value);
        p = end;
    }
}

// Returns the format error so that a caller can log and leave in one statement.
int Fail(const char* message, const char* line) {
    GG_Log(message);
    GG_Log(line);
    return GG_ERR_FORMAT;
}

}  // namespace

GG_Font_impl::GG_Font_impl(GG_FontList* owner) : owner(owner) {}

GG_Font_impl::~GG_Font_impl() {
    // readBitmap lists a texture once however often its bitmap is named, so each is released once.
    for (GG_Res_GLTexture* texture : textures) texture->release();
}

int GG_Font_impl::addRef() { return ++count; }

// The count starts at 0, so a release without an addRef also deletes the font. The font leaves its
// owner's list first, or the list would keep a dangling pointer; after detach there is no list to
// touch. The result is held in a local because the members are gone after the delete.
int GG_Font_impl::release() {
    int left = --count;
    if (left <= 0) {
        if (owner != nullptr) owner->erase(std::remove(owner->begin(), owner->end(), this), owner->end());
        delete this;
    }
    return left;
}

// The header must match exactly, including case, before any other line is accepted. A failure
// returns at once and leaves the glyphs read so far in place, without a computed scale.
int GG_Font_impl::read(GG_File* file, GG_ResourceList* shared) {
    if (file == nullptr) return GG_ERR_BADARG;
    char line[MaxLine];
    bool headerSeen = false;
    while (file->readLine(line, MaxLine)) {
        if (GG_StripComment(line)) continue;
        if (!headerSeen) {
            if (strcmp(line, Header) != 0) {
                GG_LogF("GG_Font_impl::read() -- bad file format, '%s' must be first non-comment line", Header);
                return GG_ERR_FORMAT;
            }
            headerSeen = true;
            continue;
        }
        int code = readLine(line, shared);
        if (code != GG_OK) return code;
    }
    if (!headerSeen) {
        GG_LogF("GG_Font_impl::read() -- bad file format, '%s' must be first non-comment line", Header);
        return GG_ERR_FORMAT;
    }
    // Has to wait for the last line, since any glyph may be the tallest.
    computeScale();
    return GG_OK;
}

int GG_Font_impl::readLine(char* line, GG_ResourceList* shared) {
    char word[MaxLine];
    const char* afterWord = GG_GetFirstWord(line, word);
    if (afterWord == nullptr) return Fail("GG_Font_impl::read() -- failed to get 1st word in line:", line);
    const char* rest = GG_SkipFirstWord(line);
    char keyword[MaxLine];
    // Keywords match in any case, but word keeps its own case for readGlyph, where 'a' and 'A' are
    // different glyphs.
    strcpy(keyword, word);
    GG_ToUpper(keyword);
    if (strcmp(keyword, "LEADING") == 0) return readLeading(rest, line);
    if (strcmp(keyword, "BITMAP") == 0) return readBitmap(rest, shared);
    return readGlyph(word, keyword, rest, line);
}

int GG_Font_impl::readLeading(const char* rest, const char* line) {
    // Only values above 0 are ever stored, so a nonzero leading means an earlier LEADING line was
    // accepted.
    if (leading != 0) return Fail("GG_Font_impl::read() -- LEADING defined more than once", line);
    std::vector<float> values;
    // The result is ignored: only the first number counts, and whatever follows it on the line is
    // passed over.
    ParseNumbers(rest, &values);
    if (values.empty()) return Fail("GG_Font_impl::read() -- no value given to LEADING", line);
    if (!(values[0] > 0)) {
        leading = 0;
        return Fail("GG_Font_impl::read() -- illegal value read for LEADING. Must be > 0", line);
    }
    leading = values[0];
    return GG_OK;
}

int GG_Font_impl::readBitmap(const char* rest, GG_ResourceList* shared) {
    char name[MaxLine];
    if (!GG_GetQuoted(rest, name)) {
        currentTexture = 0;  // "BITMAP NULL": the glyphs that follow are untextured
        return GG_OK;
    }
    char fullName[GG_Resource::MaxName + 1];
    int checked = GG_BitmapFullName(name, fullName);
    if (checked != GG_OK) return checked;
    // A bitmap named again reuses the texture already held, which keeps the list free of
    // duplicates and avoids a second acquire.
    for (GG_Res_GLTexture* texture : textures) {
        if (texture->hasName(fullName)) {
            currentTexture = texture->getTexture();
            return GG_OK;
        }
    }
    GG_Res_GLTexture* texture = GG_AcquireTexture(shared, fullName);
    if (texture == nullptr) return GG_ERR_OPEN;
    textures.push_back(texture);
    currentTexture = texture->getTexture();
    return GG_OK;
}

int GG_Font_impl::readGlyph(const char* word, const char* keyword, const char* rest, const char* line) {
    int code;
    // Single characters are tested before the keywords. The cast maps bytes above 127 to 128..255;
    // a signed char would give a negative index.
    if (word[1] == '\0') code = static_cast<unsigned char>(word[0]);
    else if (strcmp(keyword, "DEFAULT") == 0) code = DefaultCode;
    else if (strcmp(keyword, "SPACE") == 0) code = SpaceCode;
    else return Fail("GG_Font_impl::read() -- unknown keyword encountered in line:", line);

    GG_Glyph& glyph = glyphs[code];
    if (glyph.defined) return Fail("GG_Font_impl::read() -- redefinition of character in line:", line);
    std::vector<float> numbers;
    bool allNumbers = ParseNumbers(rest, &numbers);
    // The first three numbers are baseline, left and advance; the rest are x, y pairs. Nine
    // numbers, for example, leave six coordinates, which make a triangle.
    if (numbers.size() < 3) return Fail("GG_Font_impl::read() -- incomplete character def in line:", line);
    size_t coordinates = numbers.size() - 3;
    if (!allNumbers || coordinates % 2 != 0) {
        return Fail("GG_Font_impl::read() -- incomplete vertex pair in line:", line);
    }
    // One or two points make no polygon. No points at all is accepted, which suits a space: it
    // moves the pen and draws nothing.
    if (coordinates == 2 || coordinates == 4) {
        return Fail("GG_Font_impl::read() -- Character def must have at least 3 verticies.  In line:", line);
    }
    glyph.baseline = numbers[0];
    glyph.left = numbers[1];
    glyph.advance = numbers[2];
    glyph.vertices.assign(numbers.begin() + 3, numbers.end());
    glyph.texture = currentTexture;
    // Set only after every check has passed, so a refused line leaves the glyph undefined.
    glyph.defined = true;
    return GG_OK;
}

// Finds the scale at which the highest vertex in the font rises exactly one text size above its
// baseline. Texture y runs downward, so the height is baseline minus y: with a baseline of 0.5 and
// a top at 0.375 the height is 0.125 and the scale 8. If nothing rises above a baseline, the scale
// stays as it was.
void GG_Font_impl::computeScale() {
    float tallest = 0;
    for (const GG_Glyph& glyph : glyphs) {
        if (!glyph.defined) continue;
        for (size_t i = 1; i < glyph.vertices.size(); i += 2) {
            float height = glyph.baseline - glyph.vertices[i];
            if (height > tallest) tallest = height;
        }
    }
    if (tallest > 0) scale = 1.0f / tallest;
}

int GG_Font_impl::decode(const char* text, GG_DecodedChar* out) const {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] == 0) return 0;
    int used = 1;
    int codePoint = bytes[0];
    // A lead byte of the form 110xxxxx followed by 10xxxxxx is a two-byte UTF-8 character. Bytes
    // 0xC4 0x84 give 4 * 64 + 4 = 260, or 0x104, which the table composes from 'A' and a mirrored
    // comma. Any other byte is taken alone as its own code point, so a single 0xC0 also finds its
    // entry.
    if ((bytes[0] & 0xE0) == 0xC0 && bytes[1] != 0 && (bytes[1] & 0xC0) == 0x80) {
        codePoint = (bytes[0] & 0x1F) * 64 + (bytes[1] & 0x3F);
        used = 2;
    }
    *out = GG_DecodedChar{codePoint, bytes[0], nullptr, nullptr, 0, 0, 0, false, false, 0};
    const Composition* composition = FindComposition(codePoint);
    if (composition == nullptr) return used;
    out->base = composition->base;
    // Points into this font's glyph table, so the decoded character must not outlive the font. The
    // mark may be undefined; drawText checks that before drawing it.
    out->accentA = &glyphs[composition->accent];
    out->dxA = composition->dxA;
    out->dy = composition->dy;
    out->mirrorA = composition->mirror;
    if (composition->twoDots) {
        out->accentB = &glyphs[composition->accent];
        out->dxB = TwoDotsDxB;
    }
    if (composition->strokeLength > 0) {
        out->stroke = true;
        out->strokeLength = composition->strokeLength;
    }
    return used;
}

// A composed letter is as wide as its base; marks add nothing. An undefined glyph borrows
// DEFAULT's advance, or 0 without one, and spacing is added in each case. With advance 0.05, scale
// 8, spacing 0.1, size 20 and aspect 1 the pen moves 20 * (0.4 + 0.1) = 10.
float GG_Font_impl::charAdvance(const GG_DecodedChar& ch, const GG_TextParams& params) const {
    const GG_Glyph& glyph = glyphs[ch.base];
    const GG_Glyph& fallback = glyphs[DefaultCode];
    float advance = glyph.defined ? glyph.advance : fallback.defined ? fallback.advance : 0.0f;
    return params.size * params.aspect * (advance * scale + params.spacing);
}

float GG_Font_impl::getTextWidth(const char* text, const GG_TextParams& params) const {
    if (text == nullptr) return 0;
    float width = 0;
    GG_DecodedChar ch;
    // Line feeds get no special treatment here and are measured like other characters; splitting
    // into lines is breakLine's work.
    for (int used; (used = decode(text, &ch)) > 0; text += used) width += charAdvance(ch, params);
    return width;
}

// A line ends at the text's end, after a line feed or carriage return, or where the next
// character would pass maxWidth: at the last blank, tab or hyphen, else before that character.
// A blank that overflows still ends the line it closes; blanks at a break are not measured.
int GG_Font_impl::breakLine(const char* text, const GG_TextParams& params, float* width, float maxWidth) const {
    float unused;
    if (width == nullptr) width = &unused;
    *width = 0;
    if (text == nullptr || text[0] == '\0') return 0;
    // An empty line still consumes its line end, so a caller that adds the result to its pointer
    // moves on.
    if (IsLineEnd(static_cast<unsigned char>(text[0]))) return 1;
    int pos = 0;
    float lineWidth = 0;
    int breakPos = -1;
    float breakWidth = 0;
    GG_DecodedChar ch;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c == '\0') break;
        if (IsLineEnd(c)) {
            ++pos;
            break;
        }
        int used = decode(text + pos, &ch);
        float charWidth = charAdvance(ch, params);
        // With characters 1 wide and a maxWidth of 5, "ab cdef" overflows at 'e'. The last break
        // is after the blank, so 3 bytes are returned with a width of 2, and the next line starts
        // at 'c'.
        if (lineWidth + charWidth > maxWidth) {
            if (IsBlank(c)) {
                *width = lineWidth;
                return pos + used;
            }
            if (breakPos >= 0) {
                *width = breakWidth;
                return breakPos;
            }
            *width = lineWidth;
            // No break was found, so the word is cut here. If even the first character is too wide
            // this returns 0, which callers must treat as the end or they would loop forever.
            return pos;
        }
        lineWidth += charWidth;
        pos += used;
        if (IsBreak(c)) {
            // Lies after the break character, which therefore belongs to the line being closed and
            // not to the next one.
            breakPos = pos;
            breakWidth = IsBlank(c) ? lineWidth - charWidth : lineWidth;
        }
    }
    *width = lineWidth;
    return pos;
}

// Maps texture coordinates to the screen: x is taken from the glyph's left edge, and y is flipped
// because texture y runs downward. dx and dy are in text sizes, so they are added after the scale
// but before sx and sy. GL_POLYGON draws correctly only when the outline is convex. bound carries
// the current texture between calls to save repeated binds.
void GG_Font_impl::drawPolygon(const GG_Glyph& glyph, float x, float y, float sx, float sy, float dx, float dy,
                               bool mirror, GLuint* bound) const {
    if (glyph.texture != *bound) {
        glBindTexture(GL_TEXTURE_2D, glyph.texture);
        *bound = glyph.texture;
    }
    const std::vector<float>& v = glyph.vertices;
    if (v.empty()) return;
    float mirrorSum = 0;
    if (mirror) {
        float minX = v[0];
        float maxX = v[0];
        for (size_t i = 0; i < v.size(); i += 2) {
            minX = fminf(minX, v[i]);
            maxX = fmaxf(maxX, v[i]);
        }
        // Subtracting from this sum reflects x about the middle of the glyph: over a span of 0.2
        // to 0.5, 0.3 becomes 0.4. Only the texture is mirrored; the outline on screen keeps its
        // shape.
        mirrorSum = minX + maxX;
    }
    glBegin(GL_POLYGON);
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        glTexCoord2f(mirror ? mirrorSum - v[i] : v[i], v[i + 1]);
        glVertex2f(x + sx * ((v[i] - glyph.left) * scale + dx), y + sy * (scale * (glyph.baseline - v[i + 1]) + dy));
    }
    glEnd();
}

int GG_Font_impl::drawText(const char* text, unsigned maxBytes, const GG_TextParams& params, const GG_Color* colour,
                           float* pen, float x, float y) const {
    // Written as a negation so that a NaN size is refused as well.
    if (text == nullptr || !(params.size > 0)) return GG_ERR_BADARG;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (colour != nullptr && colour->use != 0) glColor4f(colour->red, colour->green, colour->blue, colour->alpha);
    else glColor4f(1, 1, 1, 1);
    // Whatever the caller left bound is unknown: the first glyph always binds its own.
    GLuint bound = NoTextureBound;
    float sx = params.size * params.aspect;
    GG_DecodedChar ch;
    unsigned pos = 0;
    // The limit is tested only where a character starts, so a two-byte character that begins just
    // inside it is drawn whole.
    while (text[pos] != '\0' && (maxBytes == 0 || pos < maxBytes)) {
        int used = decode(text + pos, &ch);
        const GG_Glyph& base = glyphs[ch.base];
        float advance = charAdvance(ch, params);
        // Without a base glyph the marks are left out too, but the pen still moves by the fallback
        // advance.
        if (base.defined) {
            drawPolygon(base, x, y, sx, params.size, 0, 0, false, &bound);
            const GG_Glyph* accentA = ch.accentA;
            if (accentA != nullptr && accentA->defined) {
                if (ch.stroke) {
                    // The stroke is a plain bar in the current colour, so no texture may be bound.
                    // Recording 0 in bound makes the next textured glyph bind its own again.
                    glBindTexture(GL_TEXTURE_2D, 0);
                    bound = 0;
                    float w = advance;
                    float length = ch.strokeLength;
                    glBegin(GL_POLYGON);
                    // The bar climbs from 0.3 to 0.6 of the size and is 0.08 thick. For an advance
                    // of 10 and a strokeLength of 0.6 it runs from x - 0.3 to x + 6.
                    glVertex2f(x - 0.03f * w, y + 0.3f * params.size);
                    glVertex2f(x + length * w, y + 0.6f * params.size);
                    glVertex2f(x + length * w, y + 0.68f * params.size);
                    glVertex2f(x - 0.03f * w, y + 0.38f * params.size);
                    glEnd();
                } else {
                    drawPolygon(*accentA, x, y, sx, params.size, ch.dxA, ch.dy, ch.mirrorA, &bound);
                }
            }
            if (ch.accentB != nullptr && ch.accentB->defined) {
                drawPolygon(*ch.accentB, x, y, sx, params.size, ch.dxB, ch.dy, false, &bound);
            }
        }
        x += advance;
        pos += static_cast<unsigned>(used);
    }
    if (pen != nullptr) *pen = x;
    // Blending and texturing are switched off whatever their state was before the call; the
    // colour, blend function and bound texture are left changed.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    return GG_OK;
}

int GG_DrawTextBox(const GG_Font_impl& font, const char* text, const GG_RectF& rect, int align,
                   const GG_TextParams& params, float leading, const GG_Color* colour) {
    if (text == nullptr || text[0] == '\0') return GG_OK;
    // The first baseline lies one text size below the top. With y0 100, y1 40, size 20 and leading
    // 25, lines are drawn at 80 and 55, and 30 is below the box. A baseline exactly on y1 is still
    // drawn.
    float y = rect.y0 - params.size;
    if (y < rect.y1) return GG_OK;
    float boxWidth = rect.x1 - rect.x0;
    int result = GG_OK;
    for (;;) {
        float width = 0;
        int bytes = font.breakLine(text, params, &width, boxWidth);
        // The next character alone is wider than the box, so going on would never advance text.
        if (bytes == 0) break;
        float x = align == GG_ALIGN_RIGHT ? rect.x1 - width
                  : align == GG_ALIGN_CENTER ? (rect.x0 + rect.x1 - width) / 2
                  : rect.x0;
        // bytes includes the blank or line end that closed the line. Its advance does no harm,
        // since the pen's end is not asked for and x is computed afresh for each line.
        result = font.drawText(text, static_cast<unsigned>(bytes), params, colour, nullptr, x, y);
        if (result < 0) break;
        text += bytes;
        if (*text == '\0') break;
        y -= leading;
        if (y < rect.y1) break;
    }
    return result;
}
