// Scripts: keyframe interpolation and easing, child timing and IDs, the evaluation windows
// with the parent's state, and hit tests and picks through the script tree.
#include "MovieFixture.h"

namespace {

// Builds movies from script text and checks them at two levels. FirstChild and At look at a single
// script node's tracks without drawing, while other tests run, stop or hit-test the whole movie
// and compare what the recording actors saw or which ID came back. Movies stay referenced by the
// fixture until the test ends, so references to their scripts and pointers to their actors remain
// usable throughout a test.
class ScriptTest : public MovieFixture {
protected:
    // The first child of the master script of a movie made of actors and a script body.
    const GG_Script& FirstChild(const std::vector<GG_Actor*>& actors, const std::string& body) {
        GG_Movie_impl* movie = Build(actors, MovieText(body));
        const GG_Script* script = movie->getScript();
        EXPECT_NE(script, nullptr);
        EXPECT_FALSE(script->getChildren().empty());
        return *script->getChildren()[0];
    }
    // Starts from a default state, so a field that no track sets shows its neutral value.
    GG_ActorState At(const GG_Script& script, int time) {
        GG_ActorState state;
        script.evalTracks(time, &state);
        return state;
    }
};

// The table is indexed by event kind and holds value sizes in bytes, so its order must follow the
// kind constants. Names must survive the trip to text and back, and the lookup is case-sensitive:
// "setpos" is unknown. Kinds just outside the range, -1 and GG_EV_COUNT, create no event.
TEST(EventKinds, NamesClassesAndSizes) {
    const int sizes[GG_EV_COUNT] = {4, 8, 4, 4, 4, 4, 4, 8, 4, 8, 16, 4};
    for (int kind = 0; kind < GG_EV_COUNT; ++kind) {
        EXPECT_EQ(GG_EventKindFromName(GG_EventKindName(kind)), kind);
        std::unique_ptr<GG_Event> event(GG_EventCreate(kind));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->getKind(), kind);
        EXPECT_EQ(event->valueSize(), sizes[kind]);
        EXPECT_EQ(GG_EventValueSize(kind), sizes[kind]);
        EXPECT_FALSE(event->eased);
    }
    EXPECT_EQ(GG_EventKindFromName("setpos"), -1);
    EXPECT_EQ(GG_EventCreate(-1), nullptr);
    EXPECT_EQ(GG_EventCreate(GG_EV_COUNT), nullptr);
    EXPECT_EQ(GG_EventValueSize(GG_EV_COUNT), 0);
}

// With f the fraction of the way to the next key, ^n gives f^n and ^-n gives 1 - (1 - f)^n: at 250
// ms, ^-2 yields 1 - 0.75^2 = 0.4375. Powers of 0.5 and -0.5 and a bare ^ stay linear; a real
// square root would give about 0.707 at the middle. Past the last key its value holds.
TEST_F(ScriptTest, EasedPositions) {
    const struct {
        const char* ease;
        int time;
        float x;
    } cases[] = {
        {"", 500, 0.5f},       {" ^2", 500, 0.25f},   {" ^-2", 500, 0.75f},  {" ^3", 500, 0.125f},
        {" ^0.5", 500, 0.5f},  {" ^-0.5", 500, 0.5f}, {" ^2", 0, 0.0f},      {" ^2", 1000, 1.0f},
        {" ^-2", 250, 0.4375f}, {"", 1500, 1.0f},     {" ^", 500, 0.5f},
    };
    for (const auto& c : cases) {
        // The easing is written on the first key, since a key's easing shapes the stretch that
        // begins at it.
        const GG_Script& child = FirstChild({new RecordingActor("A")},
                                            std::string("SCRIPT\n0 A\n0 SETPOS 0 0") + c.ease +
                                                "\n1000 SETPOS 1 0\nEND\nEND\n");
        EXPECT_NEAR(At(child, c.time).pos[0], c.x, 1e-6) << c.ease << " at " << c.time;
    }
}

TEST_F(ScriptTest, TracksBeforeTheirFirstKeyKeepTheNeutralValue) {
    const GG_Script& child = FirstChild({new RecordingActor("A")},
                                        "SCRIPT\n0 A\n500 SETCOLOR 0.5 0.25 0 1\n600 SETSCALE 2 3\nEND\nEND\n");
    GG_ActorState early = At(child, 200);
    GG_ActorState neutral;
    // Compares the whole state at once, so a change to any field before the first key would show,
    // not just one to colour or scale.
    EXPECT_EQ(memcmp(&early, &neutral, sizeof early), 0);
    GG_ActorState late = At(child, 700);
    EXPECT_FLOAT_EQ(late.color[0], 0.5f);
    EXPECT_FLOAT_EQ(late.color[1], 0.25f);
    EXPECT_FLOAT_EQ(late.scale[1], 3.0f);
}

