/*
 * Reads the actors of a text movie file, writes movie lines, draws actors with OpenGL and tests
 * points against them. GG_Actor::read feeds each line to the virtual parseLine; the derived
 * parsers here ask their base class first and look only at lines it did not know. A parser's
 * result is negative for an error, 0 for an unknown keyword, 1 for a line taken and 2 for END.
 * Drawing gets a time window, start t and length dt, which a nested movie fits to its own duration
 * before passing it on. File-scope counters bound how far movies may nest.
 */
#include "gamegui/GG_Actor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gamegui/GG_File.h"
#include "gamegui/GG_Font_impl.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GG_Resource.h"
#include "gamegui/GG_Script.h"
#include "gamegui/GG_Text.h"
#include "gamegui/GameGUI_impl.h"

namespace {

// The index is the play mode's number, so the order has to match the GG_PLAYMODE_ constants.
const char* const PlayModeNames[] = {"TOEND", "HANG", "LOOP"};

// How many nested movies are being loaded right now, and how many the outermost load has
// nested so far (movies load on the main thread only).
int nestedLoads = 0;
int nestedTotal = 0;

// Accepts a null text as a failure, so the result of a word search can be passed straight in. Text
// after the number is ignored: "12abc" gives 12. On failure out keeps its value.
bool ParseFloat(const char* text, float* out) {
    if (text == nullptr) return false;
    char* end = nullptr;
    float value = strtof(text, &end);
    if (end == text) return false;
    *out = value;
    return true;
}

// A whole word as a decimal integer.
bool ParseWholeInt(const char* word, long* out) {
    char* end = nullptr;
    long value = strtol(word, &end, 10);
    if (end == word || *end != '\0') return false;
    *out = value;
    return true;
}

// "  KEYWORD "quoted"" and a line end.
bool WriteQuotedLine(GG_File* file, const char* keyword, const char* value) {
    return GG_WriteMovieLine(file, "  %s \"%s\"\n", keyword, value);
}

// "KIND NAME" and a line end.
bool WriteHeader(GG_File* file, const char* kind, const char* name) {
    return GG_WriteMovieLine(file, "%s %s\n", kind, name);
}

// The quoted text of a block line with "\n" turned into line feeds.
void UnescapeLineFeeds(char* text) {
    // Works in place, since out never gets ahead of in. Looking at in[1] is within the string
    // because in[0] is not the terminator. A backslash before anything but n is copied as it is.
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (in[0] == '\\' && in[1] == 'n') {
            *out++ = '\n';
            ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

float Clamp01(float value) {
    // The argument order matters for a NaN: the comparison fails, std::max keeps its first
    // argument, and the result is 0.
    return std::min(1.0f, std::max(0.0f, value));
}

// Even-odd test of (x, y) against the closed polygon of points: a segment to a far point off
// any axis crosses the edges an odd number of times from inside; edges parallel to it do not
// count.
template <typename Point>
bool EvenOddInside(size_t n, Point point, double x, double y) {
    const double dx = 1e8, dy = 3e8;
    bool inside = false;
    // With no points the loop does not run and the answer is outside. For the unit square and
    // (0.5, 0.5), the segment leaves through the top edge at x = 0.667 and meets no other edge:
    // one crossing, so inside.
    for (size_t i = 0; i < n; ++i) {
        double x0, y0, x1, y1;
        point(i, &x0, &y0);
        point((i + 1) % n, &x1, &y1);
        double ex = x1 - x0, ey = y1 - y0;
        double cross = dx * ey - dy * ex;
        // Also skips edges of length 0, from repeated points, which would make the divisions below
        // divide by 0.
        if (cross > -1e-8 && cross < 1e-8) continue;
        double ax = x0 - x, ay = y0 - y;
        // s is the crossing's place along the far segment and u its place along the edge; both
        // must lie in 0 to 1 for the two to meet.
        double s = (ax * ey - ay * ex) / cross;
        double u = (ax * dy - ay * dx) / cross;
        if (s >= 0 && s <= 1 && u >= 0 && u <= 1) inside = !inside;
    }
    return inside;
}

}  // namespace

bool GG_WriteMovieLine(GG_File* file, const char* format, ...) {
    // As large as the buffer GG_Actor::read fills, so a line that fits here also fits when it is
    // read back.
    char line[GG_Actor::MaxLine + 1];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf gives the length the whole line would have had, so a cut line shows up here and is
    // refused instead of being written short.
    if (length < 0 || length >= static_cast<int>(sizeof line)) {
        GG_LogF("error: a line of %d characters would not read back, not written: %.40s...", length, line);
        return false;
    }
    return file->writeString(line) == 1;
}

bool GG_ResolveAppId(const char* word, const GG_AppIdTable& table, int* id) {
    long number = 0;
    // A number wins over the table; only a word that is not wholly a number, such as "12A", is
    // looked up.
    if (ParseWholeInt(word, &number)) {
        *id = static_cast<int>(number);
        return true;
    }
    char name[GG_Actor::MaxLine + 1];
    snprintf(name, sizeof name, "%s", word);
    // The comparison below is exact, so table names must be in upper case to be found; the word
    // itself may be in any case. An unknown word leaves id as it was.
    GG_ToUpper(name);
    for (const GG_AppId& entry : table) {
        if (strcmp(entry.name, name) == 0) {
            *id = entry.id;
            return true;
        }
    }
    return false;
}

int GG_PlayModeFromName(const char* word) {
    for (int mode = 0; mode < 3; ++mode) {
        if (strcmp(word, PlayModeNames[mode]) == 0) return mode;
    }
    return -1;
}

const char* GG_PlayModeName(int mode) {
    return mode >= 0 && mode < 3 ? PlayModeNames[mode] : nullptr;
}

bool GG_FitWindow(int mode, int d, int* t, int* dt) {
    // Added as long long, because t + dt could overflow an int.
    long long end = static_cast<long long>(*t) + *dt;
    if (end < d) return true;
    switch (mode) {
    // With d = 100, t = 95 and dt = 10 become 95 and 5; t = 130 becomes 100 with dt 0, which holds
    // the last moment.
    case GG_PLAYMODE_HANG:
        *t = std::min(*t, d);
        *dt = d - *t;
        return true;
    case GG_PLAYMODE_LOOP: {
        // p is where the window ends within the current round. With d = 100, t = 230 and dt = 10
        // give p = 40 and the window 30 to 40. With t = 195, p = 5 is less than dt, so only the
        // part after the wrap, 0 to 5, is kept. A duration of 0 gives p = 0 without dividing.
        int p = d > 0 ? static_cast<int>(end % d) : 0;
        if (*dt <= p) {
            *t = p - *dt;
        } else {
            *t = 0;
            *dt = p;
        }
        return true;
    }
    default:
        // A window that starts at or after the end has nothing left to play, and the caller is
        // told so by false; one that straddles the end is cut there.
        if (*t >= d) return false;
        *dt = d - *t;
        return true;
    }
}

// --- GG_Actor ----------------------------------------------------------------

GG_Actor::GG_Actor(int playMode, bool container) : playMode(playMode), container(container) {}

GG_Actor::~GG_Actor() {
    // The text comes from strdup, so it goes back with free; the texture is a counted resource and
    // only this actor's reference is given up.
    free(text);
    if (texture != nullptr) texture->release();
}

int GG_Actor::parseLine(char* line, GG_File*) {
    char word[MaxLine + 1];
    const char* rest = GG_GetFirstWord(line, word);
    // A blank line counts as taken, so read goes on. Keywords here must be in capitals, while the
    // derived parsers raise theirs to upper case first.
    if (rest == nullptr) return 1;
    if (strcmp(word, "END") == 0) return 2;
    if (strcmp(word, "PLAYMODE") == 0) {
        int mode = GG_GetFirstWord(rest, word) != nullptr ? GG_PlayModeFromName(word) : -1;
        if (mode < 0) return GG_ERR_FORMAT;
        playMode = mode;
        return 1;
    }
    if (strcmp(word, "DURATION") == 0) {
        char* end = nullptr;
        long value = strtol(rest, &end, 10);
        // Refuses a missing number, a negative one and one above GG_MaxTime before the value is
        // narrowed to int.
        if (end == rest || value < 0 || value > GG_MaxTime) return GG_ERR_FORMAT;
        duration = static_cast<int>(value);
        return 1;
    }
    return 0;
}

int GG_Actor::read(GG_File* file) {
    char line[MaxLine + 1];
    while (file->readLine(line, sizeof line) == 1) {
        if (GG_StripComment(line)) continue;
        int result = parseLine(line, file);
        if (result == 2) return GG_OK;
        if (result == 0) return GG_ERR_FORMAT;
        if (result < 0) return result;
    }
    // The file ended before an END line; endOfFileCode decides whether that is an error for this
    // actor.
    return endOfFileCode();
}

int GG_Actor::write(GG_File* file) {
    return writeTail(file);
}

int GG_Actor::writeTail(GG_File* file) const {
    const char* mode = GG_PlayModeName(playMode);
    // A mode outside the table has no name to write; the error line marks the place in the file
    // and the write fails.
    if (mode == nullptr) {
        GG_WriteMovieLine(file, "*ERROR*  PLAYMODE is corrupt\n");
        return GG_ERR_FAIL;
    }
    bool written = GG_WriteMovieLine(file, "  PLAYMODE %s\n", mode) &&
                   GG_WriteMovieLine(file, "END\n\n");
    return written ? GG_OK : GG_ERR_FAIL;
}

// The plain actor has nothing inside it to find, draw or hit, so these defaults answer with
// nothing; derived actors override what they support.
GG_Actor* GG_Actor::findById(int) {
    return nullptr;
}

int GG_Actor::draw(const GG_ActorState&, int, int) {
    return GG_OK;
}

int GG_Actor::hitTest(const GG_Transform2D&, int, int, float, float) {
    return 0;
}

int GG_Actor::pick(const GG_Transform2D&, int, int*, float, float) {
    return 0;
}

int GG_Actor::setName(const char* newName) {
    // A name that is too long is refused, not cut, and the old name stays.
    if (newName == nullptr || newName[0] == '\0' || strlen(newName) > MaxName) return GG_ERR_BADARG;
    snprintf(name, sizeof name, "%s", newName);
    return GG_OK;
}

bool GG_Actor::isNamed(const char* other) const {
    return strcmp(name, other) == 0;
}

void GG_Actor::setText(const char* newText) {
    // The old text is freed before the new one is copied, so newText must not point into it. An
    // empty text is stored as null, which leaves the draw methods one case to test.
    free(text);
    text = newText != nullptr && newText[0] != '\0' ? strdup(newText) : nullptr;
}

bool GG_Actor::isDrawnAt(int t, int dt) const {
    // Only TOEND actors vanish: with a duration of 100, a window from 90 of length 10 is still
    // drawn, one of length 11 is not. The others are drawn at any time.
    return playMode != GG_PLAYMODE_TOEND || static_cast<long>(t) + dt <= duration;
}

// --- Text line and text box --------------------------------------------------

GG_Act_TextLine::GG_Act_TextLine(GameGUI_impl& gui) : GG_Actor(GG_PLAYMODE_HANG, false), gui(gui) {}

GG_Act_TextLine::~GG_Act_TextLine() {
    if (font != nullptr) font->release();
}

int GG_Act_TextLine::parseLine(char* line, GG_File* file) {
    int common = GG_Actor::parseLine(line, file);
    // Any error of the base parser is reported as GG_ERR_FORMAT; 1 and 2 pass through unchanged.
    if (common != 0) return common < 0 ? GG_ERR_FORMAT : common;
    char keyword[MaxLine + 1];
    const char* rest = GG_GetFirstWord(line, keyword);
    GG_ToUpper(keyword);
    int own = parseTextKeyword(keyword, rest);
    return own < 0 ? GG_ERR_FORMAT : own;
}

// Gives 0 for a keyword it does not know, which lets the text box go on to try LEADING and RECT.
// The keyword must already be in upper case.
int GG_Act_TextLine::parseTextKeyword(const char* keyword, const char* rest) {
    if (strcmp(keyword, "SIZE") == 0) return ParseFloat(rest, &params.size) ? 1 : GG_ERR_FORMAT;
    if (strcmp(keyword, "SPACING") == 0) return ParseFloat(rest, &params.spacing) ? 1 : GG_ERR_FORMAT;
    if (strcmp(keyword, "ALIGN") == 0) {
        char word[MaxLine + 1];
        if (GG_GetFirstWord(rest, word) == nullptr) return GG_ERR_FORMAT;
        GG_ToUpper(word);
        const char* const names[] = {"LEFT", "CENTER", "RIGHT"};
        for (int i = 0; i < 3; ++i) {
            if (strcmp(word, names[i]) == 0) {
                // The position in names is stored as the alignment, so the order has to match the
                // GG_ALIGN_ constants that draw compares with.
                align = i;
                return 1;
            }
        }
        return GG_ERR_FORMAT;
    }
    char quoted[MaxLine + 1];
    if (strcmp(keyword, "TEXT") == 0) {
        if (!GG_GetQuoted(rest, quoted)) return GG_ERR_FORMAT;
        UnescapeLineFeeds(quoted);
        setText(quoted);
        return 1;
    }
    if (strcmp(keyword, "FONT") == 0) {
        // A second FONT line is an error; accepting it would overwrite the font pointer that the
        // destructor releases.
        if (font != nullptr || !GG_GetQuoted(rest, quoted)) return GG_ERR_FORMAT;
        if (GG_CheckDataName(quoted) != GG_OK) return GG_ERR_FORMAT;
        GG_Font* loaded = nullptr;
        if (gui.loadFont(quoted, &loaded) != GG_OK) return GG_ERR_FORMAT;
        font = gui.findFont(loaded);
        return 1;
    }
    return 0;
}

GG_Color GG_Act_TextLine::colourOf(const GG_ActorState& state) const {
    return GG_Color{1, state.color[0], state.color[1], state.color[2], state.color[3]};
}

int GG_Act_TextLine::write(GG_File*) {
    return GG_OK;
}

int GG_Act_TextLine::draw(const GG_ActorState& state, int t, int dt) {
    if (!isDrawnAt(t, dt) || font == nullptr || getText() == nullptr) return GG_OK;
    // A copy, so that the state's spacing is added for this drawing only and does not build up
    // from frame to frame.
    GG_TextParams drawn = params;
    drawn.spacing += state.spacing[0];
    float x = 0.0f;
    if (align != GG_ALIGN_LEFT) {
        float width = font->getTextWidth(getText(), drawn);
        // The text is drawn from x to the right: a width of 80 starts at -40 when centred and at
        // -80 when right-aligned. The width is measured with the spacing already added.
        x = align == GG_ALIGN_CENTER ? -0.5f * width : -width;
    }
    GG_Color colour = colourOf(state);
    return font->drawText(getText(), 0, drawn, &colour, nullptr, x, 0.0f);
}

GG_Act_TextBox::GG_Act_TextBox(GameGUI_impl& gui) : GG_Act_TextLine(gui) {}

int GG_Act_TextBox::parseLine(char* line, GG_File* file) {
    int text = GG_Act_TextLine::parseLine(line, file);
    if (text != 0) return text;
    char keyword[MaxLine + 1];
    const char* rest = GG_GetFirstWord(line, keyword);
    GG_ToUpper(keyword);
    if (strcmp(keyword, "LEADING") == 0) return ParseFloat(rest, &leading) ? 1 : GG_ERR_FORMAT;
    if (strcmp(keyword, "RECT") == 0) {
        // Read into a local first, so a line with fewer than four numbers leaves the rectangle as
        // it was.
        GG_RectF r;
        if (sscanf(rest, "%f %f %f %f", &r.x0, &r.y0, &r.x1, &r.y1) != 4) return GG_ERR_FORMAT;
        rect = r;
        return 1;
    }
    return 0;
}

int GG_Act_TextBox::draw(const GG_ActorState& state, int t, int dt) {
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones.
    if (!isDrawnAt(t, dt) || font == nullptr || getText() == nullptr || !(rect.x1 - rect.x0 > 0)) {
        return GG_OK;
    }
    GG_Color colour = colourOf(state);
    return GG_DrawTextBox(*font, getText(), rect, align, params, leading, &colour);
}

// --- Polygon -----------------------------------------------------------------

GG_Act_Poly::GG_Act_Poly(GameGUI_impl& gui)
    : GG_Actor(GG_PLAYMODE_HANG, false), shared(gui.getResources()) {
    // Percent coordinates in the vertex lines are resolved against this extent, so it must be set
    // before any line is parsed.
    gui.getExtent(extent);
}

int GG_Act_Poly::parseLine(char* line, GG_File* file) {
    int common = GG_Actor::parseLine(line, file);
    if (common != 0) return common;
    char keyword[MaxLine + 1];
    const char* rest = GG_GetFirstWord(line, keyword);
    GG_ToUpper(keyword);
    if (strcmp(keyword, "V") == 0) return parseVertex(rest);
    if (strcmp(keyword, "BITMAP") == 0) return parseBitmap(rest);
    return 0;
}

int GG_Act_Poly::parseVertex(const char* rest) {
    char word[MaxLine + 1];
    float position[2];
    const char* p = rest;
    for (int axis = 0; axis < 2; ++axis) {
        p = GG_GetFirstWord(p, word);
        if (p == nullptr) return GG_ERR_FORMAT;
        size_t length = strlen(word);
        bool percent = word[length - 1] == '%';
        // Without the sign the rest must be a whole number text, so a lone "%" fails. With an
        // extent of 640, "50%" gives 320.
        if (percent) word[length - 1] = '\0';
        char* end = nullptr;
        float value = strtof(word, &end);
        if (end == word || *end != '\0') return GG_ERR_FORMAT;
        position[axis] = percent ? value / 100.0f * extent[axis] : value;
    }
    float extra[6];
    int count = 0;
    while ((p = GG_GetFirstWord(p, word)) != nullptr) {
        char* end = nullptr;
        float value = strtof(word, &end);
        // The count is tested before the value is stored, so a seventh number is refused without
        // running past extra.
        if (count == 6 || end == word || *end != '\0') return GG_ERR_FORMAT;
        extra[count++] = value;
    }
    // Opaque white unless colours follow. Without explicit texture coordinates they come from the
    // position, with y negated.
    Vertex v = {position[0], position[1], 1, 1, 1, 1, position[0], -position[1]};
    // Two extra numbers are texture coordinates, four are alpha, red, green and blue, and six are
    // both in that order. Counts of 1, 3 and 5 are errors.
    switch (count) {
    case 0: break;
    case 2: v.u = extra[0]; v.v = extra[1]; break;
    case 4:
    case 6:
        v.alpha = Clamp01(extra[0]);
        v.red = Clamp01(extra[1]);
        v.green = Clamp01(extra[2]);
        v.blue = Clamp01(extra[3]);
        if (count == 6) {
            v.u = extra[4];
            v.v = extra[5];
        }
        break;
    default: return GG_ERR_FORMAT;
    }
    vertices.push_back(v);
    return 1;
}

int GG_Act_Poly::parseBitmap(const char* rest) {
    if (texture != nullptr) {
        GG_Log("Polygon actor cannot use more than one texture bitmap");
        return GG_ERR_FORMAT;
    }
    char name[MaxLine + 1];
    if (!GG_GetQuoted(rest, name)) return GG_ERR_FORMAT;
    char fullName[GG_Resource::MaxName + 1];
    int checked = GG_BitmapFullName(name, fullName);
    if (checked != GG_OK) return checked;
    texture = GG_AcquireTexture(shared, fullName);
    if (texture == nullptr) return GG_ERR_OPEN;
    // The name is kept as the file gave it, not as the full name, because write puts it back into
    // the BITMAP line.
    snprintf(bitmapName, sizeof bitmapName, "%s", name);
    return 1;
}

int GG_Act_Poly::write(GG_File* file) {
    if (!WriteHeader(file, "POLYGON", getName())) return GG_ERR_FAIL;
    if (texture != nullptr && !WriteQuotedLine(file, "BITMAP", bitmapName)) return GG_ERR_FAIL;
    for (const Vertex& v : vertices) {
        // All eight numbers are written, so reading back takes the six-value form. Percentages
        // come out as the resolved positions.
        if (!GG_WriteMovieLine(file, "  V %f %f %f %f %f %f %f %f\n", v.x, v.y, v.alpha, v.red, v.green, v.blue,
                               v.u, v.v)) {
            return GG_ERR_FAIL;
        }
    }
    return writeTail(file);
}

int GG_Act_Poly::draw(const GG_ActorState& state, int t, int dt) {
    if (!isDrawnAt(t, dt) || vertices.empty()) return GG_OK;
    bool textured = texture != nullptr;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<GG_Res_GLTexture*>(texture)->getTexture());
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_POLYGON);
    for (const Vertex& v : vertices) {
        // The state's colour is ordered alpha, red, green, blue and scales the vertex colour.
        // Colour and texture coordinate must be set before glVertex2f, which takes the current
        // values with it.
        glColor4f(v.red * state.color[1], v.green * state.color[2], v.blue * state.color[3],
                  v.alpha * state.color[0]);
        if (textured) glTexCoord2f(v.u, v.v);
        glVertex2f(v.x, v.y);
    }
    glEnd();
    // Both are switched off even if no texture was used, so that later drawing does not inherit
    // them.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    return GG_OK;
}

