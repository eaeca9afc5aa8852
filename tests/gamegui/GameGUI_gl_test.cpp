// The GUI library on real GL: shared texture resources, composed glyph geometry read back in
// feedback mode, wrapped text boxes, and the game's three generated fonts drawn into a frame.
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "gamegui/GG_File.h"
#include "gamegui/GG_Resource.h"
#include "gamegui/GameGUI_impl.h"
#include "GG_FontTestSupport.h"
#include "support/TestEnvironment.h"

namespace {

// The expected pixel positions below are worked out from this frame size, and the 0.75 in PixelXOf
// is its ratio 480 / 640.
const int Width = 640;
const int Height = 480;

// Gives each test its own window and GL context, so no texture or GL state passes from one to the
// next.
class GuiGl : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp makes the test framework skip the test body, so nothing is
        // drawn without a context.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        ASSERT_NE(SDL_SetVideoMode(Width, Height, 0, SDL_OPENGL), nullptr) << SDL_GetError();
        glViewport(0, 0, Width, Height);
        // With both matrices at identity, a coordinate from -1 to 1 spans the window. The tests
        // that draw through the font directly compute their expected pixels from this.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// A helper that uses ASSERT macros has to return void. The white image is 8 x 8, hence the 64
// pixels.
void WriteAtlas(const std::string& path) {
    bitmap32 image(8, 8);
    std::fill(image.pixels, image.pixels + 64, 0xffffffffu);
    ASSERT_TRUE(PSD::WriteBitmap(path.c_str(), image, true));
}

// The text ends with a line feed, so a test can append further BITMAP and glyph lines to it.
std::string TexturedFont(const char* bitmap) {
    return std::string("GAMEGUIFONT 1.0\nBITMAP \"") + bitmap + "\"\nA 1 0 1 0 0 1 0 1 1 0 1\n";
}

TEST_F(GuiGl, TwoFontsShareOneTextureFreedWithTheLastRelease) {
    FontFixture fixture;
    WriteAtlas(fixture.dir.File("atlas.psd"));
    GG_Font* first = nullptr;
    GG_Font* second = nullptr;
    // The first font names the same bitmap twice and has a glyph after each naming. Both glyphs
    // must end up with one texture, and the font must take one count on it.
    ASSERT_EQ(fixture.Load("one.ggf", TexturedFont("atlas.psd") + "BITMAP \"atlas.psd\"\nB 1 0 1\n", &first), GG_OK);
    ASSERT_EQ(fixture.Load("two.ggf", TexturedFont("atlas.psd"), &second), GG_OK);

    GG_ResourceList* resources = fixture.gui->getResources();
    ASSERT_EQ(resources->size(), 1);
    // The list is searched by the full path of the bitmap, not by the name written in the font.
    std::string fullName = fixture.dir.Path() + "/atlas.psd";
    GG_Resource* resource = resources->find(fullName.c_str());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->getCount(), 2);  // one per font, however often a font names it
    GLuint texture = static_cast<GG_Res_GLTexture*>(resource)->getTexture();
    EXPECT_TRUE(glIsTexture(texture));
    GG_Font_impl* one = fixture.gui->findFont(first);
    EXPECT_EQ(one->getGlyph('A').texture, texture);
    EXPECT_EQ(one->getGlyph('B').texture, texture);
    EXPECT_EQ(one->getTextureCount(), 1);

