// Mutated and cut-short movies, fonts, id headers and PSD images through the GUI's readers:
// whatever the bytes, a load returns a code and never crashes, hangs or leaks; what loads can
// be queried, and a movie that saves loads back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GG_FontTestSupport.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GG_PSDRead.h"
#include "gamegui/GG_Player_impl.h"

namespace {

// The names and IDs here tie in with the other seeds and with Query: MENU_TITLE comes from ids.h,
// and ID 3 is hit-tested later. No test writes beep.wav, yet the unmutated set must load, so a
// sound file that is absent must not fail the movie.
const char* const SeedMovie =
    "GAMEGUIMOVIE 1.0\n"
    "// every actor kind, an id header, a nested movie and a script with children\n"
    "#include \"ids.h\"\n"
    "TEXTLINE title ID= MENU_TITLE\n"
    "  FONT \"font.ggf\"\n  SIZE 0.2\n  ALIGN center\n  TEXT \"Hello\\nworld\"\n"
    "  DURATION 800\n  PLAYMODE TOEND\nEND\n"
    "TEXTBOX BODY ID= 12\n"
    "  FONT \"font.ggf\"\n  RECT -1 0.5 1 -0.5\n  LEADING 0.15\n  TEXT \"some wrapped words - here\"\nEND\n"
    "POLYGON BOX ID= 3\n"
    "  V -50% -50% 1 1 0 0\n  V 50% -50%\n  V 50% 50% 0.2 0.8\n  V -0.5 0.5 1 0.5 0.5 0.5 0 1\n"
    "  PLAYMODE LOOP\n  DURATION 400\nEND\n"
    "SOUND BEEP\n  FILENAME \"beep.wav\"\nEND\n"
    "MOVIE INNER\n  FILENAME \"inner.ggm\"\n  PLAYMODE LOOP\nEND\n"
    "SCRIPT\n"
    "0 TITLE\n  0 SETPOS 0 0.5 ^2\n  500 SETPOS 1 0.5\n  0 SETCOLOR 1 1 0 0\n  300 SETPLAYMODE HANG\nEND\n"
    "100 BOX ID= 3\n  0 SETROT 0 ^-2\n  1000 SETROT 360\n  0 SETSCALE 1 1\n  500 SETSCALE 2 0.5\n"
    "  0 INNER\n  END\nEND\n"
    "BODY id= MENU_TITLE\n  0 PLAY 1\n  200 HIDE 1\n  0 SETSPACING 0.1 0\n  0 SETTIMESCALE 2\n"
    "  0 SETVOLUME 0.5\n  0 MUTE 0\n  0 PAUSE 0\nEND\n"
    "1500 BEEP\nEND\n"
    "2000\n"
    "END\n";

// The outer square is closed by repeating its first vertex, then the inner square runs the
// opposite way round to cut the hole. Query uses the IDs 42 and 7.
const char* const SeedInner =
    "GAMEGUIMOVIE 1.0\n"
    "POLYGON HOLE\n  V -1 -1\n  V 1 -1\n  V 1 1\n  V -1 1\n  V -1 -1\n"
    "  V -0.5 -0.5\n  V -0.5 0.5\n  V 0.5 0.5\n  V 0.5 -0.5\nEND\n"
    "TEXTLINE LABEL ID= 42\n  FONT \"font.ggf\"\n  TEXT \"inner\"\nEND\n"
    "SCRIPT\n0 HOLE ID= 7\n  0 SETPOS 0.5 0\n  700\nEND\nLABEL\nEND\nEND\n";

// Query sets a text on ID 600, so changing this value means changing it there too.
const char* const SeedIds = "// ids\n#define MENU_TITLE 600\n#define OTHER 5\n";

// The files of the seed set, each the mutation target in turn; "main.ggm" is loaded.
struct SeedFile {
    const char* name;
    std::string text;
};

// Returns fresh copies, so a caller can mutate one file and keep the rest intact. The files refer
// to each other by bare name, which lets the same set be written into any directory.
std::vector<SeedFile> Seeds() {
    return {{"main.ggm", SeedMovie}, {"inner.ggm", SeedInner}, {"ids.h", SeedIds}, {"font.ggf", FixtureFontText()}};
}

// Fragments that steer mutations toward the readers' keywords, separators and limits.
const char* const Tokens[] = {
    "//", "\"", "\n", "\r", " ", "END\n", "END", "..", "/", "%", "^", "-", "ID= ", "id= ", "#include ",
    "SCRIPT\n", "MOVIE M\n", "FILENAME \"main.ggm\"\n", "FILENAME \"inner.ggm\"\n", "BITMAP \"font.ggf\"\n",
    "V 1 1\n", "TEXTLINE", "POLYGON", "0 BOX\n", "0 INNER\n", "SETPOS", "SETPLAYMODE LOOP", "LEADING",
    "DEFAULT", "SPACE", "\xC5\x81", "\xC3", "0", "-1", "2147483647", "99999999999", "1e39", "-1e30", "nan",
    "inf", "1e-45", "100000001",
};

// Turns a valid text into a damaged one by a few random edits. The generator has a fixed seed and
// carries its state from call to call, so a rerun of the same build repeats the same mutants, and
// one more draw anywhere changes all that follow.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random(seed) {}

