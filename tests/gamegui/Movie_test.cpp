// The ".ggm" reader and writer: accepted and refused forms, application IDs from headers,
// actor blocks, names that would leave the movie's directory, nesting, and saving.
#include <cmath>
#include <cstring>

#include "MovieFixture.h"
#include "core/Bitmap.h"
#include "core/Psd.h"
#include "gamegui/GG_Resource.h"

namespace {

// Only two of these lines give an ID: the bare #define and the #undef add nothing to the table,
// which NamesUpperCasedAndIdsStored counts.
const char* const IdHeader =
    "// ids shared with the game\n"
    "#define MENU_TITLE 600\n"
    "#define lower_name 7\n"
    "#define\n"
    "#undef OTHER 3\n";

// A font of one untextured box glyph for text blocks.
const char* const BoxFont =
    "GAMEGUIFONT 1.0\n"
    "BITMAP NULL\n"
    "DEFAULT 1 0 1 0 0 1 0 1 1 0 1\n"
    "SPACE 1 0 0.5\n";

// One movie body with the code its load must return. Where a form is accepted but means something
// else, the logged text is what tells the difference, as with the glued ID=600.
struct ReadCase {
    const char* what;
    const char* body;  // after the header line
    int code;
    const char* logged;  // a text the log must hold, or null
};

// A cut-off block does not end the same way for each kind: a text line gives GG_ERR_FORMAT, a
// polygon, a sound or a script gives GG_ERR_EOF, and a nested movie block is accepted. Unknown
// keywords differ too, being ignored in a sound but refused in a polygon or a movie block.
const ReadCase ReadCases[] = {
    {"an empty movie", "", GG_OK, nullptr},
    {"no script: duration 0", "POLYGON P\nV 0 0\nEND\n", GG_OK, "Duration: 0 ms."},
    {"lower-case kind, ID= as its own word", "textline title ID= 600\nEND\n", GG_OK, "Set App ID = 600"},
    {"ID= glued to the number is no ID", "TEXTLINE T ID=600\nEND\n", GG_OK, "Checking for ID in 'ID=600'"},
    {"ID name from an include", "#include \"ids.h\"\nTEXTLINE T ID= menu_title\nEND\n", GG_OK, "Set App ID = 600"},
    {"include logs its defines", "#include \"ids.h\"\n", GG_OK, "Read APPID: 'MENU_TITLE' = 600"},
    {"header names written in lower case never match", "#include \"ids.h\"\nTEXTLINE T ID= lower_name\nEND\n",
     GG_ERR_FORMAT, "error: Undefined application ID name: 'LOWER_NAME'"},
    {"ID name used before its include", "TEXTLINE T ID= MENU_TITLE\nEND\n", GG_ERR_FORMAT, "Undefined application"},
    {"upper-case include is no keyword", "#INCLUDE \"ids.h\"\n", GG_ERR_FORMAT, nullptr},
    {"include without quotes", "#include ids.h\n", GG_ERR_FORMAT, "error: #include requires quoted filename"},
    {"include that does not open", "#include \"none.h\"\n", GG_ERR_OPEN, "error: Failed to open include file:\nnone.h"},
    {"include leaving the directory", "#include \"../ids.h\"\n", GG_ERR_OPEN, "../ids.h"},
    {"include by absolute name", "#include \"/etc/hostname\"\n", GG_ERR_OPEN, "/etc/hostname"},
    {"unknown top-level keyword", "PICTURE P\nEND\n", GG_ERR_FORMAT, nullptr},
    {"unknown keyword in a polygon", "POLYGON P\nCOLOR 1\nEND\n", GG_ERR_FORMAT, nullptr},
    {"unknown keyword in a sound is ignored", "SOUND S\nLOUDNESS 3\nFILENAME \"s.wav\"\nEND\n", GG_OK, nullptr},
    {"sound names are never opened", "SOUND S\nFILENAME \"../s.wav\"\nEND\n", GG_OK, nullptr},
    {"polygon without a name", "POLYGON\nEND\n", GG_ERR_FORMAT, "error: bad POLYGON definition in line:\nPOLYGON"},
    {"sound without a name", "SOUND\nEND\n", GG_ERR_FORMAT, nullptr},
    {"lower-case end in a text line", "TEXTLINE T\nsize 0.2\nend\n", GG_ERR_FORMAT, nullptr},
    {"bad play mode word", "POLYGON P\nPLAYMODE loop\nEND\n", GG_ERR_FORMAT, nullptr},
    {"duration without a number", "POLYGON P\nDURATION soon\nEND\n", GG_ERR_FORMAT, nullptr},
    {"negative duration", "POLYGON P\nDURATION -5\nEND\n", GG_ERR_FORMAT, nullptr},
    {"text line cut off", "TEXTLINE T\nTEXT \"a\"\n", GG_ERR_FORMAT, nullptr},
    {"polygon cut off", "POLYGON P\nV 0 0\n", GG_ERR_EOF, nullptr},
    {"sound cut off", "SOUND S\n", GG_ERR_EOF, nullptr},
    {"text without quotes", "TEXTLINE T\nTEXT hello\nEND\n", GG_ERR_FORMAT, nullptr},
    {"bad alignment", "TEXTLINE T\nALIGN middle\nEND\n", GG_ERR_FORMAT, nullptr},
    {"text box with three corners", "TEXTBOX B\nRECT 0 1 1\nEND\n", GG_ERR_FORMAT, nullptr},
    {"font that does not load fails its block with -7", "TEXTLINE T\nFONT \"none.ggf\"\nEND\n", GG_ERR_FORMAT,
     "error: Failed to open font file:"},
    {"font leaving the directory", "TEXTLINE T\nFONT \"../box.ggf\"\nEND\n", GG_ERR_FORMAT, "../box.ggf"},
    {"second font", "TEXTLINE T\nFONT \"box.ggf\"\nFONT \"box.ggf\"\nEND\n", GG_ERR_FORMAT, nullptr},
    {"bitmap leaving the directory", "POLYGON P\nBITMAP \"../tex.psd\"\nEND\n", GG_ERR_OPEN, "../tex.psd"},
    {"bitmap that does not open", "POLYGON P\nBITMAP \"none.psd\"\nEND\n", GG_ERR_OPEN, nullptr},
    {"vertex with one extra number", "POLYGON P\nV 1 1 0.5\nEND\n", GG_ERR_FORMAT, nullptr},
    {"vertex without y", "POLYGON P\nV 1\nEND\n", GG_ERR_FORMAT, nullptr},
    {"nested movie leaving the directory", "MOVIE M\nFILENAME \"../inner.ggm\"\nEND\n", GG_ERR_OPEN, "../inner.ggm"},
    {"nested movie that does not open", "MOVIE M\nFILENAME \"none.ggm\"\nEND\n", GG_ERR_OPEN, nullptr},
    {"nested movie block cut off is accepted", "MOVIE M\nFILENAME \"inner.ggm\"\n", GG_OK, nullptr},
    {"unknown keyword in a movie block", "MOVIE M\nSIZE 1\nEND\n", GG_ERR_FORMAT, nullptr},
    {"second master script", "SCRIPT\nEND\nSCRIPT\nEND\n", GG_ERR_FORMAT,
     "error: only 1 master script allowed in a movie file."},
    {"script cut off", "SCRIPT\n0 SETPOS 0 0\n", GG_ERR_EOF, nullptr},
    {"negative script time", "SCRIPT\n-1 SETPOS 0 0\nEND\n", GG_ERR_FORMAT,
     "error: GG_Script::read -- cannot use negative time index"},
    {"unknown event", "SCRIPT\n0 SETSIZE 1\nEND\n", GG_ERR_FORMAT, nullptr},
    {"event with too few numbers", "SCRIPT\n0 SETCOLOR 1 1 1\nEND\n", GG_ERR_FORMAT, nullptr},
    {"play mode word followed by an ease", "SCRIPT\n0 SETPLAYMODE LOOP ^2\nEND\n", GG_ERR_FORMAT, nullptr},
    {"script animates only actors before it", "SCRIPT\n0 P\nEND\nEND\nPOLYGON P\nEND\n", GG_ERR_FORMAT, nullptr},
    {"child ID name missing from the table", "POLYGON P\nEND\nSCRIPT\n0 P ID= NOPE\nEND\nEND\n", GG_ERR_FORMAT,
     "error: GG_Script::read -- undefined application ID name: 'NOPE'"},
};

class MovieReadTest : public MovieFixture {
protected:
    // The files that the movie bodies refer to by name. They must exist before a load, or a case
    // would fail with an open error instead of the result it is about. The ID 42 inside inner.ggm
    // is what the setActorText test looks for.
    void SetUp() override {
        Write("ids.h", IdHeader);
        Write("box.ggf", BoxFont);
        Write("inner.ggm", MovieText("TEXTLINE INNER ID= 42\nEND\nSCRIPT\n0 INNER\n1000\nEND\nEND\n"));
    }
};

TEST_F(MovieReadTest, AcceptsAndRefusesForms) {
    for (const ReadCase& c : ReadCases) {
        // Several rows expect the same text, such as "Set App ID = 600", so a log kept from an
        // earlier row could satisfy a later one.
        GG_LogRestart();
        EXPECT_EQ(LoadText(MovieText(c.body)), c.code) << c.what;
        if (c.logged != nullptr) {
            EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what << "\n" << Log();
        }
    }
}

TEST_F(MovieReadTest, HeaderMustBeTheFirstLineExactly) {
    // These texts carry their own header, so they are loaded without MovieText. Comments and blank
    // lines may come before the header and a comment may follow it on its line, but a block may
    // not come first, and case, spacing and version must match exactly. An empty file is refused
    // for lack of a header.
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"// a comment first\n\nGAMEGUIMOVIE 1.0 // and one after\n", GG_OK},
        {"gamegui MOVIE 1.0\n", GG_ERR_FORMAT},
        {"gameguimovie 1.0\n", GG_ERR_FORMAT},
        {"GAMEGUIMOVIE 1.1\n", GG_ERR_FORMAT},
        {"POLYGON P\nEND\nGAMEGUIMOVIE 1.0\n", GG_ERR_FORMAT},
        {"", GG_ERR_FORMAT},
    };
    for (const auto& c : cases) {
        GG_LogRestart();
        EXPECT_EQ(LoadText(c.text), c.code) << c.text;
        if (c.code != GG_OK) {
            // A refusal leaves two entries: the reader's own reason, then the load's code with the
            // file name and the line.
            EXPECT_NE(Log().find("error: file missing version ID, not a proper .ggm file"), std::string::npos);
            EXPECT_NE(Log().find("ERROR type -7 encountered reading movie file: movie.ggm in line:"), std::string::npos);
        }
    }
}

