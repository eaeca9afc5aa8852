#pragma once
// The GUI library's public face: the four reference-counted interfaces the game holds
// (GameGUI, GG_Movie, GG_Player, GG_Font), their records, the result codes and creation.
// The library draws with OpenGL directly and reports failures as negative codes and as
// lines in "gamegui.log". Objects are released through their interfaces, never deleted.

#include <cstdio>

class GG_File;

// Every operation that can fail returns one of these; 0 is success.
enum {
    GG_OK = 0,
    GG_ERR_FAIL = -1,       // a read or write failed, a value did not parse
    GG_ERR_NULLBUFFER = -2, // a required buffer argument is null
    GG_ERR_BADARG = -3,     // an argument out of range, a font of another GUI
    GG_ERR_OPEN = -4,       // a file did not open (or its name was refused)
    GG_ERR_EOF = -6,        // the file ended inside a block before its END
    GG_ERR_FORMAT = -7,     // missing header, unknown keyword, malformed line
    GG_ERR_NOTFOUND = -8,   // no actor with the requested application ID
    GG_ERR_NOFONT = -10,    // text drawing without a current font
};

// Play modes of movies, players and nested movies.
enum {
    GG_PLAYMODE_TOEND = 0,
    GG_PLAYMODE_HANG = 1,
    GG_PLAYMODE_LOOP = 2,
};

// Text alignment of drawText and drawTextBox.
enum {
    GG_ALIGN_LEFT = 0,
    GG_ALIGN_CENTER = 1,
    GG_ALIGN_RIGHT = 2,
};

struct GG_Viewport {
    int x0, y0, x1, y1;  // pixels
};

// Opaque to the library: copied into every movie and sound actor made through a GUI.
struct GG_AppPointers {
    void* first;
    void* second;
};

// Colour of a text draw, each channel 0..1; a null record or use 0 draws opaque white.
struct GG_Color {
    int use;
    float alpha;
    float red;
    float green;
    float blue;
};

// A rectangle in GUI units; for text boxes y0 is the top and y1 the bottom (y0 > y1).
struct GG_RectF {
    float x0, y0, x1, y1;
};

// How text is set: glyph height in GUI units, extra advance per character in multiples of
// the size, horizontal stretch.
struct GG_TextParams {
    float size;
    float spacing;
    float aspect;
};

class GG_Movie {
protected:
    virtual ~GG_Movie() = default;  // released, never deleted by callers

public:
    virtual int addRef() = 0;
    virtual int release() = 0;
    virtual int getDuration() = 0;  // milliseconds
    virtual int getPlayMode() = 0;
    // 0, or GG_ERR_BADARG for a mode above 2.
    virtual int setPlayMode(int mode) = 0;
    // Replaces the text of the first actor (nested movies searched depth first) with that
    // application ID: 0, GG_ERR_BADARG for ID 0, GG_ERR_NOTFOUND.
    virtual int setActorText(int applicationId, const char* text) = 0;

};

class GG_Player {
protected:
    virtual ~GG_Player() = default;  // released, never deleted by callers

public:
    virtual int addRef() = 0;
    virtual int release() = 0;  // the last release also releases the movie
    virtual GG_Movie* getMovie() = 0;
    virtual int getDuration() = 0;  // milliseconds
    // Advances and draws by dt ms: 1 when a TOEND movie has ended, else the script's result.
    virtual int play(int dt) = 0;
    virtual void stop() = 0;
    virtual int getTime() = 0;
    virtual int setTime(int ms) = 0;  // 0 or GG_ERR_BADARG
    virtual int setScale(float x, float y) = 0;
    virtual int getScale(float out[2]) = 0;
    virtual int getPlayMode() = 0;
    virtual int setPlayMode(int mode) = 0;  // 0 or GG_ERR_BADARG
    virtual int hitTestPixel(int px, int py, int applicationId) = 0;
    virtual int hitTest(int applicationId, float x, float y) = 0;
    virtual int pickPixel(int px, int py, int* applicationId) = 0;
    virtual int pick(int* applicationId, float x, float y) = 0;

};

// A polygon font; everything but counting is reached through its GUI.
class GG_Font {
protected:
    virtual ~GG_Font() = default;  // released, never deleted by callers

public:
    virtual int addRef() = 0;
    // At 0 the font leaves its GUI's font list and deletes itself.
    virtual int release() = 0;

};

// The GUI instance. Positions are GUI units: the shorter side of the viewport spans -1..1,
// units are square, the origin is the centre and y grows upward.
class GameGUI {
protected:
    virtual ~GameGUI() = default;  // released, never deleted by callers

public:
    virtual int addRef() = 0;
    // Deletes the GUI at 0, with every font and resource it still holds.
    virtual int release() = 0;
    // A new player (count 1) for the movie, at time 0.
    virtual int createPlayer(GG_Movie* movie, GG_Player** out) = 0;
    // Reads a ".ggm" movie (current path applied); the result has count 1.
    virtual int loadMovie(const char* path, GG_Movie** out) = 0;
    virtual int loadMovieFromFile(GG_File* file, GG_Movie** out) = 0;  // the file stays open
    virtual int loadMovieFromStream(FILE* stream, GG_Movie** out) = 0;  // stream stays open
    // Reads a ".ggf" font (current path applied); the result has count 1.
    virtual int loadFont(const char* path, GG_Font** out) = 0;
    virtual int loadFontFromFile(GG_File* file, GG_Font** out) = 0;
    virtual int loadFontFromStream(FILE* stream, GG_Font** out) = 0;
    // Makes font (one of this GUI's, or null for none) current: 0 or GG_ERR_BADARG.
    virtual int setFont(GG_Font* font) = 0;
    virtual int setTextSize(float size) = 0;  // GG_ERR_BADARG unless above 0
    virtual float getTextSize() = 0;
    virtual int setTextSpacing(float spacing) = 0;
    virtual float getTextSpacing() = 0;
    virtual int setTextAspect(float aspect) = 0;
    virtual float getTextAspect() = 0;
    // Distance between the baselines of wrapped lines.
    virtual int setTextLeading(float leading) = 0;
    virtual float getTextLeading() = 0;
    // Width in GUI units with the current font and settings; 0 without a font.
    virtual float getTextWidth(const char* text) = 0;
    // One line with its baseline at y, aligned by GG_ALIGN_*.
    virtual int drawText(const char* text, int align, const GG_Color* colour, float x, float y) = 0;
    // Word-wrapped text from the top of rect down to its bottom.
    virtual int drawTextBox(const char* text, const GG_RectF* rect, int align, const GG_Color* colour) = 0;
    // Writes the movie as ".ggm" text (current path applied).
    virtual int saveMovie(const char* path, GG_Movie* movie) = 0;
    virtual GameGUI* getViewport(GG_Viewport* out) = 0;

};

// Creates a GUI for the viewport (count 1, default text settings, no fonts); pointers may be
// null. Always 0.
int GG_GUICreate(const GG_Viewport* viewport, const GG_AppPointers* pointers, GameGUI** out);
