// Players: time and the three play modes, negative steps, setTime, scale, pixel conversion,
// hit tests and picks, and the counts held on their movie.
#include <cmath>

#include "MovieFixture.h"
#include "gamegui/GG_Player_impl.h"

namespace {

// Drives players over short scripted movies and checks the time, the windows the actor is drawn
// with and the result codes. MakePlayer builds a movie around a fresh RecordingActor, hands it to
// the GUI for a player and keeps that player for release. Tests then move the player with play or
// setTime and read what the actor recorded. The actor member follows the latest MakePlayer call,
// so a test must finish with one player before it makes the next.
class PlayerTest : public MovieFixture {
protected:
    // A player of a 1000 ms movie whose one actor records the windows it is drawn with.
    GG_Player_impl* MakePlayer(int mode) {
        actor = new RecordingActor("A");
        // The bare 1000 inside the child fixes its length, and with it the movie's, since the
        // recording actor is given no duration here.
        GG_Movie_impl* movie = Build({actor}, MovieText("SCRIPT\n0 A\n1000\nEND\nEND\n"));
        GG_Player* player = nullptr;
        EXPECT_EQ(gui->createPlayer(movie, &player), GG_OK);
        players.emplace_back(player);
        EXPECT_EQ(player->setPlayMode(mode), GG_OK);
        return static_cast<GG_Player_impl*>(player);
    }
    // GoogleTest calls TearDown before the fixture's destructor, so the players let go of their
    // movies while the fixture's own references still hold them.
    void TearDown() override {
        for (GG_Player* player : players) player->release();
    }

    RecordingActor* actor = nullptr;
    std::vector<GG_Player*> players;
};

// One call of play and what must follow from it; window is compared only when drawn is set, which
// is why undrawn steps leave it empty.
struct Step {
    int dt;
    int result;
    bool drawn;
    std::pair<int, int> window;
    int time;  // after the step
};

struct PlayCase {
    const char* what;
    int mode;
    int start;
    std::vector<Step> steps;
};

// Windows are (time, length) in movie milliseconds. In LOOP, 900 + 200 = 1100 wraps to 100 and
// only (0, 100) is drawn; the 100 ms up to the end are dropped. Landing exactly on 1000 counts as
// 0. Backward steps draw a window of length 0 at the new time: 100 - 300 = -200 becomes 800 in
// LOOP, and 800 - 2500 = -1700 becomes 300, while TOEND stops at 0.
const PlayCase PlayCases[] = {
    {"TOEND reaches the end, then reports it", GG_PLAYMODE_TOEND, 900,
     {{200, 0, true, {900, 100}, 1000}, {16, 1, false, {}, 1000}}},
    {"TOEND inside the movie", GG_PLAYMODE_TOEND, 0, {{16, 0, true, {0, 16}, 16}, {984, 0, true, {16, 984}, 1000}}},
    {"HANG holds its last state", GG_PLAYMODE_HANG, 900,
     {{200, 0, true, {900, 100}, 1000}, {16, 0, true, {1000, 0}, 1000}, {500, 0, true, {1000, 0}, 1000}}},
    {"LOOP wraps and skips the part before the wrap", GG_PLAYMODE_LOOP, 900, {{200, 0, true, {0, 100}, 100}}},
    {"LOOP without a wrap", GG_PLAYMODE_LOOP, 950, {{30, 0, true, {950, 30}, 980}}},
    {"LOOP landing on the end", GG_PLAYMODE_LOOP, 900, {{100, 0, true, {0, 0}, 0}}},
    {"negative step in TOEND clamps at 0", GG_PLAYMODE_TOEND, 100,
     {{-300, 0, true, {0, 0}, 0}, {-50, 0, true, {0, 0}, 0}, {10, 0, true, {0, 10}, 10}}},
    {"negative step in HANG", GG_PLAYMODE_HANG, 1000, {{-100, 0, true, {900, 0}, 900}}},
    {"negative step in LOOP wraps", GG_PLAYMODE_LOOP, 100,
     {{-300, 0, true, {800, 0}, 800}, {-2500, 0, true, {300, 0}, 300}}},
};

TEST_F(PlayerTest, WindowsByPlayMode) {
    for (const PlayCase& c : PlayCases) {
        GG_Player_impl* player = MakePlayer(c.mode);
        ASSERT_EQ(player->setTime(c.start), GG_OK);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // Cleared before each step so that the size check below counts this step's draws
            // alone.
            actor->windows.clear();
            EXPECT_EQ(player->play(step.dt), step.result) << c.what << ", step " << i;
            if (step.drawn) {
                ASSERT_EQ(actor->windows.size(), 1u) << c.what << ", step " << i;
                EXPECT_EQ(actor->windows[0], step.window) << c.what << ", step " << i;
            } else {
                EXPECT_TRUE(actor->windows.empty()) << c.what << ", step " << i;
            }
            EXPECT_EQ(player->getTime(), step.time) << c.what << ", step " << i;
        }
    }
}