// PLAY keeps its key's value until the next key, so it is still 1 at 999. SETPLAYMODE is
// interpolated like a number and then cut to an integer, while rotation stays fractional.
TEST_F(ScriptTest, FlagsHoldAndIntegersTruncate) {
    const GG_Script& child = FirstChild({new RecordingActor("A")},
                                        "SCRIPT\n0 A\n0 PLAY 1\n1000 PLAY 0\n0 SETPLAYMODE TOEND\n"
                                        "1000 SETPLAYMODE LOOP\n0 SETROT 0\n1000 SETROT 90\nEND\nEND\n");
    EXPECT_EQ(At(child, 999).play, 1);
    EXPECT_EQ(At(child, 1000).play, 0);
    EXPECT_EQ(At(child, 999).playMode, 1);  // 1.998 toward zero
    EXPECT_EQ(At(child, 1000).playMode, 2);
    EXPECT_FLOAT_EQ(At(child, 500).rot, 45.0f);
}

TEST_F(ScriptTest, IntegerValuesStayInTheRangeOfAnInt) {
    // Each number lies outside the range of a 32-bit int, two of them by exactly one, and must
    // make the whole load fail instead of being cut to fit.
    for (const char* value : {"PLAY 99999999999", "SETPLAYMODE -2147483649", "HIDE 2147483648"}) {
        EXPECT_EQ(LoadText(MovieText(std::string("POLYGON A\nEND\nSCRIPT\n0 A\n0 ") + value + "\nEND\nEND\n")),
                  GG_ERR_FORMAT)
            << value;
    }
    const GG_Script& child = FirstChild({new RecordingActor("A")},
                                        "SCRIPT\n0 A\n0 SETPLAYMODE 2147483647\n1000 SETPLAYMODE 2147483647\n"
                                        "2000 SETPLAYMODE -2147483648\n3000 SETPLAYMODE -2147483648\nEND\nEND\n");
    // Interpolation works in floats, where 2147483647 becomes 2147483648, one more than an int can
    // hold. The result has to be limited before it is converted back.
    EXPECT_EQ(At(child, 500).playMode, 2147483647);  // the ends round to 2^31 as floats
    // Written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(At(child, 2500).playMode, -2147483647 - 1);
}

// Keys are ordered by time, and equal times keep the order of the file: the track reads 0, 5, 9
// although the key at 0 was written second.
TEST_F(ScriptTest, EventsOfEqualTimeKeepTheirFileOrder) {
    const GG_Script& child = FirstChild({new RecordingActor("A")},
                                        "SCRIPT\n0 A\n500 SETPOS 5 0\n0 SETPOS 0 0\n500 SETPOS 9 0\nEND\nEND\n");
    const auto& track = child.getTrack(GG_EV_SETPOS);
    ASSERT_EQ(track.size(), 3u);
    float value[2];
    track[1]->getValue(value);
    EXPECT_FLOAT_EQ(value[0], 5.0f);
    EXPECT_FLOAT_EQ(At(child, 500).pos[0], 9.0f);  // the last event at or before the time
}

// A child without a start time begins where the previous one ends, the first at 0. Its length is
// the bare number in its body, else its actor's own duration: LONG from 100 with 700 ends at 800,
// but an explicit 1000 overrides the 700. The master lasts to its latest child end, own event or
// bare number, such as 900 from a SETPOS key.
TEST_F(ScriptTest, ChildStartTimesAndDurations) {
    const struct {
        const char* body;
        std::vector<int> starts;
        std::vector<int> durations;
        int master;
    } cases[] = {
        {"500 A\n1000\nEND\nB\nEND\n", {500, 1500}, {1000, 0}, 1500},
        {"A\n300\nEND\nB\n200\nEND\nA\nEND\n", {0, 300, 500}, {300, 200, 0}, 500},
        {"A\nEND\n200 B\nEND\n2000\n", {0, 200}, {0, 0}, 2000},
        {"100 LONG\nEND\nA\nEND\n", {100, 800}, {700, 0}, 800},
        {"LONG\n  1000\n  50 A\n  100\n  END\nEND\n", {0}, {1000}, 1000},
        {"0 SETPOS 0 0\n900 SETPOS 1 1\n100 A\nEND\n", {100}, {0}, 900},
    };
    for (const auto& c : cases) {
        auto* longActor = new RecordingActor("LONG");
        char line[] = "DURATION 700";
        // Gives LONG a duration of its own, as a movie file would, before any script refers to it.
        longActor->parseLine(line, nullptr);
        GG_Movie_impl* movie =
            Build({new RecordingActor("A"), new RecordingActor("B"), longActor}, MovieText(std::string("SCRIPT\n") + c.body + "END\n"));
        const auto& children = movie->getScript()->getChildren();
        ASSERT_EQ(children.size(), c.starts.size()) << c.body;
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(children[i]->getStart(), c.starts[i]) << c.body << " child " << i;
            EXPECT_EQ(children[i]->getDuration(), c.durations[i]) << c.body << " child " << i;
        }
        EXPECT_EQ(movie->getDuration(), c.master) << c.body;
    }
}