    // Each font gives back the single count it took, so the texture goes from 2 to 1 here and is
    // still alive for the second font.
    EXPECT_EQ(first->release(), 0);
    EXPECT_EQ(resource->getCount(), 1);
    EXPECT_EQ(second->release(), 0);
    // The last release also takes the resource off the list. From here on the resource pointer
    // must not be used; the GL name kept in texture is enough for the final check.
    EXPECT_EQ(resources->size(), 0);
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(GuiGl, FontInASubfolderFindsItsBitmapBesideIt) {
    FontFixture fixture;
    // The font names its bitmap without a folder, so it is looked up in the folder of the font,
    // not in the current one.
    fixture.dir.Write("fonts/sub.ggf", TexturedFont("atlas.psd"));
    WriteAtlas(fixture.dir.File("fonts/atlas.psd"));
    GG_Font* font = nullptr;
    ASSERT_EQ(fixture.gui->loadFont("fonts/sub.ggf", &font), GG_OK) << fixture.Log();
    std::string fullName = fixture.dir.Path() + "/fonts/atlas.psd";
    EXPECT_NE(fixture.gui->getResources()->find(fullName.c_str()), nullptr);
    char path[GG_MaxPath + 1];
    GG_GetCurrentPath(path, sizeof path);
    // The search beside the font must not leave the current path changed, or the next relative
    // name would be looked up in fonts/.
    EXPECT_EQ(std::string(path), fixture.dir.Path() + "/");
}

TEST_F(GuiGl, FailedFontReleasesTheTexturesItTook) {
    FontFixture fixture;
    WriteAtlas(fixture.dir.File("atlas.psd"));
    GG_Font* kept = nullptr;
    ASSERT_EQ(fixture.Load("kept.ggf", TexturedFont("atlas.psd"), &kept), GG_OK);
    GG_Font* broken = nullptr;
    // The broken font takes a count on the atlas before its second bitmap fails. That count must
    // be given back: 1 is left for the kept font, and a leaked one would show as 2.
    EXPECT_EQ(fixture.Load("broken.ggf", TexturedFont("atlas.psd") + "BITMAP \"missing.psd\"\n", &broken), GG_ERR_OPEN);
    GG_ResourceList* resources = fixture.gui->getResources();
    ASSERT_EQ(resources->size(), 1);
    std::string fullName = fixture.dir.Path() + "/atlas.psd";
    EXPECT_EQ(resources->find(fullName.c_str())->getCount(), 1);
}

TEST_F(GuiGl, GuiDestructionDeletesTexturesStillHeld) {
    FontFixture fixture;
    WriteAtlas(fixture.dir.File("atlas.psd"));
    fixture.dir.Write("one.ggf", TexturedFont("atlas.psd"));
    GG_Viewport viewport = {0, 0, Width, Height};
    GameGUI* gui = nullptr;
    // A GUI of its own, so the test can release it and look at the texture afterwards; the fixture
    // supplies the folder and the log.
    GG_GUICreate(&viewport, nullptr, &gui);
    GG_Font* font = nullptr;
    ASSERT_EQ(gui->loadFont("one.ggf", &font), GG_OK);
    // The extra count means the font is still held when the GUI goes. The texture must be deleted
    // all the same.
    font->addRef();
    GLuint texture = static_cast<GameGUI_impl*>(gui)->findFont(font)->getGlyph('A').texture;
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(gui->release(), 0);
    EXPECT_FALSE(glIsTexture(texture));
}

// One polygon of the feedback buffer: window positions and texture coordinates.
struct FeedbackPolygon {
    std::vector<float> x, y, s;
};

// Runs the drawing in feedback mode, where GL writes the transformed vertices to a buffer instead
// of drawing pixels, and parses that buffer into polygons. This lets tests check exact geometry
// without looking at the frame.
template <typename Draw>
std::vector<FeedbackPolygon> Feedback(Draw draw) {
    std::vector<GLfloat> buffer(1 << 16);
    // The buffer has to be set before feedback mode is entered; GL reports an error otherwise.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written. It is negative if the buffer was
    // too small, and then the loop does not run and the result is empty.
    int used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    // Three values for position, four for colour and four for texture coordinates. A triangle thus
    // takes 2 + 3 x 11 = 35 floats with its token and count, and s is found at offset 7.
    const int vertexSize = 3 + 4 + 4;
    for (int i = 0; i < used;) {
        int token = static_cast<int>(buffer[static_cast<size_t>(i++)]);
        // Other tokens have other lengths, so after one of them the position in the buffer is
        // unknown and the parse stops.
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        int n = static_cast<int>(buffer[static_cast<size_t>(i++)]);
        FeedbackPolygon polygon;
        for (int v = 0; v < n; ++v, i += vertexSize) {
            polygon.x.push_back(buffer[static_cast<size_t>(i)]);
            polygon.y.push_back(buffer[static_cast<size_t>(i + 1)]);
            polygon.s.push_back(buffer[static_cast<size_t>(i + 7)]);
        }
        polygons.push_back(polygon);
    }
    return polygons;
}

float MinOf(const std::vector<float>& v) { return *std::min_element(v.begin(), v.end()); }
float MaxOf(const std::vector<float>& v) { return *std::max_element(v.begin(), v.end()); }

// Feedback gives polygons as triangles: a quad counts two.
int Triangles(const std::vector<FeedbackPolygon>& polygons) { return static_cast<int>(polygons.size()); }

// Window pixels of a GUI position on the 640 x 480 frame.
int PixelXOf(float gx) { return static_cast<int>((gx * 0.75f + 1) * Width / 2); }
// GUI y already runs from -1 to 1, so it needs no factor. 0.125 gives 1.125 x 240 = row 270,
// counted from the bottom as glReadPixels does.
int PixelYOf(float gy) { return static_cast<int>((gy + 1) * Height / 2); }

// Loads the fixture font and keeps its implementation object, so that text can be drawn by the
// font itself, past the alignment and x scaling of the GUI.
class ComposedText : public GuiGl {
protected:
    void SetUp() override {
        GuiGl::SetUp();
        GG_Font* loaded = nullptr;
        ASSERT_EQ(fixture.Load("fixture.ggf", FixtureFontText(), &loaded), GG_OK);
        font = fixture.gui->findFont(loaded);
    }
    std::vector<FeedbackPolygon> Draw(const char* text) {
        // Size 0.5, with the pen starting at x -0.9 and the baseline at y 0. In the window that is
        // column 0.1 x 320 = 32 and row 240.
        return Feedback([&] { font->drawText(text, 0, GG_TextParams{0.5f, 0, 1}, nullptr, nullptr, -0.9f, 0); });
    }
    FontFixture fixture;
    GG_Font_impl* font = nullptr;
};

TEST_F(ComposedText, LodzDrawsAStrokedLAndMirroredAccents) {
    // L, o, d and z are quads (two triangles), the accent a triangle, the stroke a quad.
    std::vector<FeedbackPolygon> utf8 = Draw("\xC5\x81\xC3\xB3" "d\xC5\xBA");
    // Here the o with its accent is the single Latin-1 byte 0xF3 among two-byte UTF-8 letters, and
    // it must still be recognised. The literal is split before the d because d is a hex digit and
    // would become part of the escape.
    std::vector<FeedbackPolygon> single = Draw("\xC5\x81\xF3" "d\xC5\xBA");
    std::vector<FeedbackPolygon> plain = Draw("Lodz");
    ASSERT_EQ(Triangles(plain), 7);  // L is a triangle in the fixture
    // Seven plain triangles, two for the stroke and one for each of the two accents make 11.
    ASSERT_EQ(Triangles(utf8), 7 + 2 + 1 + 1);
    ASSERT_EQ(Triangles(single), Triangles(utf8));
    // Both spellings must lead to the same glyphs and pen positions, so the coordinates are
    // compared exactly.
    for (size_t i = 0; i < utf8.size(); ++i) {
        EXPECT_EQ(utf8[i].x, single[i].x) << i;
        EXPECT_EQ(utf8[i].y, single[i].y) << i;
    }
    // Order: L, the stroke (2), o (2), its accent, d (2), z (2), its accent.
    const FeedbackPolygon& stroke = utf8[1];
    // 0.5 x 480 / 2 = 120 pixels for one unit of glyph height, with the baseline on row 240. The
    // stroke's lower edge at 0.3 is then row 276 and its upper edge at 0.68 is row 321.6.
    const float size = 0.5f * Height / 2;  // pixels per size unit vertically
    const float baseline = Height / 2.0f;
    EXPECT_NEAR(MinOf(stroke.y), baseline + 0.3f * size, 0.5f);
    EXPECT_NEAR(MaxOf(utf8[2].y), baseline + 0.68f * size, 0.5f);
    const FeedbackPolygon& accentO = utf8[5];
    ASSERT_EQ(accentO.x.size(), 3u);
    // The grave's texture coordinates 0, 0.2, 0.3 come mirrored across its width: the leftmost
    // vertex samples the right edge.
    size_t leftmost = static_cast<size_t>(std::min_element(accentO.x.begin(), accentO.x.end()) - accentO.x.begin());
    size_t rightmost = static_cast<size_t>(std::max_element(accentO.x.begin(), accentO.x.end()) - accentO.x.begin());
    EXPECT_FLOAT_EQ(accentO.s[leftmost], 0.3f);
    EXPECT_FLOAT_EQ(accentO.s[rightmost], 0.0f);
    // Above the o: the mark's 0.6..0.8 above the baseline lowered by 0.05.
    EXPECT_NEAR(MinOf(accentO.y), baseline + 0.55f * size, 0.5f);
    // With 120 pixels to the unit, the accent reaches from row 306 to row 330.
    EXPECT_NEAR(MaxOf(accentO.y), baseline + 0.75f * size, 0.5f);
    const FeedbackPolygon& accentZ = utf8[10];
    EXPECT_GT(MinOf(accentZ.x), MinOf(utf8[8].x));  // over the z, not the d
}

TEST_F(ComposedText, DottedZAndUndefinedCharacters) {
    std::vector<FeedbackPolygon> dotted = Draw("\xC5\xBB");
    // Two triangles for the Z and two for its dot, the letter first, so index 2 is the first
    // triangle of the dot. Its lower edge belongs at 240 + 0.95 x 120 = row 354.
    ASSERT_EQ(Triangles(dotted), 2 + 2);
    const float size = 0.5f * Height / 2;
    EXPECT_NEAR(MinOf(dotted[2].y), Height / 2.0f + 0.95f * size, 0.5f);
    // Undefined characters draw nothing but move the pen by DEFAULT's advance.
    std::vector<FeedbackPolygon> after = Draw("??a");
    ASSERT_EQ(Triangles(after), 2);
    // Two advances of 0.5 at size 0.5 move the pen by 0.5, from -0.9 to -0.4, which is column 0.6
    // x 320 = 192.
    EXPECT_NEAR(MinOf(after[0].x), (1 - 0.9f + 2 * 0.5f * 0.5f) * Width / 2, 0.5f);
}

TEST_F(ComposedText, GuiSpaceAlignmentAndColour) {
    GameGUI* gui = fixture.gui;  // 640 x 480: x is scaled by 3/4
    gui->setFont(font);
    gui->setTextSize(0.5f);
    for (int align : {GG_ALIGN_LEFT, GG_ALIGN_CENTER, GG_ALIGN_RIGHT}) {
        std::vector<FeedbackPolygon> polygons = Feedback([&] { gui->drawText("ab", align, nullptr, 0.4f, -0.5f); });
        ASSERT_EQ(Triangles(polygons), 3) << align;  // a quad and b's triangle
        // The alignment value serves as the number of half widths to move left. For 0.375 wide
        // text at 0.4, left stays at 0.4, centre starts at 0.2125 and right at 0.025.
        float left = 0.4f - 0.375f * static_cast<float>(align) / 2;  // "ab" is 0.375 wide
        EXPECT_NEAR(MinOf(polygons[0].x), (left * 0.75f + 1) * Width / 2, 0.5f) << align;
        EXPECT_NEAR(MinOf(polygons[0].y), (-0.5f + 1) * Height / 2, 0.5f) << align;  // a sits on the baseline
    }
    struct ColourCase {
        const GG_Color* colour;
        unsigned char rgb[3];
    };
    GG_Color red = {1, 1, 1, 0, 0};
    // The first member is 0, which makes the GUI ignore the colour: the blue given here must come
    // out white, just like a null colour.
    GG_Color unused = {0, 1, 0, 0, 1};
    const ColourCase cases[] = {{&red, {255, 0, 0}}, {&unused, {255, 255, 255}}, {nullptr, {255, 255, 255}}};
    for (const ColourCase& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Sets green beforehand, so text drawn with the colour left over from earlier GL calls
        // would fail all three cases.
        glColor4f(0, 1, 0, 1);
        ASSERT_EQ(gui->drawText("a", GG_ALIGN_LEFT, c.colour, 0, 0), GG_OK);
        unsigned char pixel[4] = {};
        // Reads column 350, row 270, a point inside the filled shape of the a, away from its
        // edges. Nothing has swapped the buffers, so the back buffer just drawn is read.
        glReadPixels(PixelXOf(0.125f), PixelYOf(0.125f), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], c.rgb[0]);
        EXPECT_EQ(pixel[1], c.rgb[1]);
        EXPECT_EQ(pixel[2], c.rgb[2]);
    }
}