// In LOOP a time past the end is taken modulo the duration, 2500 becoming 500, yet exactly 1000 is
// kept as it is. The other two modes clamp to 1000. A negative time is refused and leaves the
// earlier 300 in place.
TEST_F(PlayerTest, SetTimeClampsAndWraps) {
    const struct {
        int mode;
        int time;
        int code;
        int after;
    } cases[] = {
        {GG_PLAYMODE_LOOP, 2500, GG_OK, 500},  {GG_PLAYMODE_HANG, 2500, GG_OK, 1000},
        {GG_PLAYMODE_TOEND, 2500, GG_OK, 1000}, {GG_PLAYMODE_LOOP, 1000, GG_OK, 1000},
        {GG_PLAYMODE_LOOP, 999, GG_OK, 999},    {GG_PLAYMODE_HANG, -1, GG_ERR_BADARG, 300},
    };
    for (const auto& c : cases) {
        GG_Player_impl* player = MakePlayer(c.mode);
        ASSERT_EQ(player->setTime(300), GG_OK);
        // Setting the time to 300 has already stopped the actor once, so the count restarts here;
        // a refused time must not stop it again.
        actor->stops = 0;
        EXPECT_EQ(player->setTime(c.time), c.code) << c.mode << " " << c.time;
        EXPECT_EQ(player->getTime(), c.after) << c.mode << " " << c.time;
        EXPECT_EQ(actor->stops, c.code == GG_OK ? 1 : 0);
    }
}

TEST_F(PlayerTest, PlayModesScaleAndCounts) {
    GG_Player_impl* player = MakePlayer(GG_PLAYMODE_TOEND);
    EXPECT_EQ(player->setPlayMode(3), GG_ERR_BADARG);
    EXPECT_EQ(player->setPlayMode(-1), GG_ERR_BADARG);
    EXPECT_EQ(player->getPlayMode(), GG_PLAYMODE_TOEND);
    EXPECT_EQ(player->getDuration(), 1000);
    float scale[2] = {};
    EXPECT_EQ(player->getScale(scale), GG_OK);
    EXPECT_FLOAT_EQ(scale[0], 1.0f);
    EXPECT_EQ(player->setScale(2.0f, 0.5f), GG_OK);
    player->getScale(scale);
    EXPECT_FLOAT_EQ(scale[1], 0.5f);

    GG_Movie* movie = player->getMovie();
    EXPECT_EQ(movie->addRef(), 3);  // the fixture's, the player's and this one
    movie->release();
    GG_Player* second = nullptr;
    ASSERT_EQ(gui->createPlayer(movie, &second), GG_OK);
    // The result 2 shows that createPlayer hands over a player already counted once for the
    // caller.
    EXPECT_EQ(second->addRef(), 2);
    EXPECT_EQ(second->release(), 1);
    EXPECT_EQ(second->release(), 0);
    // The second player's last release gave back its hold on the movie, so the count is at 2 again
    // and this call makes it 3.
    EXPECT_EQ(movie->addRef(), 3);
    movie->release();
}

// The GUI refuses a null movie and leaves the out pointer null, but the class itself can be built
// without one. Such a player has no duration to clamp against, so 5000 is kept, and its hit tests
// find nothing.
TEST_F(PlayerTest, PlayerWithoutAMovie) {
    GG_Player* refused = nullptr;
    EXPECT_EQ(gui->createPlayer(nullptr, &refused), GG_ERR_BADARG);
    EXPECT_EQ(refused, nullptr);
    GG_Player* player = new GG_Player_impl(nullptr, GG_Viewport{0, 0, 640, 480});
    // Takes the reference that TearDown releases.
    player->addRef();
    players.push_back(player);
    EXPECT_EQ(player->play(16), 0);
    EXPECT_EQ(player->setTime(5000), GG_OK);
    EXPECT_EQ(player->getTime(), 5000);
    EXPECT_EQ(player->hitTest(1, 0.0f, 0.0f), 0);
    EXPECT_EQ(player->hitTestPixel(320, 240, 1), 0);
}

// The centre of the 640 x 480 viewport is the origin, y grows upward and half the height is one
// unit on both axes. Pixel (480, 120) gives (480 - 320) / 240 = 2/3 and (240 - 120) / 240 = 0.5.
TEST_F(PlayerTest, PixelsToGuiUnits) {
    GG_Player_impl* player = MakePlayer(GG_PLAYMODE_HANG);
    const struct {
        int px, py;
        float x, y;
    } cases[] = {
        {320, 240, 0.0f, 0.0f},
        {640, 0, 4.0f / 3.0f, 1.0f},
        {0, 480, -4.0f / 3.0f, -1.0f},
        {480, 120, 2.0f / 3.0f, 0.5f},
    };
    for (const auto& c : cases) {
        float x = 9, y = 9;
        ASSERT_TRUE(player->pixelToGui(c.px, c.py, &x, &y));
        EXPECT_NEAR(x, c.x, 1e-5) << c.px << ", " << c.py;
        EXPECT_NEAR(y, c.y, 1e-5) << c.px << ", " << c.py;
    }
    // With a height of 0 there is no scale to divide by, so the conversion must report failure.
    GG_Player_impl flat(static_cast<GG_Movie_impl*>(player->getMovie()), GG_Viewport{0, 0, 640, 0});
    float x, y;
    EXPECT_FALSE(flat.pixelToGui(0, 0, &x, &y));
}