    std::string Mutate(std::string text) {
        // One to four edits, each applied to the result of the one before, so a mutant can stay
        // close to the seed or combine several kinds of damage.
        int steps = 1 + Below(4);
        for (int i = 0; i < steps; ++i) text = Step(text);
        return text;
    }

private:
    // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, which also avoids a
    // division by zero.
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); }
    // The result may equal the size, meaning the end of the text. That is valid for substr, insert
    // and the find calls, but not as an index.
    size_t Position(const std::string& text) { return static_cast<size_t>(Below(static_cast<int>(text.size()) + 1)); }
    const char* Token() { return Tokens[Below(static_cast<int>(sizeof Tokens / sizeof Tokens[0]))]; }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // The line feed stays with its line, so joining the pieces gives back the exact text:
            // "a\nb" becomes "a\n" and "b". An empty text gives no lines, which the callers have
            // to check for.
            end = end == std::string::npos ? text.size() : end + 1;
            lines.push_back(text.substr(start, end - start));
            start = end;
        }
        return lines;
    }

    static std::string Join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line;
        return text;
    }

    std::string Step(const std::string& text) {
        std::string out = text;
        std::vector<std::string> lines = Lines(text);
        // The eight kinds of edit are about equally likely. Some draws change nothing, such as a
        // cut at the very end or a line swapped with itself, so a mutant can equal its seed.
        switch (Below(8)) {
        case 0: return out.substr(0, Position(out));
        case 1:
            // The remainder maps the end position back to index 0, and the check for an empty text
            // keeps it from dividing by zero. The new byte can be anything, a zero byte included.
            if (!out.empty()) out[Position(out) % out.size()] = static_cast<char>(Below(256));
            return out;
        case 2: return out.insert(Position(out), Token());
        case 3:
            if (!lines.empty()) lines.erase(lines.begin() + Below(static_cast<int>(lines.size())));
            return Join(lines);
        case 4:
            if (!lines.empty()) {
                int at = Below(static_cast<int>(lines.size()));
                std::string copy = lines[static_cast<size_t>(at)];
                // One to three extra copies go in beside the original, which provokes repeated
                // definitions and END lines without a partner.
                lines.insert(lines.begin() + at, static_cast<size_t>(1 + Below(3)), copy);
            }
            return Join(lines);
        case 5:
            if (lines.size() > 1) std::swap(lines[Below(static_cast<int>(lines.size()))], lines[Below(static_cast<int>(lines.size()))]);
            return Join(lines);
        case 6: {
            // A word (a keyword, a number) replaced by a token.
            size_t at = out.find_first_not_of(" \t\n", Position(out));
            // With nothing but separators after the position there is no word to replace. A
            // position inside a word replaces just its tail: from offset 2, "SIZE" becomes "SI"
            // plus the token.
            if (at == std::string::npos) return out;
            size_t end = out.find_first_of(" \t\n", at);
            return out.replace(at, end == std::string::npos ? std::string::npos : end - at, Token());
        }
        default: {
            // A long line: the readers cut lines at their buffer and read the rest as a line.
            size_t at = Position(out);
            // Inserts 200 to 399 copies of one character: a letter, a blank or a digit. This
            // reaches the line limit inside a name, a gap or a number.
            return out.insert(at, std::string(static_cast<size_t>(200 + Below(200)), "ax 1"[Below(4)]));
        }
        }
    }

    std::mt19937 random;
};

class Fuzz : public testing::Test {
protected:
    void WriteSeeds(const std::vector<SeedFile>& files, const std::string& directory) {
        // The directory is put straight in front of the name, so it must end in a slash.
        for (const SeedFile& file : files) fixture.dir.Write(directory + file.name, file.text);
    }