// An ID may be a number or a name defined by an included header, and the name matches without
// regard to case: menu_title finds MENU_TITLE and yields 600. Other words after the actor name are
// ignored and leave the ID at 0.
TEST_F(ScriptTest, ChildIds) {
    Write("ids.h", "#define MENU_TITLE 600\n");
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText("#include \"ids.h\"\nPOLYGON A\nEND\nSCRIPT\n"
                                 "0 A id= 5\nEND\n0 A ID= menu_title\nEND\n0 A Id= 5\nEND\n0 A extra words\nEND\nEND\n"),
                       &movie),
              GG_OK);
    const auto& children = movie->getScript()->getChildren();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0]->getAppId(), 5);
    EXPECT_EQ(children[1]->getAppId(), 600);
    EXPECT_EQ(children[2]->getAppId(), 0);
    EXPECT_EQ(children[3]->getAppId(), 0);
}

// The child covers 500 to 1500 of the master's time and sees windows in its own time: 400 + 200
// reaches 600, so it gets (0, 100) and the part before its start is cut off.
TEST_F(ScriptTest, ChildWindowsFollowTheirStart) {
    auto* actor = new RecordingActor("A");
    GG_Movie_impl* movie = Build({actor}, MovieText("SCRIPT\n500 A\n1000\nEND\n2000\nEND\n"));
    GG_ActorState root;
    const struct {
        int t, dt;
        bool drawn;
        std::pair<int, int> window;
        int stops;
    } cases[] = {
        {300, 100, false, {0, 0}, 0},      // before the start
        {400, 200, true, {0, 100}, 0},     // starts inside the window
        {600, 16, true, {100, 16}, 0},
        {1499, 1, true, {999, 1}, 1},     // reaches the child's end: drawn, and stopped
        {1499, 2, false, {0, 0}, 1},      // ends at 1001: not drawn, and stopped
        {1500, 1, false, {0, 0}, 0},      // starts at the end: no stop
    };
    for (const auto& c : cases) {
        // The cases share one movie and one actor, so both records are emptied before each run;
        // the time itself is passed in and needs no reset.
        actor->windows.clear();
        actor->stops = 0;
        EXPECT_EQ(movie->runScript(root, c.t, c.dt), GG_OK);
        if (c.drawn) {
            ASSERT_EQ(actor->windows.size(), 1u) << c.t << "+" << c.dt;
            EXPECT_EQ(actor->windows[0], c.window) << c.t << "+" << c.dt;
        } else {
            EXPECT_TRUE(actor->windows.empty()) << c.t << "+" << c.dt;
        }
        EXPECT_EQ(actor->stops, c.stops) << c.t << "+" << c.dt;
    }
}

// The actor lasts 300 ms inside a child of 1000. HANG cuts 290 + 16 to the 10 ms left. LOOP takes
// times modulo 300, so 650 becomes 50, and 590 + 16 = 606 ends at 6 after the wrap, leaving (0,
// 6). TOEND passes the window on unchanged, even past the actor's end.
TEST_F(ScriptTest, ActorWindowsByPlayModeState) {
    const struct {
        const char* mode;
        int t, dt;
        std::pair<int, int> window;
    } cases[] = {
        {"TOEND", 400, 16, {400, 16}},
        {"HANG", 200, 16, {200, 16}},  // inside the actor's duration
        {"HANG", 290, 16, {290, 10}},
        {"HANG", 400, 16, {300, 0}},   // past it: held at its end
        {"LOOP", 650, 16, {50, 16}},
        {"LOOP", 590, 16, {0, 6}},     // the part before the wrap is not drawn
        {"LOOP", 605, 16, {5, 16}},
    };
    for (const auto& c : cases) {
        auto* actor = new RecordingActor("A");
        char line[] = "DURATION 300";
        actor->parseLine(line, nullptr);
        GG_Movie_impl* movie = Build({actor}, MovieText(std::string("SCRIPT\n0 A\n0 SETPLAYMODE ") + c.mode +
                                                        "\n1000\nEND\nEND\n"));
        GG_ActorState root;
        movie->runScript(root, c.t, c.dt);
        ASSERT_EQ(actor->windows.size(), 1u) << c.mode << " " << c.t;
        EXPECT_EQ(actor->windows[0], c.window) << c.mode << " " << c.t;
    }
}