// The box is one unit wide and its centre slides from x = 0 to x = 1 in 1000 ms. At the very end
// the mode decides what is tested: TOEND finds nothing, HANG finds the box at 1, and LOOP finds it
// back at 0.
TEST_F(PlayerTest, HitTestsAndPicksAtThePlayersTime) {
    ASSERT_EQ(LoadText(MovieText("POLYGON BOX\nV -0.5 -0.5\nV 0.5 -0.5\nV 0.5 0.5\nV -0.5 0.5\nEND\n"
                                 "SCRIPT\n0 BOX ID= 8\n0 SETPOS 0 0\n1000 SETPOS 1 0\nEND\nEND\n")),
              GG_OK);
    const struct {
        int mode;
        int time;
        float x;  // a point inside the box at that time, or NAN for none
    } cases[] = {
        {GG_PLAYMODE_TOEND, 0, 0.0f},   {GG_PLAYMODE_TOEND, 500, 0.5f}, {GG_PLAYMODE_TOEND, 1000, NAN},
        {GG_PLAYMODE_HANG, 1000, 1.0f}, {GG_PLAYMODE_LOOP, 1000, 0.0f},
    };
    for (const auto& c : cases) {
        GG_Player* player = nullptr;
        ASSERT_EQ(gui->createPlayer(movies.back(), &player), GG_OK);
        players.push_back(player);
        player->setPlayMode(c.mode);
        player->setTime(c.time);
        // When nothing should be hit, the probe goes to x = 1, where the box would stand at 1000
        // ms, so a miss comes from the play mode and not from a badly placed point.
        float probe = std::isnan(c.x) ? 1.0f : c.x;
        int expected = std::isnan(c.x) ? 0 : 1;
        EXPECT_EQ(player->hitTest(8, probe, 0.0f), expected) << c.mode << " " << c.time;
        // The box reaches 0.5 to each side of its centre, so 0.7 further right lies outside it.
        EXPECT_EQ(player->hitTest(8, probe + 0.7f, 0.0f), 0) << c.mode << " " << c.time;
        int id = 0;
        EXPECT_EQ(player->pick(&id, probe, 0.0f), expected);
        EXPECT_EQ(id, expected ? 8 : 0);
        EXPECT_EQ(player->pick(nullptr, probe, 0.0f), expected);
    }
    // Pixels: (320, 240) is the centre, (420, 240) lies 0.4167 to the right.
    GG_Player* player = players.back();
    // The last player is the LOOP one at 1000; time 0 puts the box at the centre for the pixel
    // checks. Pixel 500 is 180 / 240 = 0.75 to the right, beyond the edge at 0.5.
    player->setTime(0);
    EXPECT_EQ(player->hitTestPixel(320, 240, 8), 1);
    EXPECT_EQ(player->hitTestPixel(420, 240, 8), 1);
    EXPECT_EQ(player->hitTestPixel(500, 240, 8), 0);
    int id = 0;
    EXPECT_EQ(player->pickPixel(330, 250, &id), 1);
    EXPECT_EQ(id, 8);
}

// Key times inside BEEP count from its start at 100, so movie time 600 is its time 500. Volume
// runs from 0.5 there to 3 at 1000, or 0.005 per ms, and is taken at the end of each step: after 1
// ms 0.505, after 21 ms 0.605.
TEST_F(PlayerTest, SoundsStartOnceAndStopWithThePlayer) {
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText("SOUND BEEP\nFILENAME \"beep.wav\"\nDURATION 2000\nEND\n"
                                 "SCRIPT\n100 BEEP\n0 SETPLAYMODE LOOP\n0 SETVOLUME 0.5\n500 SETVOLUME 0.5\n"
                                 "1000 SETVOLUME 3\n1000\nEND\nEND\n"),
                       &movie),
              GG_OK);
    auto* sound = static_cast<GG_Act_Sound*>(movie->getActors()[0]);
    GG_Player* player = nullptr;
    ASSERT_EQ(gui->createPlayer(movie, &player), GG_OK);
    players.push_back(player);
    player->setPlayMode(GG_PLAYMODE_HANG);
    player->play(50);
    EXPECT_FALSE(sound->isStarted());
    player->play(100);  // the window (50, 100) crosses the sound's start
    EXPECT_TRUE(sound->isStarted());
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.5f);
    player->setTime(600);  // stops the actors
    EXPECT_FALSE(sound->isStarted());
    player->play(1);  // 0.505: less than 0.01 away
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.5f);
    player->play(20);  // 0.605
    EXPECT_NEAR(sound->getVolume(), 0.605f, 1e-5);
    player->setTime(1100);
    // A step of 0 still passes the volume on, here the key value 3, but it does not cross the
    // sound's start and so does not start it.
    player->play(0);
    EXPECT_FLOAT_EQ(sound->getVolume(), 1.0f);  // clamped
    EXPECT_FALSE(sound->isStarted());
}

}  // namespace