    // What a loaded movie answers: texts set by ID, play steps (GL calls without a context do
    // nothing), hit tests and picks at times around its script in every play mode, and widths
    // and line breaks of every font it loaded.
    void Query(GG_Movie* movie) {
        // The results are ignored because a mutation may have removed the actor with this ID. The
        // literal is split before the d, which would otherwise be read as part of the hex escape.
        movie->setActorText(600, "\xC5\x81\xC3\xB3" "d\xC5\xBA");
        movie->setActorText(42, "a much longer text with blanks - and hyphens");
        GG_Player* player = nullptr;
        ASSERT_EQ(fixture.gui->createPlayer(movie, &player), GG_OK);
        for (int mode = 0; mode < 3; ++mode) {
            player->setPlayMode(mode);
            // The steps include one backwards and one of 5000, which is longer than the whole seed
            // script.
            for (int dt : {16, 700, -50, 5000, 16}) player->play(dt);
            for (int time : {0, 150, 999, 1500, 2500, 100000}) {
                player->setTime(time);
                int id = 0;
                player->hitTest(3, 0.1f, 0.1f);
                player->hitTest(7, 0.75f, 0);
                player->pick(&id, 0.75f, 0);
                // The pixel is the centre of the fixture's 640 by 480 viewport.
                player->pickPixel(320, 240, &id);
            }
        }
        player->release();
        GG_TextParams params{0.1f, 0.01f, 1};
        for (GG_Font_impl* font : fixture.gui->getFonts()) {
            const char* text = "Some words - with \xC5\x81\xC3\xB3" "d\xC5\xBA\r\nand more";
            font->getTextWidth(text, params);
            while (*text != '\0') {
                int bytes = font->breakLine(text, params, nullptr, 0.5f);
                // A mutated font can have a first glyph wider than the limit. breakLine then
                // consumes nothing, and without this exit the loop would never end.
                if (bytes == 0) break;
                text += bytes;
            }
        }
    }

    // A movie that saves loads back, with the actors the writer keeps.
    void SaveAndReload(GG_Movie* movie, const std::string& directory, const std::string& mutant) {
        std::string saved = directory + "saved.ggm";
        // A refused save is a valid outcome, since a mutant may hold something the writer does not
        // accept. What is checked is that a successful save can be read again.
        if (fixture.gui->saveMovie(saved.c_str(), movie) != GG_OK) return;
        size_t kept = 0;
        // Actors that are not marked as saved do not come back, so the reloaded movie is compared
        // with this count and not with the full list.
        for (const GG_Actor* actor : static_cast<GG_Movie_impl*>(movie)->getActors()) kept += actor->isSaved() ? 1 : 0;
        GG_Movie* again = nullptr;
        ASSERT_EQ(fixture.gui->loadMovie(saved.c_str(), &again), GG_OK)
            << "from\n" << mutant << "\nsaved\n" << fixture.dir.Read(saved);
        EXPECT_EQ(static_cast<GG_Movie_impl*>(again)->getActors().size(), kept);
        again->release();
    }

    FontFixture fixture;
};

TEST_F(Fuzz, MutatedMovieSetsLoadOrFailWithACode) {
    const std::vector<SeedFile> seeds = Seeds();
    WriteSeeds(seeds, "seed/");
    GG_Movie* movie = nullptr;
    // The clean set must load first. Otherwise the mutants would fail for the seed's own fault and
    // the test would prove little about damaged input.
    ASSERT_EQ(fixture.gui->loadMovie("seed/main.ggm", &movie), GG_OK) << fixture.Log();
    movie->release();

    Mutator mutator(20240611);
    int loaded = 0;
    int total = 0;
    // Four targets with 600 mutants each make 2400 sets. One file is damaged at a time, so the
    // others still let the reader get as far as the mutated one.
    for (size_t target = 0; target < seeds.size(); ++target) {
        for (int i = 0; i < 600; ++i, ++total) {
            // Each mutant in a fresh directory: new files are cheap, truncating old ones is not.
            std::vector<SeedFile> files = seeds;
            files[target].text = mutator.Mutate(files[target].text);
            std::string directory = "m" + std::to_string(total) + "/";
            WriteSeeds(files, directory);
            movie = nullptr;
            int code = fixture.gui->loadMovie((directory + "main.ggm").c_str(), &movie);
            EXPECT_LE(code, 0);
            // The code and the pointer must agree: a movie exactly when the load succeeds, and
            // null on failure.
            EXPECT_EQ(code == GG_OK, movie != nullptr);
            if (movie == nullptr) continue;
            ++loaded;
            Query(movie);
            SaveAndReload(movie, directory, files[target].text);
            // The player and the reloaded movie are gone by now, so a result other than 0 means
            // that something still holds a reference.
            EXPECT_EQ(movie->release(), 0);
            // A fatal assertion in a helper just returns from that helper, so the loop has to
            // check for it. Stopping at the first bad mutant also keeps the output short.
            if (HasFatalFailure() || HasNonfatalFailure()) return;
        }
    }
    // Checked once after all sets, so a font or resource left behind by any failed or successful
    // load shows up here.
    EXPECT_TRUE(fixture.gui->getFonts().empty()) << "every font released with its movie";
    EXPECT_EQ(fixture.gui->getResources()->size(), 0);
    // The mutants reach past the header: a good share of them still loads.
    EXPECT_GT(loaded, total / 10);
}