TEST_F(ComposedText, TextBoxWrapsAndLowersEachLineByTheLeading) {
    // The box is 0.65 wide, which is 1.3 glyph units at size 0.5, so each line takes one "aa" and
    // the three words need three lines.
    GG_RectF box = {-0.9f, 0.9f, -0.9f + 1.3f * 0.5f, -0.9f};  // "aa " fits, "aa a" does not
    fixture.gui->setFont(font);
    fixture.gui->setTextSize(0.5f);
    fixture.gui->setTextLeading(0.6f);
    std::vector<FeedbackPolygon> polygons = Feedback([&] {
        EXPECT_EQ(GG_DrawTextBox(*font, "aa aa aa", box, GG_ALIGN_LEFT, fixture.gui->getTextParams(), 0.6f, nullptr),
                  GG_OK);
    });
    // Two lines fit above the bottom: 0.9 - 0.5 = 0.4, then -0.2; -0.8 is still inside, so three.
    ASSERT_EQ(Triangles(polygons), 12);
    std::vector<float> tops;
    // Four triangles make up a line, so every fourth one belongs to the first letter of a line and
    // its top stands for the line's height.
    for (size_t i = 0; i < polygons.size(); i += 4) tops.push_back(MaxOf(polygons[i].y));
    ASSERT_EQ(tops.size(), 3u);
    // The leading of 0.6 is 0.6 x 240 = 144 pixels between lines.
    EXPECT_NEAR(tops[0] - tops[1], 0.6f * Height / 2, 0.5f);
    EXPECT_NEAR(tops[1] - tops[2], 0.6f * Height / 2, 0.5f);
    // Nothing fits when the first baseline is already below the bottom.
    GG_RectF shallow = {-0.9f, 0.2f, 0.9f, 0.0f};
    // The first baseline would be 0.2 - 0.5 = -0.3, under the bottom at 0, so the call draws no
    // line at all.
    EXPECT_EQ(Triangles(Feedback([&] {
                  GG_DrawTextBox(*font, "aa", shallow, GG_ALIGN_LEFT, fixture.gui->getTextParams(), 0.6f, nullptr);
              })),
              0);
}

