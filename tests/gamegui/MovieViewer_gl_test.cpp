// The movie viewer renders the fixture movie (a text line, a text box and a moving polygon)
// at three times; the pixels where each actor should be, and where it should not, are probed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Psd.h"
#include "support/TestEnvironment.h"

namespace {

enum Colour { Black, Red, Green, Blue };

// A point to sample and the colour it must have; what only labels the failure message.
struct Probe {
    float x, y;  // GUI units on the 640 x 480 viewport
    Colour colour;
    const char* what;
};

// One run of the viewer. The time is in milliseconds and also names the output image; the options
// go ahead of the movie on the command line.
struct Frame {
    int time;
    const char* options;
    std::vector<Probe> probes;
};

const char* ColourName(Colour c) {
    // Indexed by the enum's value, so the names must stay in the order of Colour.
    const char* const names[] = {"black", "red", "green", "blue"};
    return names[c];
}

// The colour a probed pixel shows: each channel clearly on or off.
Colour Classify(uint32_t pixel) {
    // Red is in the top byte, then green, then blue; the lowest byte is ignored. 0xff000000 gives
    // 255, 0, 0 and so Red.
    int r = pixel >> 24 & 0xff, g = pixel >> 16 & 0xff, b = pixel >> 8 & 0xff;
    // Levels from 55 to 200 are neither on nor off, so a blended edge pixel matches no colour
    // instead of being rounded to one.
    auto on = [](int c) { return c > 200; };
    auto off = [](int c) { return c < 55; };
    if (off(r) && off(g) && off(b)) return Black;
    if (on(r) && off(g) && off(b)) return Red;
    if (off(r) && on(g) && off(b)) return Green;
    if (off(r) && off(g) && on(b)) return Blue;
    // This failure does not stop the test, so the Black returned below cannot let a probe that
    // expects black pass on a mixed colour.
    ADD_FAILURE() << "unexpected pixel " << std::hex << pixel;
    return Black;
}

// Runs the viewer in dir on the fixture movie; the exit status.
int RunViewer(const TestEnvironment::TempDir& dir, const std::string& arguments) {
    std::string viewer = TestEnvironment::BuildDir() + "/tools/movie_viewer";
    // The arguments are left unquoted for the shell to split, so callers quote the paths in them.
    // Each run overwrites viewer.out, which therefore holds the last run's output alone.
    std::string command = "cd '" + dir.Path() + "' && '" + viewer + "' " + arguments + " >viewer.out 2>&1";
    int status = std::system(command.c_str());
    // The result of system is a wait status and has to be unpacked. Exit codes are never negative,
    // so -1 matches no expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command changes directory before the viewer opens this, so the macro must expand to an
// absolute path.
const char* const Fixture = KESTRUNE_SOURCE_DIR "/tests/gamegui/fixtures/viewer.ggm";

TEST(MovieViewer, DrawsEachActorWhereAndWhenItPlays) {
    const Frame frames[] = {
        {250,
         "",
         {{-0.7f, 0.6f, Red, "title"},
          {-0.45f, 0.6f, Red, "title's last block"},
          {-0.35f, 0.6f, Black, "right of the title"},
          {0.3f, 0.7f, Black, "body before its start"},
          {0.25f, -0.5f, Blue, "box a quarter along"},
          {0.25f, -0.75f, Black, "below the box"},
          {0.75f, -0.5f, Black, "where the box goes later"}}},
        {750,
         "--text 600=I",
         {{-0.9f, 0.6f, Red, "title set to one block"},
          {-0.7f, 0.6f, Black, "the rest of the old title"},
          {0.3f, 0.7f, Green, "body's first line"},
          {0.3f, 0.4f, Green, "body's second line"},
          {0.3f, 0.55f, Black, "between the body's lines"},
          {0.8f, 0.7f, Black, "past the wrap"},
          {0.75f, -0.5f, Blue, "box three quarters along"},
          {0.25f, -0.5f, Black, "where the box was"}}},
        {1800,
         "--mode hang",
         {{-0.7f, 0.6f, Black, "title after its end"},
          {0.3f, 0.7f, Black, "body after its end"},
          {1.0f, -0.5f, Blue, "box held at its last key"},
          {0.5f, -0.5f, Black, "left of the held box"}}},
    };
    TestEnvironment::TempDir dir;
    for (const Frame& frame : frames) {
        std::string image = TestEnvironment::OutputDir() + "/movie_viewer_" + std::to_string(frame.time) + ".psd";
        std::string arguments = std::string(frame.options) + " '" + Fixture + "' " + std::to_string(frame.time) +
                                " '" + image + "'";
        // Fatal, since without an image the probes mean nothing.
        ASSERT_EQ(RunViewer(dir, arguments), 0) << arguments << "\n"
                                                 << dir.Read("viewer.out") << dir.Read("gamegui.log");
        std::unique_ptr<bitmap32> frameImage(LoadPSD(image.c_str()));
        ASSERT_NE(frameImage, nullptr) << image;
        // The pixel index below assumes this size.
        ASSERT_EQ(frameImage->width, 640);
        ASSERT_EQ(frameImage->height, 480);
        for (const Probe& probe : frame.probes) {
            // One unit is 240 pixels from the centre, and y grows upwards while rows grow
            // downwards. The probe (0.25, -0.5) lands on column 320 + 60 = 380 and row 240 + 120 =
            // 360.
            int column = 320 + static_cast<int>(probe.x * 240.0f);
            int row = 240 - static_cast<int>(probe.y * 240.0f);
            Colour seen = Classify(frameImage->pixels[row * 640 + column]);
            EXPECT_EQ(seen, probe.colour) << "at " << frame.time << " ms, " << probe.what << ": " << ColourName(seen)
                                          << " instead of " << ColourName(probe.colour);
        }
    }
}

TEST(MovieViewer, ReportsWhatItCannotDo) {
    TestEnvironment::TempDir dir;
    // Status 2 is expected for arguments that are malformed, 1 for well-formed ones that fail in
    // use: ID 0 is refused as a form, while 601 is a proper ID that no actor has.
    const struct {
        const char* arguments;
        int status;
        const char* said;
    } cases[] = {
        {"missing.ggm 0 out.psd", 1, "cannot load missing.ggm: code -4"},
        {"--text 601=x FIXTURE 0 out.psd", 1, "no actor with ID 601"},
        {"--text 0=x FIXTURE 0 out.psd", 2, "--text wants ID=TEXT"},
        {"--mode sideways FIXTURE 0 out.psd", 2, "--mode wants"},
        {"FIXTURE -5 out.psd", 2, "TIME wants milliseconds"},
        {"FIXTURE 0", 2, "wants MOVIE, TIME and OUT.psd"},
        {"FIXTURE 0 no/such/dir/out.psd", 1, "cannot write no/such/dir/out.psd"},
    };
    for (const auto& c : cases) {
        std::string arguments = c.arguments;
        size_t at = arguments.find("FIXTURE");
        // The 7 is the length of FIXTURE. The missing.ggm case lacks the word, and replace would
        // throw on npos.
        if (at != std::string::npos) arguments.replace(at, 7, std::string("'") + Fixture + "'");
        EXPECT_EQ(RunViewer(dir, arguments), c.status) << c.arguments;
        EXPECT_NE(dir.Read("viewer.out").find(c.said), std::string::npos) << c.arguments << "\n"
                                                                        << dir.Read("viewer.out");
    }
}

}  // namespace
