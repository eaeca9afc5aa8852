/*
 * Loads movies and fonts, keeps the text settings and draws text for one GUI. Loads by path or
 * stream end in the FromFile methods; a load by path also moves the current path to the file's
 * directory while it reads. Loaded fonts go into the GUI's list, and only a listed font can become
 * the current one that the text calls need. Text is drawn under a scale derived from the viewport,
 * set between a matrix push and pop.
 */
#include "gamegui/GameGUI_impl.h"

#include <cstring>

#include "gamegui/GG_File.h"
#include "gamegui/GG_Text.h"

namespace {

// What differs between loading a movie and a font by path.
struct LoadKind {
    const char* noun;  // as GG_GetLoadFailure names a file of this kind
    const char* openFailed;
    const char* readFailed;  // format with the code, the path and the line count
    bool logsPath;
};

const LoadKind MovieLoad = {"movie", "error: Failed to open movie file:",
                            "ERROR type %d encountered reading movie file: %s in line: %d", true};
const LoadKind FontLoad = {"font", "error: Failed to open font file:",
                           "ERROR type %d encountered reading font file: %s in line: %d", false};

// Sets the current path to saved + the directory part of path for the time of a load, so the
// files a movie or font names are found beside it; the old path comes back on destruction.
class ScopedDirectory {
public:
    // With saved "data/" and path "gui/main.ggm" the directory part is 4 characters long and
    // joined is "data/gui/". A bare file name has no directory part and leaves the current path
    // alone.
    ScopedDirectory(const char* path, bool logsPath) {
        GG_GetCurrentPath(saved, sizeof saved);
        size_t directoryLength = static_cast<size_t>(GG_BaseName(path) - path);
        char joined[GG_MaxFullName + 1];
        snprintf(joined, sizeof joined, "%s%.*s", saved, static_cast<int>(directoryLength), path);
        if (directoryLength > 0 && GG_SetCurrentPath(joined) != 0) {
            GG_LogF("error: path too long: '%s'", joined);
            failed = true;
            return;
        }
        if (logsPath) {
            GG_Log("GameGUI::loadMovie() -- Current path set to:");
            GG_Log(directoryLength > 0 ? joined : "");
        }
    }
    // Runs after a failed switch as well, since the constructor then returns normally instead of
    // throwing.
    ~ScopedDirectory() { GG_SetCurrentPath(saved); }
    ScopedDirectory(const ScopedDirectory&) = delete;
    ScopedDirectory& operator=(const ScopedDirectory&) = delete;

    bool failed = false;

private:
    char saved[GG_MaxPath + 1];
};

// Movie and font loads under way: a movie's fonts load inside it.
int loadNesting = 0;

template <typename Read>
int OpenAndRead(const char* path, const LoadKind& kind, Read read) {
    // The file is opened before ScopedDirectory changes the current path; afterwards the directory
    // part of path would be applied twice.
    GG_File* file = GG_FileOpen(path, 4);
    if (file == nullptr) {
        GG_Log(kind.openFailed);
        GG_Log(path);
        return GG_ERR_OPEN;
    }
    int code;
    {
        ScopedDirectory directory(path, kind.logsPath);
        code = directory.failed ? GG_ERR_OPEN : read(file);
        if (code != GG_OK) GG_LogF(kind.readFailed, code, path, file->getLineCount());
    }
    // Reached whether or not the read succeeded, and only after the log line has taken its line
    // count from the file.
    file->close();
    return code;
}

// The outermost load's own file is the application's to name; a file inside it that failed is
// noted for GG_GetLoadFailure.
template <typename Read>
int LoadFromPath(const char* path, const LoadKind& kind, Read read) {
    if (path == nullptr) return GG_ERR_BADARG;
    // Only the outermost load clears the record; a nested one doing so would wipe a failure noted
    // earlier in the same movie.
    if (loadNesting == 0) GG_ClearLoadFailure();
    ++loadNesting;
    int code = OpenAndRead(path, kind, read);
    --loadNesting;
    // When a font fails inside a movie loaded by path, the nesting goes 1, 2 and back to 1, so the
    // font is noted; the movie then ends at 0 and is not.
    if (code != GG_OK && loadNesting > 0) GG_NoteFailedFile(kind.noun, path);
    return code;
}

}  // namespace

GameGUI_impl::GameGUI_impl(const GG_Viewport& viewport, const GG_AppPointers& pointers)
    : appPointers(pointers), viewport(viewport) {}