TEST_F(MovieReadTest, TheIdTableHoldsOnlySoMany) {
    // Every include adds to the table: a few lines could otherwise multiply it without bound.
    std::string defines;
    // Half the limit of 4096 is 2048 defines, so including the file twice fills the table exactly.
    for (int i = 0; i < GG_Movie_impl::MaxIds / 2; ++i) {
        defines += "#define ID_" + std::to_string(i) + " " + std::to_string(i) + "\n";
    }
    Write("half.h", defines);
    // A table that is exactly full is still accepted. The second include repeats the same names
    // and they count again, otherwise the next load would hold only 2050 entries and pass.
    EXPECT_EQ(LoadText(MovieText("#include \"half.h\"\n#include \"half.h\"\n")), GG_OK);
    GG_LogRestart();
    // With 4096 entries already stored, the first define in ids.h is one too many.
    EXPECT_EQ(LoadText(MovieText("#include \"half.h\"\n#include \"half.h\"\n#include \"ids.h\"\n")),
              GG_ERR_FORMAT);
    EXPECT_NE(Log().find("error: more than 4096 application IDs, in include file: ids.h"), std::string::npos);
}

TEST_F(MovieReadTest, NamesUpperCasedAndIdsStored) {
    GG_Movie_impl* movie = nullptr;
    // Kinds, names and ID words are written in mixed case here to show which of them the reader
    // upper-cases.
    ASSERT_EQ(LoadText(MovieText("#include \"ids.h\"\n"
                                 "textline title ID= 600\nEND\n"
                                 "Polygon Glued ID=600\nEND\n"
                                 "SOUND beep id= 9\nEND\n"
                                 "TEXTBOX Menu ID= Menu_Title\nEND\n"),
                       &movie),
              GG_OK);
    const auto& actors = movie->getActors();
    // Fatal, because the checks below index the actors by their order in the file.
    ASSERT_EQ(actors.size(), 4u);
    EXPECT_STREQ(actors[0]->getName(), "TITLE");
    EXPECT_EQ(actors[0]->getAppId(), 600);
    EXPECT_STREQ(actors[1]->getName(), "GLUED");
    // An ID glued to its number is skipped without an error and leaves 0, the value of an actor
    // without an ID.
    EXPECT_EQ(actors[1]->getAppId(), 0);
    EXPECT_EQ(actors[2]->getAppId(), 9);  // the header's word is upper-cased before the test
    EXPECT_EQ(actors[3]->getAppId(), 600);
    ASSERT_EQ(movie->getIds().size(), 2u);
    // The table keeps a header's name as written, while a name used in a movie is upper-cased
    // before the lookup. That is why lower_name can be stored and yet never found.
    EXPECT_STREQ(movie->getIds()[1].name, "lower_name");
}