bool GG_Act_Poly::contains(const GG_Transform2D& m, float x, float y) const {
    // The vertices are moved by the transform and the point is left alone, so x and y must be in
    // the space the transform maps to.
    auto transformed = [&](size_t i, double* px, double* py) {
        float tx, ty;
        m.apply(vertices[i].x, vertices[i].y, &tx, &ty);
        *px = tx;
        *py = ty;
    };
    return EvenOddInside(vertices.size(), transformed, x, y);
}

int GG_Act_Poly::hitTest(const GG_Transform2D& m, int, int, float x, float y) {
    return contains(m, x, y) ? 1 : 0;
}

int GG_Act_Poly::pick(const GG_Transform2D& m, int, int*, float x, float y) {
    return contains(m, x, y) ? 1 : 0;
}

// --- Sound -------------------------------------------------------------------

GG_Act_Sound::GG_Act_Sound(const GG_AppPointers& pointers)
    : GG_Actor(GG_PLAYMODE_TOEND, false), pointers(pointers) {}

int GG_Act_Sound::parseLine(char* line, GG_File* file) {
    int common = GG_Actor::parseLine(line, file);
    if (common != 0) return common;
    char keyword[MaxLine + 1];
    const char* rest = GG_GetFirstWord(line, keyword);
    GG_ToUpper(keyword);
    // An unknown keyword is accepted here and skipped; the other actors treat one as a format
    // error.
    if (strcmp(keyword, "FILENAME") != 0) return 1;
    // Kept as written: the library plays no sound, so the name is never opened.
    return GG_GetQuoted(rest, fileName) ? 1 : GG_ERR_FORMAT;
}