GameGUI_impl::~GameGUI_impl() {
    // Each font was given a pointer to the member list, so the list is emptied into a local one
    // first and the loop cannot be disturbed by changes to the member. Fonts are deleted here
    // whatever their count, so no font pointer may be used after its GUI is gone.
    GG_FontList left;
    left.swap(fonts);
    for (GG_Font_impl* font : left) {
        font->detach();
        delete font;
    }
}

int GameGUI_impl::addRef() { return ++count; }

int GameGUI_impl::release() {
    // The count is copied because the member no longer exists once the object has deleted itself.
    int left = --count;
    if (left <= 0) delete this;
    return left;
}

int GameGUI_impl::createPlayer(GG_Movie* movie, GG_Player** out) {
    if (out == nullptr) return GG_ERR_NULLBUFFER;
    *out = nullptr;
    if (movie == nullptr) return GG_ERR_BADARG;
    return GG_CreatePlayer(*this, movie, out);
}

int GameGUI_impl::loadMovie(const char* path, GG_Movie** out) {
    // Cleared here as well as in loadMovieFromFile, which is not reached when the file does not
    // open.
    if (out == nullptr) return GG_ERR_NULLBUFFER;
    *out = nullptr;
    return LoadFromPath(path, MovieLoad, [&](GG_File* file) { return loadMovieFromFile(file, out); });
}

int GameGUI_impl::loadMovieFromFile(GG_File* file, GG_Movie** out) {
    if (out == nullptr) return GG_ERR_NULLBUFFER;
    *out = nullptr;
    if (file == nullptr) return GG_ERR_BADARG;
    return GG_ReadMovie(*this, file, out);
}

int GameGUI_impl::loadMovieFromStream(FILE* stream, GG_Movie** out) {
    if (stream == nullptr) return GG_ERR_BADARG;
    GG_File* file = GG_FileWrap(stream);
    // A null out is caught inside this call rather than before the wrapper is made, so the wrapper
    // is closed on that path too.
    int code = loadMovieFromFile(file, out);
    file->close();
    return code;
}

int GameGUI_impl::loadFont(const char* path, GG_Font** out) {
    if (out == nullptr) return GG_ERR_NULLBUFFER;
    *out = nullptr;
    return LoadFromPath(path, FontLoad, [&](GG_File* file) { return loadFontFromFile(file, out); });
}

int GameGUI_impl::loadFontFromFile(GG_File* file, GG_Font** out) {
    if (out == nullptr) return GG_ERR_NULLBUFFER;
    *out = nullptr;
    GG_Font_impl* font = new GG_Font_impl(&fonts);
    int code = font->read(file, &resources);
    if (code != GG_OK) {
        // The font is not in the list yet, so a plain delete is enough.
        delete font;
        return code;
    }
    fonts.push_back(font);
    // This is the caller's reference; the list itself holds none.
    font->addRef();
    *out = font;
    return GG_OK;
}

int GameGUI_impl::loadFontFromStream(FILE* stream, GG_Font** out) {
    if (stream == nullptr) return GG_ERR_BADARG;
    GG_File* file = GG_FileWrap(stream);
    int code = loadFontFromFile(file, out);
    file->close();
    return code;
}

// Compares addresses only and never follows the given pointer, so a font of another GUI is turned
// down without being touched.
GG_Font_impl* GameGUI_impl::findFont(GG_Font* font) const {
    for (GG_Font_impl* candidate : fonts) {
        if (static_cast<GG_Font*>(candidate) == font) return candidate;
    }
    return nullptr;
}

// The GUI keeps its own reference to the current font, so the font outlives the application's
// release while it is current. A refused font leaves the current one in place.
int GameGUI_impl::setFont(GG_Font* font) {
    // Also covers null when no font is set.
    if (font == static_cast<GG_Font*>(currentFont)) return GG_OK;
    GG_Font_impl* next = nullptr;
    if (font != nullptr) {
        next = findFont(font);
        if (next == nullptr) return GG_ERR_BADARG;
        next->addRef();
    }
    if (currentFont != nullptr) currentFont->release();
    currentFont = next;
    return GG_OK;
}

int GameGUI_impl::setTextSize(float size) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0)) return GG_ERR_BADARG;
    textParams.size = size;
    return GG_OK;
}

float GameGUI_impl::getTextSize() { return textParams.size; }

int GameGUI_impl::setTextSpacing(float spacing) {
    textParams.spacing = spacing;
    return GG_OK;
}

float GameGUI_impl::getTextSpacing() { return textParams.spacing; }

