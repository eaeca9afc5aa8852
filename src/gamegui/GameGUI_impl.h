#pragma once
// The one implementation of GameGUI: text settings and drawing, fonts and the shared texture
// resources. The movie code reaches the instance through this header.

#include "gamegui/GG_Font_impl.h"
#include "gamegui/GG_Resource.h"
#include "gamegui/GameGUI.h"

class GameGUI_impl : public GameGUI {
public:
    GameGUI_impl(const GG_Viewport& viewport, const GG_AppPointers& pointers);
    // Deletes every font in the font list and every resource, whatever their counts.
    ~GameGUI_impl() override;

    int addRef() override;
    int release() override;
    int createPlayer(GG_Movie* movie, GG_Player** out) override;
    int loadMovie(const char* path, GG_Movie** out) override;
    int loadMovieFromFile(GG_File* file, GG_Movie** out) override;
    int loadMovieFromStream(FILE* stream, GG_Movie** out) override;
    int loadFont(const char* path, GG_Font** out) override;
    int loadFontFromFile(GG_File* file, GG_Font** out) override;
    int loadFontFromStream(FILE* stream, GG_Font** out) override;
    int setFont(GG_Font* font) override;
    int setTextSize(float size) override;
    float getTextSize() override;
    int setTextSpacing(float spacing) override;
    float getTextSpacing() override;
    int setTextAspect(float aspect) override;
    float getTextAspect() override;
    int setTextLeading(float leading) override;
    float getTextLeading() override;
    float getTextWidth(const char* text) override;
    int drawText(const char* text, int align, const GG_Color* colour, float x, float y) override;
    int drawTextBox(const char* text, const GG_RectF* rect, int align, const GG_Color* colour) override;
    int saveMovie(const char* path, GG_Movie* movie) override;
    GameGUI* getViewport(GG_Viewport* out) override;

    const GG_AppPointers& getAppPointers() const { return appPointers; }
    GG_ResourceList* getResources() { return &resources; }
    const GG_FontList& getFonts() const { return fonts; }
    GG_Font_impl* getCurrentFont() const { return currentFont; }
    const GG_TextParams& getTextParams() const { return textParams; }
    // The GUI units the viewport spans from the centre: (w/h, 1) when at least as wide as
    // high, else (1, h/w).
    void getExtent(float out[2]) const;
    // The font if it is one of this GUI's, else null.
    GG_Font_impl* findFont(GG_Font* font) const;
    // Scales the current GL matrix so the shorter side spans -1..1 (callers push and pop).
    void applyScale() const;

private:
    int count = 1;
    GG_AppPointers appPointers;
    GG_FontList fonts;
    GG_Font_impl* currentFont = nullptr;
    GG_TextParams textParams{0.025f, 0.0f, 1.0f};
    float leading = 0.0375f;
    GG_Viewport viewport;
    GG_ResourceList resources;
};

// The movie code's side of the instance (defined with the movie reader and player).
// Reads a ".ggm" movie made with gui from an open file: GG_OK with *out at count 1 and its
// statistics logged, or the code with nothing left behind.
int GG_ReadMovie(GameGUI_impl& gui, GG_File* file, GG_Movie** out);
// Writes a movie of this library as ".ggm" text: the writer's code.
int GG_WriteMovie(GG_Movie* movie, GG_File* file);
// A new player (count 1) for movie with gui's viewport.
int GG_CreatePlayer(GameGUI_impl& gui, GG_Movie* movie, GG_Player** out);