int GG_Act_Sound::write(GG_File* file) {
    if (!WriteHeader(file, "SOUND", getName()) || !WriteQuotedLine(file, "FILENAME", fileName)) {
        return GG_ERR_FAIL;
    }
    return writeTail(file);
}

int GG_Act_Sound::draw(const GG_ActorState& state, int t, int dt) {
    float wanted = Clamp01(state.volume);
    // Changes of less than 0.01 are ignored: going from 0.500 to 0.505 leaves the volume alone.
    if (wanted - volume >= 0.01f || volume - wanted >= 0.01f) volume = wanted;
    // Set by the first window that starts at or before time 0 and ends after it, and only when the
    // state, not the actor, says LOOP.
    if (!started && t <= 0 && t + dt > 0 && state.playMode == GG_PLAYMODE_LOOP) started = true;
    return GG_OK;
}

// --- Nested movie ------------------------------------------------------------

GG_Actor_Movie::GG_Actor_Movie(GameGUI_impl& gui) : GG_Actor(GG_PLAYMODE_TOEND, true), gui(gui) {}

GG_Actor_Movie::~GG_Actor_Movie() {
    if (movie != nullptr) movie->release();
}

int GG_Actor_Movie::parseLine(char* line, GG_File* file) {
    int common = GG_Actor::parseLine(line, file);
    if (common != 0) return common;
    char keyword[MaxLine + 1];
    const char* rest = GG_GetFirstWord(line, keyword);
    GG_ToUpper(keyword);
    if (strcmp(keyword, "FILENAME") != 0) return GG_ERR_FORMAT;
    return loadNested(rest);
}