// --- The game's generated fonts -------------------------------------------------------------

struct GameFont {
    const char* file;
    float size;  // in 640 x 480 units, as the game sets it
};

// GeneratedFonts uses the position in this array for the baseline and for the probe of a font, so
// the order and the count of three must match there.
const GameFont GameFonts[] = {{"menus.ggf", 18}, {"fixedsys.ggf", 14}, {"score.ggf", 44}};

// A copy of the window with the bottom row first, as GL delivers it. Brightness takes the
// strongest of the three channels, so coloured text counts as lit too. MaxOnRow includes both end
// columns, and neither function checks its range.
struct Frame {
    std::vector<unsigned char> rgb;
    int Brightness(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * Width + x) * 3];
        return std::max({p[0], p[1], p[2]});
    }
    int MaxOnRow(int y, int x0, int x1) const {
        int best = 0;
        for (int x = x0; x <= x1; ++x) best = std::max(best, Brightness(x, y));
        return best;
    }
};

Frame ReadFrame() {
    Frame frame;
    frame.rgb.resize(static_cast<size_t>(Width) * Height * 3);
    // Asks for rows without padding, which the index calculation in Brightness depends on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    return frame;
}

void WritePpm(const Frame& frame, const std::string& path) {
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    fprintf(out, "P6\n%d %d\n255\n", Width, Height);
    // The picture format starts with the top row, so the rows are written in reverse.
    for (int y = Height - 1; y >= 0; --y) fwrite(&frame.rgb[static_cast<size_t>(y) * Width * 3], 1, Width * 3, out);
    fclose(out);
}