TEST_F(MovieReadTest, ActorBlockDefaultsAndKeywords) {
    GG_Movie_impl* movie = nullptr;
    // Keywords and the alignment word may be in any case here, but END may not: the table above
    // has a lower-case end refused.
    ASSERT_EQ(LoadText(MovieText("TEXTLINE T\n"
                                 "  Size 0.2\n  spacing 0.1\n  align Center\n  FONT \"box.ggf\"\n"
                                 "  TEXT \"two\\nlines\"\n  DURATION 1500\n  PLAYMODE LOOP\nEND\n"
                                 "TEXTBOX B\n  RECT -0.5 0.5 0.5 -0.5\n  LEADING 0.2\nEND\n"
                                 "SOUND S\nFILENAME \"beep.wav\"\nEND\n"
                                 "POLYGON P\nEND\n"),
                       &movie),
              GG_OK);
    const auto& actors = movie->getActors();
    // The casts in this test are unchecked and rely on the actors having the order of the blocks
    // in the text.
    auto* line = static_cast<GG_Act_TextLine*>(actors[0]);
    EXPECT_FLOAT_EQ(line->getParams().size, 0.2f);
    EXPECT_FLOAT_EQ(line->getParams().spacing, 0.1f);
    // The block gives no aspect, so this is the default.
    EXPECT_FLOAT_EQ(line->getParams().aspect, 1.0f);
    EXPECT_EQ(line->getAlign(), GG_ALIGN_CENTER);
    EXPECT_NE(line->getFont(), nullptr);
    // The file holds a backslash and an n, two characters, which the reader turns into one line
    // break.
    EXPECT_STREQ(line->getText(), "two\nlines");
    EXPECT_EQ(line->getDuration(), 1500);
    EXPECT_EQ(line->getPlayMode(), GG_PLAYMODE_LOOP);

    auto* box = static_cast<GG_Act_TextBox*>(actors[1]);
    // The box sets no size, play mode or font, so the values checked for these are the defaults.
    EXPECT_FLOAT_EQ(box->getParams().size, 0.1f);
    EXPECT_EQ(box->getPlayMode(), GG_PLAYMODE_HANG);
    EXPECT_FLOAT_EQ(box->getRect().y1, -0.5f);
    EXPECT_FLOAT_EQ(box->getLeading(), 0.2f);
    EXPECT_EQ(box->getFont(), nullptr);

    auto* sound = static_cast<GG_Act_Sound*>(actors[2]);
    EXPECT_STREQ(sound->getFileName(), "beep.wav");
    // A sound without a PLAYMODE plays to its end, where the text box and the polygon default to
    // HANG.
    EXPECT_EQ(sound->getPlayMode(), GG_PLAYMODE_TOEND);
    EXPECT_EQ(actors[3]->getPlayMode(), GG_PLAYMODE_HANG);
}