int GG_Actor_Movie::loadNested(const char* rest) {
    char name[MaxLine + 1];
    if (!GG_GetQuoted(rest, name)) return GG_ERR_FORMAT;
    if (movie != nullptr) {
        GG_LogF("error: MOVIE actor %s names a second FILENAME: %s", getName(), name);
        return GG_ERR_FORMAT;
    }
    int checked = GG_CheckDataName(name);
    if (checked != GG_OK) return checked;
    // A movie that names itself, directly or through others, would load without end.
    if (nestedLoads >= MaxNesting) {
        GG_LogF("error: movies nested deeper than %d, not loading: %s", MaxNesting, name);
        return GG_ERR_FORMAT;
    }
    // The depth limit alone would not bound the work: two nested movies on each of ten levels
    // already make over a thousand loads.
    if (nestedTotal >= MaxNestedMovies) {
        GG_LogF("error: more than %d movies nested in one load, not loading: %s", MaxNestedMovies, name);
        return GG_ERR_FORMAT;
    }
    ++nestedTotal;
    // loadMovie can come back into this method for movies inside the one being loaded, so the
    // depth is raised around the call and lowered before the result is tested, on failure too.
    ++nestedLoads;
    GG_Movie* loaded = nullptr;
    int code = gui.loadMovie(name, &loaded);
    --nestedLoads;
    if (code != GG_OK) return code;
    movie = static_cast<GG_Movie_impl*>(loaded);
    snprintf(fileName, sizeof fileName, "%s", name);
    return 1;
}