// A GUI over the runnable tree's generated fonts.
class GeneratedFonts : public GuiGl {
protected:
    void SetUp() override {
        GuiGl::SetUp();
        GG_Viewport viewport = {0, 0, Width, Height};
        GameGUI* created = nullptr;
        GG_GUICreate(&viewport, nullptr, &created);
        gui = static_cast<GameGUI_impl*>(created);
        // The tests load fonts by bare file name, which is resolved against this path.
        GG_SetCurrentPath((TestEnvironment::BuildDir() + "/data/gui").c_str());
    }
    void TearDown() override {
        // The GUI has to go before the base class closes the window, because deleting its textures
        // needs the GL context. The path is shared by the whole process and is therefore reset as
        // well.
        gui->release();
        GG_SetCurrentPath(nullptr);
        GuiGl::TearDown();
    }
    GameGUI_impl* gui = nullptr;
};

TEST_F(GeneratedFonts, DrawLitStrokesAndDarkGaps) {

    // Remembers where an "I I" was drawn and how wide its letter and space are. The frame is read
    // once, after all fonts are drawn, when the GUI's current font can no longer give these
    // widths.
    struct Probe {
        float x, y, size, wideI, wideSpace;
    };
    std::vector<Probe> probes;
    const float baselines[] = {0.75f, 0.5f, 0.15f};
    for (size_t f = 0; f < 3; ++f) {
        const GameFont& game = GameFonts[f];
        float y = baselines[f];
        GG_Font* font = nullptr;
        ASSERT_EQ(gui->loadFont(game.file, &font), GG_OK) << game.file;
        ASSERT_EQ(gui->setFont(font), GG_OK);
        // The GUI took its own count in setFont, so the font stays alive until another one is
        // selected.
        font->release();
        // Converts from 480 units of height to the GUI's range of 2: 18 / 240 = 0.075.
        float size = game.size / 240;
        gui->setTextSize(size);
        gui->setTextSpacing(0);
        gui->setTextAspect(1);
        GG_Color white = {1, 1, 1, 1, 1};
        GG_Color amber = {1, 1, 0.8f, 0.6f, 0.1f};
        ASSERT_EQ(gui->drawText("I I", GG_ALIGN_LEFT, &white, -1.2f, y), GG_OK);
        // The widths depend on the current font and size, so they are taken before the next turn
        // of the loop changes both.
        probes.push_back({-1.2f, y, size, gui->getTextWidth("I"), gui->getTextWidth(" ")});
        ASSERT_EQ(gui->drawText("Kestrune 1.0 - Brenvale [Run 3] \xC5\x81\xC3\xB3" "d\xC5\xBA \xC3\x80\xC3\x96\xC5\xBB",
                                GG_ALIGN_LEFT, &amber, -0.9f, y),
                  GG_OK);
    }
    // The score font's digits, and a wrapped box in the menu font.
    ASSERT_EQ(gui->drawText("1:23.45  x3", GG_ALIGN_RIGHT, nullptr, 1.3f, -0.2f), GG_OK);
    GG_Font* menus = nullptr;
    ASSERT_EQ(gui->loadFont("menus.ggf", &menus), GG_OK);
    ASSERT_EQ(gui->setFont(menus), GG_OK);
    menus->release();
    gui->setTextSize(18.0f / 240);
    // 18 / 192 is 0.09375, a line distance of 1.25 times the text size of 0.075.
    gui->setTextLeading(18.0f / 192);
    GG_RectF box = {-1.2f, -0.4f, 0.2f, -1.0f};
    ASSERT_EQ(gui->drawTextBox("Ride down from the top station, keep your speed through the gates and "
                               "land the big jump on the lower slope before the timer runs out.",
                               &box, GG_ALIGN_CENTER, nullptr),
              GG_OK);
    // Waits until all drawing is done before the pixels are read.
    glFinish();
    Frame frame = ReadFrame();
    WritePpm(frame, TestEnvironment::OutputDir() + "/gamegui_fonts.ppm");

    for (size_t i = 0; i < probes.size(); ++i) {
        const Probe& p = probes[i];
        // A row through the upright of the I, 0.35 of the size above the baseline. For the first
        // font this is 0.75 + 0.35 x 0.075 = 0.776, or row 426.
        int row = PixelYOf(p.y + 0.35f * p.size);
        int firstI0 = PixelXOf(p.x);
        int firstI1 = PixelXOf(p.x + p.wideI);
        int secondI0 = PixelXOf(p.x + p.wideI + p.wideSpace);
        int secondI1 = PixelXOf(p.x + 2 * p.wideI + p.wideSpace);
        EXPECT_GT(frame.MaxOnRow(row, firstI0, firstI1), 200) << GameFonts[i].file;
        EXPECT_GT(frame.MaxOnRow(row, secondI0, secondI1), 200) << GameFonts[i].file;
        // Looks at the middle half of the space, because the smoothed edges of the letters may
        // reach a little into its outer quarters.
        int gap0 = PixelXOf(p.x + p.wideI + 0.25f * p.wideSpace);
        int gap1 = PixelXOf(p.x + p.wideI + 0.75f * p.wideSpace);
        EXPECT_LT(frame.MaxOnRow(row, gap0, gap1), 30) << GameFonts[i].file;
        // Above the tallest glyph and below the descenders stays dark.
        EXPECT_LT(frame.MaxOnRow(PixelYOf(p.y + 1.1f * p.size), firstI0, secondI1), 30) << GameFonts[i].file;
        EXPECT_LT(frame.MaxOnRow(PixelYOf(p.y - 0.4f * p.size), firstI0, secondI1), 30) << GameFonts[i].file;
    }
}

