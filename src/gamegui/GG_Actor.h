#pragma once
// The visible and audible parts of a movie: the common actor with its block keywords, the
// application-ID table that movie headers fill, and the five actor kinds (text line, text
// box, polygon, sound, nested movie).

#include <vector>

#include "gamegui/GameGUI.h"

class GameGUI_impl;
class GG_File;
class GG_Font_impl;
class GG_Movie_impl;
class GG_Resource;
class GG_ResourceList;
struct GG_ActorState;
struct GG_Transform2D;

// One "#define" of an included id header.
struct GG_AppId {
    static constexpr int MaxName = 63;
    char name[MaxName + 1];
    int id;
};
using GG_AppIdTable = std::vector<GG_AppId>;

// Times and durations of movie files above this many milliseconds are refused, so the sums
// of a script's child times cannot overflow.
constexpr int GG_MaxTime = 100000000;

// The ID an "ID=" word names: a decimal integer, or a name (upper-cased here) of the table.
// False when the name is not in the table.
bool GG_ResolveAppId(const char* word, const GG_AppIdTable& table, int* id);

// The play mode a word names exactly ("TOEND", "HANG" or "LOOP"), or -1.
int GG_PlayModeFromName(const char* word);
// The word of a play mode 0..2 (null for another value).
const char* GG_PlayModeName(int mode);

// Fits the window (t, dt) to a length d by play mode, as players and nested movies do: HANG
// ends it at d (holding d once past it), LOOP wraps it into 0..d, TOEND ends it at d. False
// when nothing is to be drawn (TOEND at or past d).
bool GG_FitWindow(int mode, int d, int* t, int* dt);

