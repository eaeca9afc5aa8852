// The GUI instance: creation, text settings, font selection and the checks before drawing.
#include "gamegui/GameGUI_impl.h"

#include <gtest/gtest.h>

#include "GG_FontTestSupport.h"

namespace {

// The two application pointers are stored and handed back unchanged, so the test uses addresses of
// its own locals and compares just the addresses. Passing no pointers at all must give two nulls.
TEST(GameGUI, CreationDefaultsAndCounting) {
    GG_Viewport viewport = {0, 0, 1920, 1080};
    int first = 0;
    GG_AppPointers pointers = {&first, &viewport};
    GameGUI* gui = nullptr;
    ASSERT_EQ(GG_GUICreate(&viewport, &pointers, &gui), GG_OK);
    GameGUI_impl* impl = static_cast<GameGUI_impl*>(gui);
    EXPECT_FLOAT_EQ(gui->getTextSize(), 0.025f);
    EXPECT_FLOAT_EQ(gui->getTextSpacing(), 0.0f);
    EXPECT_FLOAT_EQ(gui->getTextAspect(), 1.0f);
    // The default leading is 1.5 times the default size of 0.025.
    EXPECT_FLOAT_EQ(gui->getTextLeading(), 0.0375f);
    EXPECT_EQ(impl->getAppPointers().first, &first);
    EXPECT_EQ(impl->getAppPointers().second, &viewport);
    EXPECT_EQ(impl->getCurrentFont(), nullptr);
    GG_Viewport copy = {};
    // The viewport is copied into the caller's structure, and the return value is the GUI itself.
    EXPECT_EQ(gui->getViewport(&copy), gui);
    EXPECT_EQ(copy.x1, 1920);
    EXPECT_EQ(copy.y1, 1080);
    // A new GUI has one count, held by its creator, so the sequence is 2, 1, 0. At 0 the GUI is
    // gone, and the variable is used again for a new one.
    EXPECT_EQ(gui->addRef(), 2);
    EXPECT_EQ(gui->release(), 1);
    EXPECT_EQ(gui->release(), 0);

    ASSERT_EQ(GG_GUICreate(&viewport, nullptr, &gui), GG_OK);
    EXPECT_EQ(static_cast<GameGUI_impl*>(gui)->getAppPointers().first, nullptr);
    EXPECT_EQ(static_cast<GameGUI_impl*>(gui)->getAppPointers().second, nullptr);
    gui->release();
}

struct ExtentCase {
    GG_Viewport viewport;
    float x;
    float y;
};

class GuiExtent : public testing::TestWithParam<ExtentCase> {};

// The longer side is given as its ratio to the shorter: 1920 / 1080 = 1.7778 across, or 800 / 600
// = 1.3333 down. The last case has its corner at 100, 100 and shows that the side lengths matter,
// not the far corner.
TEST_P(GuiExtent, ShorterSideSpansOne) {
    GameGUI* gui = nullptr;
    GG_GUICreate(&GetParam().viewport, nullptr, &gui);
    float extent[2];
    static_cast<GameGUI_impl*>(gui)->getExtent(extent);
    EXPECT_NEAR(extent[0], GetParam().x, 1e-4f);
    EXPECT_NEAR(extent[1], GetParam().y, 1e-4f);
    gui->release();
}

INSTANTIATE_TEST_SUITE_P(Viewports, GuiExtent, testing::Values(
    ExtentCase{{0, 0, 1920, 1080}, 1.7778f, 1.0f},
    ExtentCase{{0, 0, 600, 800}, 1.0f, 1.3333f},
    ExtentCase{{0, 0, 640, 480}, 1.3333f, 1.0f},
    ExtentCase{{100, 100, 300, 300}, 1.0f, 1.0f}));

TEST(GameGUI, TextSettings) {
    FontFixture fixture;
    GameGUI* gui = fixture.gui;
    EXPECT_EQ(gui->setTextSize(0.1f), GG_OK);
    // Zero and negative sizes are refused and leave the earlier 0.1 in place. The other three
    // settings accept both.
    EXPECT_EQ(gui->setTextSize(0), GG_ERR_BADARG);
    EXPECT_EQ(gui->setTextSize(-1), GG_ERR_BADARG);
    EXPECT_FLOAT_EQ(gui->getTextSize(), 0.1f);
    for (float value : {0.0f, -0.5f, 2.0f}) {
        EXPECT_EQ(gui->setTextSpacing(value), GG_OK);
        EXPECT_FLOAT_EQ(gui->getTextSpacing(), value);
        EXPECT_EQ(gui->setTextAspect(value), GG_OK);
        EXPECT_FLOAT_EQ(gui->getTextAspect(), value);
        EXPECT_EQ(gui->setTextLeading(value), GG_OK);
        EXPECT_FLOAT_EQ(gui->getTextLeading(), value);
    }
}

TEST(GameGUI, FontSelectionHoldsOneCount) {
    FontFixture fixture;
    GameGUI* gui = fixture.gui;
    // Deselecting is allowed even when no font is selected.
    EXPECT_EQ(gui->setFont(nullptr), GG_OK);
    GG_Font* font = nullptr;
    ASSERT_EQ(fixture.Load("fixture.ggf", FixtureFontText(), &font), GG_OK);
    GG_Font_impl* impl = fixture.gui->findFont(font);
    EXPECT_EQ(gui->setFont(font), GG_OK);
    // One count belongs to the caller from the load and one to the GUI. Selecting the font that is
    // already current must not add a third, because a later deselect gives back just one.
    EXPECT_EQ(impl->getCount(), 2);
    EXPECT_EQ(gui->setFont(font), GG_OK);
    EXPECT_EQ(impl->getCount(), 2);
    // "ab" is 0.75 units wide, so size 2 gives 1.5. If the size were refused, the 0 would make the
    // comparison fail.
    EXPECT_FLOAT_EQ(gui->setTextSize(2) == GG_OK ? gui->getTextWidth("ab") : 0, 1.5f);

    // The caller's release leaves the font alive while it is current; deselecting frees it.
    EXPECT_EQ(font->release(), 1);
    EXPECT_EQ(fixture.gui->getFonts().size(), 1u);
    // This gives back the last count, which deletes the font and takes it off the GUI's list. The
    // font pointers must not be used after this line.
    EXPECT_EQ(gui->setFont(nullptr), GG_OK);
    EXPECT_TRUE(fixture.gui->getFonts().empty());
    // Without a font the width is 0, not an error.
    EXPECT_FLOAT_EQ(gui->getTextWidth("ab"), 0.0f);
}

TEST(GameGUI, FontOfAnotherGuiIsRefused) {
    FontFixture mine;
    FontFixture other;
    GG_Font* foreign = nullptr;
    ASSERT_EQ(other.Load("fixture.ggf", FixtureFontText(), &foreign), GG_OK);
    // A GUI selects just the fonts on its own list. The refusal also leaves the current font as it
    // was, here none.
    EXPECT_EQ(mine.gui->setFont(foreign), GG_ERR_BADARG);
    EXPECT_EQ(mine.gui->getCurrentFont(), nullptr);
}

TEST(GameGUI, DeletingTheGuiDeletesItsFontsWhateverTheirCounts) {
    FontFixture fixture;
    GG_Font* font = nullptr;
    ASSERT_EQ(fixture.Load("fixture.ggf", FixtureFontText(), &font), GG_OK);
    // By the end the first font has three counts, from the load, this call and setFont, and the
    // fixture's GUI must still delete it exactly once.
    font->addRef();
    fixture.gui->setFont(font);
    GameGUI* second = nullptr;
    GG_Viewport viewport = {0, 0, 64, 64};
    GG_GUICreate(&viewport, nullptr, &second);
    GG_Font* another = nullptr;
    // Reads the font file that the fixture's Load wrote above. The font does not need the file
    // after loading, so it is closed at once and the caller does the closing.
    GG_File* file = GG_FileOpen("fixture.ggf", 4);
    ASSERT_EQ(second->loadFontFromFile(file, &another), GG_OK);
    file->close();
    another->addRef();
    EXPECT_EQ(second->release(), 0);  // no leak, no double delete (checked by the sanitizer build)
}

TEST(GameGUI, DrawingChecksComeBeforeAnyDrawing) {
    FontFixture fixture;
    GameGUI* gui = fixture.gui;
    GG_RectF box = {-1, 1, 1, -1};
    // The missing font is reported before any argument is looked at, so a null text or an
    // alignment of 3 or -1 gives the same code as a correct call.
    for (int align : {0, 1, 2, 3, -1}) {
        EXPECT_EQ(gui->drawText("text", align, nullptr, 0, 0), GG_ERR_NOFONT);
        EXPECT_EQ(gui->drawText(nullptr, align, nullptr, 0, 0), GG_ERR_NOFONT);
        EXPECT_EQ(gui->drawTextBox("text", &box, align, nullptr), GG_ERR_NOFONT);
    }
    GG_Font* font = nullptr;
    ASSERT_EQ(fixture.Load("fixture.ggf", FixtureFontText(), &font), GG_OK);
    gui->setFont(font);
    // With a font selected, the arguments are checked next. This test opens no window, so each
    // refusal has to come before the first GL call.
    EXPECT_EQ(gui->drawText("text", 3, nullptr, 0, 0), GG_ERR_BADARG);
    EXPECT_EQ(gui->drawText(nullptr, 0, nullptr, 0, 0), GG_ERR_BADARG);
    EXPECT_EQ(gui->drawTextBox("text", &box, 3, nullptr), GG_ERR_BADARG);
    // One box has no width, the other has its right edge 0.1 left of its left edge. Both count as
    // bad arguments, while a missing box has a code of its own.
    GG_RectF empty = {0.5f, 1, 0.5f, -1};
    GG_RectF negative = {0.5f, 1, 0.4f, -1};
    EXPECT_EQ(gui->drawTextBox("text", &empty, 0, nullptr), GG_ERR_BADARG);
    EXPECT_EQ(gui->drawTextBox("text", &negative, 0, nullptr), GG_ERR_BADARG);
    EXPECT_EQ(gui->drawTextBox("text", nullptr, 0, nullptr), GG_ERR_NULLBUFFER);
}

TEST(GameGUI, LoadingRestoresTheCurrentPath) {
    FontFixture fixture;
    fixture.dir.Write("fonts/sub.ggf", FixtureFontText());
    GG_Font* font = nullptr;
    EXPECT_EQ(fixture.gui->loadFont("fonts/sub.ggf", &font), GG_OK);
    char path[GG_MaxPath + 1];
    GG_GetCurrentPath(path, sizeof path);
    // The font lies in a subfolder, and loading it must leave relative names pointing to the same
    // place as before.
    EXPECT_EQ(std::string(path), fixture.dir.Path() + "/");
}

TEST(GameGUI, MissingMovieLogsTwoLines) {
    FontFixture fixture;
    // Starts from a pointer that is not null, and is never followed, to show that a failed load
    // writes null into it.
    GG_Movie* movie = reinterpret_cast<GG_Movie*>(1);
    EXPECT_EQ(fixture.gui->loadMovie("none.ggm", &movie), GG_ERR_OPEN);
    EXPECT_EQ(movie, nullptr);
    // The message and the file name are separate lines, and the name is the one passed in, without
    // the full path.
    EXPECT_EQ(fixture.Log(), "error: Failed to open movie file:\nnone.ggm\n");
    EXPECT_EQ(fixture.gui->saveMovie("x.ggm", nullptr), GG_ERR_BADARG);
}

// A font whose bitmap does not load: the log names the bitmap, and the load's record names it
// and the font for the application's message (a movie's own file it names itself).
TEST(GameGUI, AFileThatFailsInsideALoadIsNamed) {
    FontFixture fixture;
    const std::string bitmap = fixture.dir.Path() + "/none.psd";
    fixture.dir.Write("broken.ggf", "GAMEGUIFONT 1.0\nBITMAP \"none.psd\"\nA 1 0 1 0 0 1 0 1 1\n");
    fixture.dir.Write("good.ggf", FixtureFontText());
    // The smallest movie these cases need: one text line whose font is the part that varies.
    auto movieWith = [](const char* font) {
        return std::string("GAMEGUIMOVIE 1.0\nTEXTLINE T\nFONT \"") + font + "\"\nTEXT \"a\"\nEND\n";
    };
    fixture.dir.Write("broken.ggm", movieWith("broken.ggf"));
    fixture.dir.Write("nofont.ggm", movieWith("none.ggf"));
    fixture.dir.Write("good.ggm", movieWith("good.ggf"));
    // failure is the text expected from GG_GetLoadFailure. A font whose bitmap is missing returns
    // the open error itself, but a movie that uses such a font reports a format error. The last
    // case follows failed loads and has to find the record empty again.
    const struct {
        const char* name;
        bool movie;
        const char* file;
        int code;
        std::string failure;
    } cases[] = {
        {"a font's bitmap", false, "broken.ggf", GG_ERR_OPEN, "bitmap '" + bitmap + "'"},
        {"a movie's font's bitmap", true, "broken.ggm", GG_ERR_FORMAT, "bitmap '" + bitmap + "' of font 'broken.ggf'"},
        {"a movie's font", true, "nofont.ggm", GG_ERR_FORMAT, "font 'none.ggf'"},
        {"the movie itself", true, "none.ggm", GG_ERR_OPEN, ""},
        {"a load that works after one that failed", true, "good.ggm", GG_OK, ""},
    };
    for (const auto& c : cases) {
        // Empties the log, so the search below sees the messages of this case alone.
        GG_LogRestart();
        int code;
        if (c.movie) {
            GG_Movie* movie = nullptr;
            code = fixture.gui->loadMovie(c.file, &movie);
            // A successful movie load hands the caller a count, which is given back here.
            if (movie != nullptr) movie->release();
        } else {
            GG_Font* font = nullptr;
            code = fixture.gui->loadFont(c.file, &font);
        }
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(GG_GetLoadFailure(), c.failure) << c.name;
        // True when the expected text starts with "bitmap". The bitmap message must be in the log
        // in exactly those cases, so a missing font or movie must not produce it.
        const bool bitmapFailed = c.failure.rfind("bitmap", 0) == 0;
        EXPECT_EQ(fixture.Log().find("error: Failed to load bitmap file:\n" + bitmap + "\n") != std::string::npos,
                  bitmapFailed)
            << c.name << ":\n" << fixture.Log();
    }
}

}  // namespace