TEST_F(GeneratedFonts, CoverPrintableAsciiAndTheMarks) {
    for (const GameFont& game : GameFonts) {
        GG_Font* font = nullptr;
        ASSERT_EQ(gui->loadFont(game.file, &font), GG_OK) << game.file;
        GG_Font_impl* impl = gui->findFont(font);
        EXPECT_GT(impl->getScale(), 1.0f) << game.file;  // glyphs are small parts of the atlas
        EXPECT_TRUE(impl->getGlyph(0).defined) << game.file;
        EXPECT_TRUE(impl->getGlyph(' ').defined) << game.file;
        // A space must be defined so that it has its own advance, but it has nothing to draw.
        EXPECT_TRUE(impl->getGlyph(' ').vertices.empty()) << game.file;
        for (int code = 33; code <= 126; ++code) {
            const GG_Glyph& glyph = impl->getGlyph(code);
            // Stops at the first undefined character, since the checks that follow would say
            // nothing about a missing glyph.
            ASSERT_TRUE(glyph.defined) << game.file << " " << code;
            EXPECT_EQ(glyph.vertices.size(), 8u) << game.file << " " << code;
            EXPECT_NE(glyph.texture, 0u) << game.file << " " << code;
        }
        // All glyphs share one texture per font.
        EXPECT_EQ(impl->getTextureCount(), 1);
        font->release();
    }
    // The fixed font is monospaced.
    GG_Font* fixed = nullptr;
    ASSERT_EQ(gui->loadFont("fixedsys.ggf", &fixed), GG_OK);
    GG_Font_impl* impl = gui->findFont(fixed);
    // Compares a narrow letter, a wide one, a full stop and the space with the m.
    for (int code : {'i', 'W', '.', ' '}) EXPECT_FLOAT_EQ(impl->getGlyph(code).advance, impl->getGlyph('m').advance);
}

}  // namespace