TEST_F(MovieReadTest, PolygonVertices) {
    GG_Movie_impl* movie = nullptr;
    // The count of numbers decides their meaning: two are x y, four add u v, six are x y alpha red
    // green blue, and eight are those six followed by u v. Other counts, such as one or three, are
    // refused in the table above.
    ASSERT_EQ(LoadText(MovieText("POLYGON P\n"
                                 "V 50% -100%\n"
                                 "V 0.5 0.25 0.1 0.2\n"
                                 "V 0 0 2 0.5 -1 1\n"
                                 "V 1 1 0.5 0.5 0.5 0.5 0.3 0.4\n"
                                 "END\n"),
                       &movie),
              GG_OK);
    const auto& v = static_cast<GG_Act_Poly*>(movie->getActors()[0])->getVertices();
    ASSERT_EQ(v.size(), 4u);
    // A percentage is taken of the half extent, which is 4/3 across and 1 down, so 50% gives 0.667
    // and -100% gives -1.
    EXPECT_NEAR(v[0].x, 2.0f / 3.0f, 1e-5);  // half of 4/3
    EXPECT_FLOAT_EQ(v[0].y, -1.0f);
    EXPECT_FLOAT_EQ(v[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ(v[0].u, v[0].x);  // texture coordinates (x, -y)
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.1f);
    EXPECT_FLOAT_EQ(v[1].v, 0.2f);
    // A vertex without colour numbers is opaque white.
    EXPECT_FLOAT_EQ(v[1].red, 1.0f);
    EXPECT_FLOAT_EQ(v[2].alpha, 1.0f);  // clamped
    EXPECT_FLOAT_EQ(v[2].red, 0.5f);
    // Clamped from -1 at the low end, as alpha was from 2 at the high end.
    EXPECT_FLOAT_EQ(v[2].green, 0.0f);
    EXPECT_FLOAT_EQ(v[2].blue, 1.0f);
    // Negating a y of 0 may give -0, which compares equal to 0, so either sign passes.
    EXPECT_FLOAT_EQ(v[2].v, -0.0f);
    EXPECT_FLOAT_EQ(v[3].u, 0.3f);
    EXPECT_FLOAT_EQ(v[3].v, 0.4f);
}

TEST_F(MovieReadTest, BitmapsWhoseFullNameOutgrowsAResourceNameAreRefused) {
    // The current path and the name pass a resource name's 255 characters: were it cut there,
    // another bitmap of the cut name would share this one's texture.
    std::string folder = std::string(55, 'a') + "/";
    // The name has 4 * 56 + 9 = 233 characters and would fit in 255 by itself; it is the directory
    // in front that takes it over. Folder names of 55 characters stay well within what a file
    // system allows for one name.
    std::string name = folder + folder + folder + folder + "image.psd";
    // A temporary path of 21 characters or fewer would leave the full name within the limit and
    // the test would prove nothing, so this is checked first.
    ASSERT_GT(dir.Path().size() + 1 + name.size(), static_cast<size_t>(GG_Resource::MaxName));
    // The placeholder is written for its folders, which must exist before the bitmap can be saved
    // into them.
    Write(folder + folder + folder + folder + "placeholder", "");
    bitmap32 image(2, 2);
    // The bitmap really is there, so the refusals below come from the length of its name and not
    // from a missing file.
    ASSERT_TRUE(PSD::WriteBitmap(dir.File(name).c_str(), image, true));
    // The same bitmap is reached two ways: directly from a polygon, and through a font. The codes
    // differ because a font that fails to load makes its text block a format error.
    const std::string files[] = {
        "POLYGON P\nBITMAP \"" + name + "\"\nEND\n",
        "TEXTLINE T\nFONT \"long.ggf\"\nEND\n",
    };
    Write("long.ggf", "GAMEGUIFONT 1.0\nBITMAP \"" + name + "\"\n");
    EXPECT_EQ(LoadText(MovieText(files[0])), GG_ERR_OPEN);
    EXPECT_NE(Log().find("error: bitmap name too long: '" + name + "'"), std::string::npos) << Log();
    GG_LogRestart();
    EXPECT_EQ(LoadText(MovieText(files[1])), GG_ERR_FORMAT);
    EXPECT_NE(Log().find("error: bitmap name too long: '" + name + "'"), std::string::npos) << Log();
    // Neither refused load may leave a resource behind.
    EXPECT_EQ(gui->getResources()->size(), 0);
}

TEST_F(MovieReadTest, SetActorTextFindsNestedMoviesFirst) {
    GG_Movie_impl* first = nullptr;
    // The search follows the order of the actors, goes into a nested movie when it comes to it,
    // and stops at the first match. Here the outer text line comes before the movie, so it takes
    // the text.
    ASSERT_EQ(LoadText(MovieText("TEXTLINE FIRST ID= 42\nEND\n"
                                 "MOVIE M\nFILENAME \"inner.ggm\"\nEND\n"),
                       &first),
              GG_OK);
    EXPECT_EQ(first->setActorText(42, "top"), GG_OK);
    EXPECT_STREQ(first->getActors()[0]->getText(), "top");
    // Null shows that the second actor with ID 42, inside the nested movie, was not touched.
    EXPECT_EQ(static_cast<GG_Actor_Movie*>(first->getActors()[1])->getMovie()->getActors()[0]->getText(), nullptr);

    GG_Movie_impl* movie = nullptr;
    // With the order reversed the nested actor is met first and the outer one stays without text.
    ASSERT_EQ(LoadText(MovieText("MOVIE M\nFILENAME \"inner.ggm\"\nEND\n"
                                 "TEXTLINE LATER ID= 42\nEND\n"),
                       &movie),
              GG_OK);
    EXPECT_EQ(movie->setActorText(42, "score 100"), GG_OK);
    auto* nested = static_cast<GG_Actor_Movie*>(movie->getActors()[0]);
    ASSERT_NE(nested->getMovie(), nullptr);
    EXPECT_STREQ(nested->getMovie()->getActors()[0]->getText(), "score 100");
    EXPECT_EQ(movie->getActors()[1]->getText(), nullptr);

    // 0 is what actors without an ID hold, so it is refused as an argument instead of being
    // searched for.
    EXPECT_EQ(movie->setActorText(0, "x"), GG_ERR_BADARG);
    EXPECT_EQ(movie->setActorText(43, "x"), GG_ERR_NOTFOUND);
    // An empty text clears the actor: getText gives null afterwards, not an empty string.
    EXPECT_EQ(movie->setActorText(42, ""), GG_OK);
    EXPECT_EQ(nested->getMovie()->getActors()[0]->getText(), nullptr);
}

TEST_F(MovieReadTest, MovieThatNamesItselfStopsAtTheNestingLimit) {
    // One movie names itself and two name each other. The second loop shows that the limit works
    // on depth: no file in it names itself directly.
    Write("self.ggm", MovieText("MOVIE SELF\nFILENAME \"self.ggm\"\nEND\n"));
    Write("ping.ggm", MovieText("MOVIE PONG\nFILENAME \"pong.ggm\"\nEND\n"));
    Write("pong.ggm", MovieText("MOVIE PING\nFILENAME \"ping.ggm\"\nEND\n"));
    for (const char* name : {"self.ggm", "ping.ggm"}) {
        GG_LogRestart();
        EXPECT_EQ(Load(name), GG_ERR_FORMAT) << name;
        EXPECT_NE(Log().find("error: movies nested deeper than 8, not loading:"), std::string::npos) << Log();
    }
    // The limit is spent per load, not for good.
    Write("leaf.ggm", MovieText("POLYGON P\nEND\n"));
    Write("stem.ggm", MovieText("MOVIE LEAF\nFILENAME \"leaf.ggm\"\nEND\n"));
    EXPECT_EQ(Load("stem.ggm"), GG_OK);
}

TEST_F(MovieReadTest, MoviesThatEachNameSeveralOthersStopAtATotal) {
    // tree<fan>_<k>.ggm names tree<fan>_<k+1>.ggm fan times; the last level is a leaf.
    auto tree = [&](int fan, int levels) {
        for (int k = 0; k < levels; ++k) {
            std::string body;
            for (int i = 0; i < fan; ++i) {
                body += "MOVIE M" + std::to_string(i) + "\nFILENAME \"tree" + std::to_string(fan) + "_" +
                        std::to_string(k + 1) + ".ggm\"\nEND\n";
            }
            Write("tree" + std::to_string(fan) + "_" + std::to_string(k) + ".ggm", MovieText(body));
        }
        Write("tree" + std::to_string(fan) + "_" + std::to_string(levels) + ".ggm", MovieText("POLYGON P\nEND\n"));
        return "tree" + std::to_string(fan) + "_0.ggm";
    };
    GG_LogRestart();
    // The nesting is only 4 deep, under the limit of 8, so it is the total of 340 against 256 that
    // stops this load.
    EXPECT_EQ(Load(tree(4, 4)), GG_ERR_FORMAT);  // 4 + 16 + 64 + 256 nested movies
    EXPECT_NE(Log().find("error: more than 256 movies nested in one load, not loading: tree4_"), std::string::npos);
    // The sum is 254, just within the total of 256, and the depth of 7 is within its own limit as
    // well.
    EXPECT_EQ(Load(tree(2, 7)), GG_OK);  // 2 + 4 + ... + 128: the count starts again with each load
}

TEST_F(MovieReadTest, ScriptBlocksNestOnlySoDeep) {
    // Each "0 P" opens a block inside the one before it. The second loop runs once more than the
    // first, as the last END closes the SCRIPT itself.
    auto nested = [](int depth) {
        std::string body = "POLYGON P\nEND\nSCRIPT\n";
        for (int i = 0; i < depth; ++i) body += "0 P\n";
        for (int i = 0; i <= depth; ++i) body += "END\n";
        return MovieText(body);
    };
    // The master script is not counted: MaxDepth child blocks below it are accepted and one more
    // is refused.
    EXPECT_EQ(LoadText(nested(GG_Script::MaxDepth)), GG_OK);
    EXPECT_EQ(LoadText(nested(GG_Script::MaxDepth + 1)), GG_ERR_FORMAT);
    EXPECT_NE(Log().find("nested deeper than"), std::string::npos);
}

TEST_F(MovieReadTest, StatisticsAfterALoad) {
    // The duration is the latest end among the children: 0 + 700 for the first and 300 + 700 =
    // 1000 for the second.
    ASSERT_EQ(LoadText(MovieText("POLYGON P\nDURATION 700\nEND\nSCRIPT\n0 P\nEND\n300 P\nEND\nEND\n")), GG_OK);
    EXPECT_NE(Log().find("--- GG_Movie stats ---\nDuration: 1000 ms.\nActors:\nP (duration=700)\n"), std::string::npos)
        << Log();
}

// --- Writing -------------------------------------------------------------------

TEST_F(MovieReadTest, SavedMovieLoadsBackWithWhatTheWriterKeeps) {
    GG_Movie_impl* original = nullptr;
    // BOX gives no time and is read as starting at 100, the time of TITLE before it. Since the
    // writer drops TITLE, the saved script has to carry that 100 itself.
    ASSERT_EQ(LoadText(MovieText("#include \"ids.h\"\n"
                                 "TEXTLINE TITLE ID= MENU_TITLE\nTEXT \"dropped\"\nEND\n"
                                 "POLYGON BOX ID= 3\nDURATION 900\nPLAYMODE LOOP\n"
                                 "V -0.5 -0.5 1 1 0 0\nV 0.5 -0.5\nV 0.5 0.5 0.2 0.8\nEND\n"
                                 "SOUND BEEP\nFILENAME \"beep.wav\"\nEND\n"
                                 "MOVIE INNER\nFILENAME \"inner.ggm\"\nPLAYMODE HANG\nEND\n"
                                 "SCRIPT\n"
                                 "100 TITLE\n0 SETPOS 0 0.5\nEND\n"
                                 "BOX\n0 SETPOS -1 0 ^2\n400 SETPOS 1 0\n0 SETCOLOR 1 0.5 0.25 0\n"
                                 "200 SETPLAYMODE HANG\n50 PLAY 0\n"
                                 "  0 INNER\n  END\nEND\n"
                                 "1500 BEEP id= 4\nEND\n"
                                 "0 SETROT 45 ^-3\n"
                                 "END\n"),
                       &original),
              GG_OK);
    ASSERT_EQ(gui->saveMovie("saved.ggm", original), GG_OK);
    std::string saved = dir.Read("saved.ggm");
    // A text line is left out altogether, its block as well as its child in the script.
    EXPECT_EQ(saved.find("TITLE"), std::string::npos) << saved;
    // With position 0, rfind tests only the start of the text.
    EXPECT_EQ(saved.rfind("GAMEGUIMOVIE 1.0\n\n\nPOLYGON BOX\n", 0), 0u) << saved;

    GG_Movie_impl* loaded = nullptr;
    ASSERT_EQ(Load("saved.ggm", &loaded), GG_OK) << saved;
    const auto& actors = loaded->getActors();
    ASSERT_EQ(actors.size(), 3u);
    auto* box = static_cast<GG_Act_Poly*>(actors[0]);
    // BOX is actor 1 in the original but 0 in the loaded movie, because TITLE is gone.
    auto* before = static_cast<GG_Act_Poly*>(original->getActors()[1]);
    EXPECT_STREQ(box->getName(), "BOX");
    EXPECT_EQ(box->getPlayMode(), GG_PLAYMODE_LOOP);
    EXPECT_EQ(box->getAppId(), 0);     // IDs are not written
    EXPECT_EQ(box->getDuration(), 0);  // nor durations
    ASSERT_EQ(box->getVertices().size(), before->getVertices().size());
    for (size_t i = 0; i < box->getVertices().size(); ++i) {
        // Comparing bytes is stricter than comparing floats, as 0 and -0 would differ. Each number
        // must be written so that it reads back to the same bits.
        EXPECT_EQ(memcmp(&box->getVertices()[i], &before->getVertices()[i], sizeof(GG_Act_Poly::Vertex)), 0) << i;
    }
    EXPECT_STREQ(static_cast<GG_Act_Sound*>(actors[1])->getFileName(), "beep.wav");
    auto* inner = static_cast<GG_Actor_Movie*>(actors[2]);
    EXPECT_EQ(inner->getPlayMode(), GG_PLAYMODE_HANG);
    ASSERT_NE(inner->getMovie(), nullptr);

    const GG_Script* script = loaded->getScript();
    ASSERT_NE(script, nullptr);
    // BOX and BEEP remain; TITLE was the third child.
    ASSERT_EQ(script->getChildren().size(), 2u);
    const GG_Script& boxScript = *script->getChildren()[0];
    EXPECT_EQ(boxScript.getActor(), box);
    EXPECT_EQ(boxScript.getStart(), 100);  // after the dropped TITLE child, as read
    EXPECT_EQ(boxScript.getAppId(), 0);
    ASSERT_EQ(boxScript.getTrack(GG_EV_SETPOS).size(), 2u);
    const GG_Event& eased = *boxScript.getTrack(GG_EV_SETPOS)[0];
    EXPECT_TRUE(eased.eased);
    EXPECT_FLOAT_EQ(eased.ease, 2.0f);
    EXPECT_EQ(boxScript.getTrack(GG_EV_SETPOS)[1]->time, 400);
    // SETCOLOR carries four numbers and getValue fills a plain array, so the buffer must have room
    // for all of them.
    float colour[4];
    boxScript.getTrack(GG_EV_SETCOLOR)[0]->getValue(colour);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    // No play mode is expected to be -1, so a value that was never filled in would show.
    int mode = -1;
    boxScript.getTrack(GG_EV_SETPLAYMODE)[0]->getValue(&mode);
    EXPECT_EQ(mode, GG_PLAYMODE_HANG);
    EXPECT_EQ(boxScript.getTrack(GG_EV_PLAY)[0]->time, 50);
    ASSERT_EQ(boxScript.getChildren().size(), 1u);
    EXPECT_EQ(script->getChildren()[1]->getStart(), 1500);
    EXPECT_EQ(script->getTrack(GG_EV_SETROT)[0]->ease, -3.0f);
    // The durations that are not written make no difference here: BOX would end at 100 + 900 =
    // 1000, before BEEP starts at 1500.
    EXPECT_EQ(loaded->getDuration(), original->getDuration());

    // What is read back is written again the same way.
    ASSERT_EQ(gui->saveMovie("again.ggm", loaded), GG_OK);
    // Comparing the whole text also catches differences in fields that the checks above do not
    // look at.
    EXPECT_EQ(dir.Read("again.ggm"), saved);
}

TEST_F(MovieReadTest, TheLargestNumbersSaveAndLoadBack) {
    GG_Movie_impl* movie = nullptr;
    // 3e38 is close to the largest float, about 3.4e38, and needs 39 digits when written out in
    // full. Unlike a vertex's colours, the numbers of SETCOLOR are not clamped, so -3e38 has to
    // survive there too.
    ASSERT_EQ(LoadText(MovieText("POLYGON P\nV 3e38 -3e38 1 1 1 1 -3e38 3e38\nV 0 0\nV 1 1\nEND\n"
                                 "SCRIPT\n0 P\n0 SETCOLOR -3e38 -3e38 -3e38 -3e38\nEND\nEND\n"),
                       &movie),
              GG_OK);
    ASSERT_EQ(gui->saveMovie("saved.ggm", movie), GG_OK);
    GG_Movie_impl* loaded = nullptr;
    ASSERT_EQ(Load("saved.ggm", &loaded), GG_OK) << dir.Read("saved.ggm");
    const GG_Act_Poly::Vertex& v = static_cast<GG_Act_Poly*>(loaded->getActors()[0])->getVertices()[0];
    // Exact comparisons: the written digits must lead back to the same float.
    EXPECT_EQ(v.x, 3e38f);
    EXPECT_EQ(v.y, -3e38f);
    EXPECT_EQ(v.u, -3e38f);
    EXPECT_EQ(v.v, 3e38f);
    float colour[4];
    loaded->getScript()->getChildren()[0]->getTrack(GG_EV_SETCOLOR)[0]->getValue(colour);
    EXPECT_EQ(colour[3], -3e38f);
}

TEST_F(MovieReadTest, ALineTooLongToReadBackFailsTheSave) {
    // The name just fits its line as read; written back with its indent it would not.
    GG_Movie_impl* movie = nullptr;
    // The line as read has 9 + 2 + 243 = 254 characters before its line break: the keyword and its
    // space, the quotes, and the name. The log below counts 257 for the written line.
    ASSERT_EQ(LoadText(MovieText("SOUND S\nFILENAME \"" + std::string(243, 'a') + "\"\nEND\n"), &movie), GG_OK);
    GG_LogRestart();
    // The save reports failure here, because the reader could not load the file it would produce.
    EXPECT_EQ(gui->saveMovie("saved.ggm", movie), GG_ERR_FAIL);
    EXPECT_NE(Log().find("error: a line of 257 characters would not read back, not written"), std::string::npos)
        << Log();
}

TEST_F(MovieReadTest, WriterFailuresAreReported) {
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText("POLYGON P\nEND\n"), &movie), GG_OK);
    EXPECT_EQ(gui->saveMovie("missing/dir/out.ggm", movie), GG_ERR_OPEN);
    EXPECT_NE(Log().find("Failed to open file for writing:\nmissing/dir/out.ggm"), std::string::npos);
    // On Linux /dev/full opens normally and fails each write as a full disk would, so this reaches
    // the write errors and not the open error above.
    FILE* stream = fopen("/dev/full", "w");
    ASSERT_NE(stream, nullptr);
    // Without a buffer the first write fails at once, inside GG_WriteMovie; buffered, a movie this
    // small would not fail until the flush. setvbuf has to come before any other use of the
    // stream.
    setvbuf(stream, nullptr, _IONBF, 0);
    GG_File* full = GG_FileWrap(stream);
    EXPECT_EQ(GG_WriteMovie(movie, full), GG_ERR_FAIL);
    full->close();
    // The test opened the stream and closes it itself, after closing the wrapper.
    fclose(stream);
}

TEST_F(MovieReadTest, ASaveThatCannotBeFlushedFails) {
    // A small movie stays in the stream's buffer until the end: a full disk shows only then.
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText("POLYGON P\nV 0 0\nEND\n"), &movie), GG_OK);
    GG_SetCurrentPath(nullptr);
    // The device opens, so the code is GG_ERR_FAIL and not the GG_ERR_OPEN of a missing directory.
    // saveMovie opens this stream itself, so the error has to come out of its own closing steps.
    EXPECT_EQ(gui->saveMovie("/dev/full", movie), GG_ERR_FAIL);
}

}  // namespace