TEST_F(ScriptTest, StateCombinesWithTheParent) {
    auto* outer = new RecordingActor("OUTER");
    auto* inner = new RecordingActor("INNER");
    GG_Movie_impl* movie = Build({outer, inner}, MovieText("SCRIPT\n0 OUTER\n"
                                                           "0 SETCOLOR 0.5 1 0.5 1\n0 PLAY 0\n0 HIDE 1\n"
                                                           "0 SETTIMESCALE 2\n0 SETPOS 3 3\n0 SETVOLUME 0.1\n"
                                                           "0 INNER\n0 SETCOLOR 0.5 0.5 1 1\n0 SETTIMESCALE 3\n"
                                                           "1000\nEND\nEND\nEND\n"));
    GG_ActorState root;
    root.color[3] = 0.5f;
    ASSERT_EQ(movie->runScript(root, 0, 100), GG_OK);
    const GG_ActorState& s = inner->state;
    EXPECT_FLOAT_EQ(s.color[0], 0.25f);
    EXPECT_FLOAT_EQ(s.color[1], 0.5f);
    EXPECT_FLOAT_EQ(s.color[2], 0.5f);
    EXPECT_FLOAT_EQ(s.color[3], 0.5f);
    EXPECT_EQ(s.play, 0);
    EXPECT_EQ(s.hide, 1);
    EXPECT_EQ(s.pause, 0);
    EXPECT_FLOAT_EQ(s.timeScale, 6.0f);
    EXPECT_FLOAT_EQ(s.pos[0], 0.0f);  // placement goes through the GL matrix, not the state
    EXPECT_FLOAT_EQ(s.volume, 1.0f);
}

TEST_F(ScriptTest, StopReachesEveryActorDepthFirst) {
    auto* a = new RecordingActor("A");
    auto* b = new RecordingActor("B");
    GG_Movie_impl* movie = Build({a, b}, MovieText("SCRIPT\n0 A\n0 B\nEND\nEND\n0 B\nEND\nEND\n"));
    movie->stop();
    EXPECT_EQ(a->stops, 1);
    // B stands in the script twice, once inside A and once beside it, and is stopped for each
    // place.
    EXPECT_EQ(b->stops, 2);
}

// --- Hit tests and picks -------------------------------------------------------

// A square of side 2 about the origin with a square hole of side 1, joined by a seam.
const char* const HolePolygon =
    "POLYGON HOLE\n"
    "V -1 -1\nV 1 -1\nV 1 1\nV -1 1\nV -1 -1\n"
    "V -0.5 -0.5\nV -0.5 0.5\nV 0.5 0.5\nV 0.5 -0.5\nV -0.5 -0.5\n"
    "END\n";

// A point is inside when a ray from it crosses the outline an odd number of times: going right,
// (0.75, 0) crosses once and (0, 0) twice, so the hole is outside. The last two points lie close
// to either side of the seam, which the outline runs along twice, so its crossings cancel.
TEST_F(ScriptTest, PolygonWithAHoleByTheEvenOddRule) {
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText(std::string(HolePolygon) + "SCRIPT\n0 HOLE ID= 5\n1000\nEND\nEND\n"), &movie),
              GG_OK);
    const struct {
        float x, y;
        int hit;
    } points[] = {
        {0.75f, 0.0f, 1}, {-0.9f, 0.9f, 1}, {0.0f, -0.75f, 1}, {0.0f, 0.0f, 0},  {0.4f, -0.4f, 0},
        {1.5f, 0.0f, 0},  {0.0f, 1.01f, 0}, {-0.69f, -0.7f, 1}, {-0.7f, -0.69f, 1},
    };
    GG_Transform2D identity;
    for (const auto& p : points) {
        EXPECT_EQ(movie->hitTest(identity, 500, 5, p.x, p.y), p.hit) << p.x << ", " << p.y;
        EXPECT_EQ(movie->hitTest(identity, 500, 6, p.x, p.y), 0) << "another ID";
        int id = 0;
        EXPECT_EQ(movie->pick(identity, 500, &id, p.x, p.y), p.hit);
        EXPECT_EQ(id, p.hit ? 5 : 0);
    }
    EXPECT_EQ(movie->hitTest(identity, 1001, 5, 0.75f, 0.0f), 0);  // after the script
}