// Writes one formatted line of a movie file: false when the write fails, or, with nothing
// written and a log line, when the line (its line feed included) is longer than a reader reads
// as one line (GG_Actor::MaxLine), so a saved movie never holds what it cannot load.
bool GG_WriteMovieLine(GG_File* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

class GG_Actor {
public:
    static constexpr int MaxName = 63;
    // The longest line of a movie file, without the terminator.
    static constexpr int MaxLine = 254;

    GG_Actor(int playMode, bool container);
    virtual ~GG_Actor();
    GG_Actor(const GG_Actor&) = delete;
    GG_Actor& operator=(const GG_Actor&) = delete;

    // One stripped block line: 2 for END, 1 when used, 0 when no keyword takes it, or a code.
    virtual int parseLine(char* line, GG_File* file);
    // The block's lines up to END: 0 or a code.
    virtual int read(GG_File* file);
    // The block as the movie writer keeps it, closed by the play mode and END.
    virtual int write(GG_File* file);
    // False for kinds whose blocks the movie writer leaves out.
    virtual bool hasWriter() const { return true; }
    // Whether a saved movie keeps this actor: a named one of a kind with a writer. The script
    // writer drops the lines of actors it does not keep, so a saved movie loads back.
    bool isSaved() const { return name[0] != '\0' && hasWriter(); }
    // The first actor inside this one (nested movies) with that ID, or null.
    virtual GG_Actor* findById(int id);
    // Draws with the script's state for the local window (t, dt): 0 or a code.
    virtual int draw(const GG_ActorState& state, int t, int dt);
    // Resets what a window start would start (sounds); the script skips kinds without one.
    virtual void stop() {}
    virtual bool hasStop() const { return false; }
    virtual int hitTest(const GG_Transform2D& m, int time, int id, float x, float y);
    virtual int pick(const GG_Transform2D& m, int time, int* id, float x, float y);

    // GG_ERR_BADARG for an empty name or one above MaxName characters (name unchanged).
    int setName(const char* name);
    const char* getName() const { return name; }
    bool isNamed(const char* other) const;
    // Replaces the text with a copy; null or empty leaves none.
    void setText(const char* text);
    const char* getText() const { return text; }
    int getDuration() const { return duration; }
    int getPlayMode() const { return playMode; }
    bool isContainer() const { return container; }
    int getAppId() const { return appId; }
    void setAppId(int id) { appId = id; }

protected:
    // The code a block cut off by the end of the file gives.
    virtual int endOfFileCode() const { return GG_ERR_EOF; }
    // The common tail: the play mode line and END.
    int writeTail(GG_File* file) const;
    // Draws nothing once a TOEND actor's window ends beyond its duration.
    bool isDrawnAt(int t, int dt) const;

    GG_Resource* texture = nullptr;

private:
    char name[MaxName + 1] = {};
    char* text = nullptr;
    int appId = 0;
    int playMode;
    bool container;
    int duration = 0;
};

// One line of text in a font, aligned about x = 0 on the baseline y = 0.
class GG_Act_TextLine : public GG_Actor {
public:
    explicit GG_Act_TextLine(GameGUI_impl& gui);
    ~GG_Act_TextLine() override;

    int parseLine(char* line, GG_File* file) override;
    int write(GG_File* file) override;
    bool hasWriter() const override { return false; }
    int draw(const GG_ActorState& state, int t, int dt) override;

    const GG_TextParams& getParams() const { return params; }
    int getAlign() const { return align; }
    GG_Font_impl* getFont() const { return font; }

protected:
    int endOfFileCode() const override { return GG_ERR_FORMAT; }
    // The text keywords: 1 when used, 0 when none takes the line, or a code.
    int parseTextKeyword(const char* keyword, const char* rest);
    GG_Color colourOf(const GG_ActorState& state) const;

    GameGUI_impl& gui;
    GG_Font_impl* font = nullptr;
    GG_TextParams params = {0.1f, 0.0f, 1.0f};
    int align = GG_ALIGN_LEFT;
};

// Word-wrapped text inside its own rectangle.
class GG_Act_TextBox : public GG_Act_TextLine {
public:
    explicit GG_Act_TextBox(GameGUI_impl& gui);

    int parseLine(char* line, GG_File* file) override;
    int draw(const GG_ActorState& state, int t, int dt) override;

    const GG_RectF& getRect() const { return rect; }
    float getLeading() const { return leading; }

private:
    GG_RectF rect = {-1.0f, 1.0f, 1.0f, -1.0f};
    float leading = 0.125f;
};

// A coloured, optionally textured polygon, hit-tested by the even-odd rule.
class GG_Act_Poly : public GG_Actor {
public:
    struct Vertex {
        float x, y, alpha, red, green, blue, u, v;
    };
    // Takes the GUI's extent (for "%" values) and its shared textures.
    explicit GG_Act_Poly(GameGUI_impl& gui);

    int parseLine(char* line, GG_File* file) override;
    int write(GG_File* file) override;
    int draw(const GG_ActorState& state, int t, int dt) override;
    int hitTest(const GG_Transform2D& m, int time, int id, float x, float y) override;
    int pick(const GG_Transform2D& m, int time, int* id, float x, float y) override;

    const std::vector<Vertex>& getVertices() const { return vertices; }
    const char* getBitmapName() const { return bitmapName; }

private:
    int parseVertex(const char* rest);
    int parseBitmap(const char* line);
    bool contains(const GG_Transform2D& m, float x, float y) const;

    float extent[2];
    GG_ResourceList* shared;
    std::vector<Vertex> vertices;
    char bitmapName[MaxLine + 1] = {};
};

// A sound file name with its volume and start; the library itself plays nothing.
class GG_Act_Sound : public GG_Actor {
public:
    explicit GG_Act_Sound(const GG_AppPointers& pointers);

    int parseLine(char* line, GG_File* file) override;
    int write(GG_File* file) override;
    int draw(const GG_ActorState& state, int t, int dt) override;
    void stop() override { started = false; }
    bool hasStop() const override { return true; }

    const char* getFileName() const { return fileName; }
    float getVolume() const { return volume; }
    bool isStarted() const { return started; }
    const GG_AppPointers& getAppPointers() const { return pointers; }

private:
    GG_AppPointers pointers;
    char fileName[MaxLine + 1] = {};
    float volume = 1.0f;
    bool started = false;
};

// A whole other movie, played inside this actor's transform by its own play mode.
class GG_Actor_Movie : public GG_Actor {
public:
    // How deep movies may nest inside movies before a load is refused as a loop.
    static constexpr int MaxNesting = 8;
    // How many movies one load may nest in all, so movies that each name several others
    // cannot multiply into loads without end.
    static constexpr int MaxNestedMovies = 256;

    // A movie read is starting: one that is not nested in another starts a fresh count.
    static void startRead();

    explicit GG_Actor_Movie(GameGUI_impl& gui);
    ~GG_Actor_Movie() override;

    int parseLine(char* line, GG_File* file) override;
    int write(GG_File* file) override;
    GG_Actor* findById(int id) override;
    int draw(const GG_ActorState& state, int t, int dt) override;
    void stop() override;
    bool hasStop() const override { return movie != nullptr; }
    int hitTest(const GG_Transform2D& m, int time, int id, float x, float y) override;
    int pick(const GG_Transform2D& m, int time, int* id, float x, float y) override;

    GG_Movie_impl* getMovie() const { return movie; }

protected:
    int endOfFileCode() const override { return GG_OK; }

private:
    int loadNested(const char* line);

    GameGUI_impl& gui;
    GG_Movie_impl* movie = nullptr;
    char fileName[MaxLine + 1] = {};
};