void GG_Actor_Movie::startRead() {
    // Only the outermost load starts the total anew; resetting it during a nested load would lift
    // the limit on the whole load.
    if (nestedLoads == 0) nestedTotal = 0;
}

int GG_Actor_Movie::write(GG_File* file) {
    if (!WriteHeader(file, "MOVIE", getName())) return GG_ERR_FAIL;
    if (movie != nullptr && !WriteQuotedLine(file, "FILENAME", fileName)) return GG_ERR_FAIL;
    return writeTail(file);
}

GG_Actor* GG_Actor_Movie::findById(int id) {
    return movie != nullptr ? movie->findById(id) : nullptr;
}

int GG_Actor_Movie::draw(const GG_ActorState& state, int t, int dt) {
    // t and dt are this call's own copies and are fitted in place. The length used is the nested
    // movie's duration with the actor's play mode; past the end of a TOEND movie nothing is drawn.
    if (movie == nullptr || !GG_FitWindow(getPlayMode(), movie->getDuration(), &t, &dt)) return GG_OK;
    return movie->runScript(state, t, dt);
}

void GG_Actor_Movie::stop() {
    if (movie != nullptr) movie->stop();
}

int GG_Actor_Movie::hitTest(const GG_Transform2D& m, int time, int id, float x, float y) {
    return movie != nullptr ? movie->hitTest(m, time, id, x, y) : 0;
}

int GG_Actor_Movie::pick(const GG_Transform2D& m, int time, int* id, float x, float y) {
    // Without a loaded movie the answer is 0 and id is left untouched.
    return movie != nullptr ? movie->pick(m, time, id, x, y) : 0;
}