TEST_F(ScriptTest, HitTestsFollowTheScriptTransform) {
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText("POLYGON UNIT\nV 0 0\nV 1 0\nV 1 1\nV 0 1\nEND\n"
                                 "SCRIPT\n0 SETPOS 1 0\n"
                                 "0 UNIT ID= 3\n0 SETROT 90\n0 SETSCALE 2 1\n1000\nEND\nEND\n"),
                       &movie),
              GG_OK);
    // Scaled to 2 x 1, turned a quarter counter-clockwise, then moved right by 1: x 0..1, y 0..2.
    GG_Transform2D identity;
    // Traced backwards: moving left by 1 gives (-0.5, 1.5), turning back gives (1.5, 0.5) and
    // halving x gives (0.75, 0.5), inside the unit square. Scaling after the turn would give
    // another shape.
    EXPECT_EQ(movie->hitTest(identity, 0, 3, 0.5f, 1.5f), 1);
    EXPECT_EQ(movie->hitTest(identity, 0, 3, 1.5f, 0.5f), 0);
    EXPECT_EQ(movie->hitTest(identity, 0, 3, 0.5f, -0.5f), 0);
}

// INNER is moved right by 2, so the inner movie is asked about x - 2: 2.75 becomes 0.75 on the
// ring, 2.0 falls into the hole and 1.25 becomes -0.75, on the ring again. The ID reported is the
// one from the inner script, as INNER has none.
TEST_F(ScriptTest, NestedMoviesAnswerThroughTheirActor) {
    Write("inner.ggm", MovieText(std::string(HolePolygon) + "SCRIPT\n0 HOLE ID= 7\n1000\nEND\nEND\n"));
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText("MOVIE INNER\nFILENAME \"inner.ggm\"\nEND\n"
                                 "SCRIPT\n0 INNER\n0 SETPOS 2 0\n1000\nEND\nEND\n"),
                       &movie),
              GG_OK);
    GG_Transform2D identity;
    EXPECT_EQ(movie->hitTest(identity, 100, 7, 2.75f, 0.0f), 1);
    EXPECT_EQ(movie->hitTest(identity, 100, 7, 2.0f, 0.0f), 0);
    int id = 0;
    EXPECT_EQ(movie->pick(identity, 100, &id, 1.25f, 0.0f), 1);
    EXPECT_EQ(id, 7);
}

// SMALL is nested in BIG, and BIG in NOID. The point (0.5, 0.5) lies in all three polygons and the
// innermost one with an ID wins; (-1, -1) is outside SMALL, so the search falls back to BIG.
TEST_F(ScriptTest, PickFindsChildrenBeforeTheirParent) {
    GG_Movie_impl* movie = nullptr;
    ASSERT_EQ(LoadText(MovieText("POLYGON BIG\nV -2 -2\nV 2 -2\nV 2 2\nV -2 2\nEND\n"
                                 "POLYGON SMALL\nV 0 0\nV 1 0\nV 1 1\nV 0 1\nEND\n"
                                 "POLYGON NOID\nV -2 -2\nV 2 -2\nV 2 2\nV -2 2\nEND\n"
                                 "SCRIPT\n0 NOID\n0 BIG ID= 1\n0 SMALL ID= 2\n1000\nEND\nEND\nEND\nEND\n"),
                       &movie),
              GG_OK);
    GG_Transform2D identity;
    int id = 0;
    EXPECT_EQ(movie->pick(identity, 0, &id, 0.5f, 0.5f), 1);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(movie->pick(identity, 0, &id, -1.0f, -1.0f), 1);
    EXPECT_EQ(id, 1);
    // Cleared because the previous pick left 1 here; a miss must leave the caller's value alone.
    id = 0;
    EXPECT_EQ(movie->pick(identity, 0, &id, 3.0f, 0.0f), 0);  // NOID has no ID and is never picked
    EXPECT_EQ(id, 0);
}

}  // namespace