int GameGUI_impl::setTextAspect(float aspect) {
    textParams.aspect = aspect;
    return GG_OK;
}

float GameGUI_impl::getTextAspect() { return textParams.aspect; }

int GameGUI_impl::setTextLeading(float value) {
    leading = value;
    return GG_OK;
}

float GameGUI_impl::getTextLeading() { return leading; }

float GameGUI_impl::getTextWidth(const char* text) {
    if (currentFont == nullptr) return 0;
    return currentFont->getTextWidth(text, textParams);
}

// Gives half the viewport's width and height in GUI units, the shorter side being 1: 800 x 600
// pixels give 1.333 and 1, 600 x 800 give 1 and 1.333. An empty or inverted viewport keeps 1 and
// 1, which avoids a division by zero.
void GameGUI_impl::getExtent(float out[2]) const {
    float w = static_cast<float>(viewport.x1 - viewport.x0);
    float h = static_cast<float>(viewport.y1 - viewport.y0);
    out[0] = 1;
    out[1] = 1;
    if (w <= 0 || h <= 0) return;
    if (w >= h) out[0] = w / h;
    else out[1] = h / w;
}

void GameGUI_impl::applyScale() const {
    float extent[2];
    getExtent(extent);
    // At 800 x 600 x is multiplied by 0.75, so the right edge at 1.333 lands on 1. This multiplies
    // into the current matrix, so callers push before it and pop after.
    glScalef(1.0f / extent[0], 1.0f / extent[1], 1.0f);
}

int GameGUI_impl::drawText(const char* text, int align, const GG_Color* colour, float x, float y) {
    if (currentFont == nullptr) return GG_ERR_NOFONT;
    if (text == nullptr) return GG_ERR_BADARG;
    // Alignment is turned into a left starting point: a text 0.4 wide at x 0 starts at -0.2 when
    // centred and at -0.4 when right-aligned. A bad align returns before the push, which keeps the
    // matrix stack balanced.
    if (align == GG_ALIGN_CENTER) x -= getTextWidth(text) / 2;
    else if (align == GG_ALIGN_RIGHT) x -= getTextWidth(text);
    else if (align != GG_ALIGN_LEFT) return GG_ERR_BADARG;
    glPushMatrix();
    applyScale();
    int code = currentFont->drawText(text, 0, textParams, colour, nullptr, x, y);
    glPopMatrix();
    return code;
}

int GameGUI_impl::drawTextBox(const char* text, const GG_RectF* rect, int align, const GG_Color* colour) {
    if (currentFont == nullptr) return GG_ERR_NOFONT;
    if (rect == nullptr) return GG_ERR_NULLBUFFER;
    // The width must be positive, and the negated test refuses NaN too; the height is not checked.
    if (text == nullptr || align < GG_ALIGN_LEFT || align > GG_ALIGN_RIGHT || !(rect->x1 - rect->x0 > 0)) {
        return GG_ERR_BADARG;
    }
    glPushMatrix();
    applyScale();
    int code = GG_DrawTextBox(*currentFont, text, *rect, align, textParams, leading, colour);
    glPopMatrix();
    return code;
}

int GameGUI_impl::saveMovie(const char* path, GG_Movie* movie) {
    if (path == nullptr || movie == nullptr) return GG_ERR_BADARG;
    GG_FileC* file = GG_FileOpen(path, 5);
    if (file == nullptr) {
        GG_Log("Failed to open file for writing:");
        GG_Log(path);
        return GG_ERR_OPEN;
    }
    int code = GG_WriteMovie(movie, file);
    // Buffered output may fail only when flushed, so a save counts as successful only after the
    // flush. A write error keeps its own code.
    if (code == GG_OK && !file->flush()) code = GG_ERR_FAIL;
    file->close();
    return code;
}

GameGUI* GameGUI_impl::getViewport(GG_Viewport* out) {
    // Returns the GUI itself, not a result code, and adds no reference; out may be null.
    if (out != nullptr) *out = viewport;
    return this;
}

int GG_GUICreate(const GG_Viewport* viewport, const GG_AppPointers* pointers, GameGUI** out) {
    if (viewport == nullptr || out == nullptr) return GG_ERR_NULLBUFFER;
    // Stands in when the application passes no pointers, so the constructor can take a reference
    // in either case.
    GG_AppPointers none = {nullptr, nullptr};
    *out = new GameGUI_impl(*viewport, pointers != nullptr ? *pointers : none);
    return GG_OK;
}