TEST_F(Fuzz, MutatedFontsLoadOrFailWithACode) {
    Mutator mutator(7);
    for (int i = 0; i < 4000; ++i) {
        GG_Font* font = nullptr;
        int code = fixture.Load("f" + std::to_string(i) + ".ggf", mutator.Mutate(FixtureFontText()), &font);
        EXPECT_LE(code, 0);
        // Fatal, because the lines below use the font whenever the pointer is not null.
        ASSERT_EQ(code == GG_OK, font != nullptr);
        if (font == nullptr) continue;
        GG_Font_impl* impl = fixture.gui->findFont(font);
        ASSERT_NE(impl, nullptr);
        // A mutant may have lost its vertices or hold extreme numbers, and even then the scale
        // must come out positive.
        EXPECT_GT(impl->getScale(), 0.0f);
        GG_TextParams params{0.1f, 0, 1};
        const char* text = "Kestrune \xC5\x81\xC3\xB3" "d\xC5\xBA -\tend\n";
        impl->getTextWidth(text, params);
        // Width 0 leaves no room for a glyph that advances, so this also covers the case where
        // breakLine returns 0 bytes and the loop has to stop.
        for (float width : {0.0f, 0.05f, 1.0f}) {
            for (const char* rest = text; *rest != '\0';) {
                int bytes = impl->breakLine(rest, params, nullptr, width);
                if (bytes == 0) break;
                rest += bytes;
            }
        }
        EXPECT_EQ(font->release(), 0);
    }
    EXPECT_TRUE(fixture.gui->getFonts().empty());
}

// A small raw and a small PackBits PSD the mutations start from.
std::string SeedPsd(int compression) {
    // The length is given because the literal contains zero bytes, at which a plain conversion
    // would stop. The header states 4 channels, 2 rows and 3 columns, and the sizes below depend
    // on these.
    std::string out("8BPS\0\1\0\0\0\0\0\0\0\4\0\0\0\2\0\0\0\3\0\x08\0\3", 26);
    out += std::string("\0\0\0\0", 4);                            // colour mode data
    // The block begins with its own length, 12, followed by that many bytes, 16 in total. The
    // literal is split because the 8 would otherwise belong to the hex escape.
    out += std::string("\0\0\0\x0c" "8BIM\x03\xed\0\0\0\0\0\0", 16);  // image resources
    out += std::string("\0\0\0\0", 4);                            // layers and masks
    out += static_cast<char>(0);
    out += static_cast<char>(compression);
    // Raw data takes one byte per sample: 4 planes * 2 rows * 3 columns = 24.
    if (compression == 0) return out + std::string(24, '\x55');
    // PackBits data starts with a table of two-byte row lengths, one for each row of each plane: 4
    // * 2 * 2 = 16 bytes.
    out += std::string(4 * 2 * 2, '\x03');
    // Each plane mixes both kinds of PackBits packet: 0xfe repeats the next byte three times,
    // while 0x00 and 0x02 copy one and three bytes as they are.
    for (int plane = 0; plane < 4; ++plane) out += std::string("\xfe\x40\x00\x41\x02\x01\x02\x03", 8);
    return out;
}

TEST_F(Fuzz, MutatedPsdImagesGiveABitmapOrNull) {
    Mutator mutator(99);
    for (int compression : {0, 1}) {
        std::string seed = SeedPsd(compression);
        for (int i = 0; i < 3000; ++i) {
            std::string name = "p" + std::to_string(compression) + "_" + std::to_string(i) + ".psd";
            fixture.dir.Write(name, mutator.Mutate(seed));
            GG_PSDRead::bitmap32* image = GG_PSDRead::load(fixture.dir.File(name).c_str());
            // Null is accepted for any mutant, even one that equals the seed. The test is about
            // surviving the bytes and about the size of what does load.
            if (image == nullptr) continue;
            EXPECT_GT(image->width, 0);
            EXPECT_GT(image->height, 0);
            // The caller owns the returned bitmap and must delete it.
            delete image;
        }
    }
}

}  // namespace
