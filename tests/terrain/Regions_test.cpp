// The regions: the section's reader and writer with the sections that are refused, the crossing
// rule over segments and edges, the order and count of the calls, the object handed to the
// function, the script limits and warnings, and Clear releasing the functions.
#include "terrain/Regions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/Lua.h"
#include "core/Utility.h"
#include "terrain/LoadProgress.h"

namespace {

using Regions::Outline;

// Counts its calls in the global hits.
const char Counter[] = "return function(object) hits = hits + 1 end";

// Each test starts with a Lua state of its own in which hits is 0 and order is empty. Outlines
// travel the way a real section does: Bytes turns them into the writer's output and LoadBytes
// hands that to the reader. The region scripts run in Lua and answer through globals, which Global
// and GlobalText read back.
class RegionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::Open();
        ASSERT_TRUE(Lua::DoString("hits = 0 order = ''"));
    }
    // The regions hold functions of the open Lua state, so Clear has to release them before
    // Lua::Close. The progress handler is reset too, or one set by a test would still be called by
    // the loads of the next.
    void TearDown() override {
        Regions::Clear();
        LoadProgress::SetHandler(nullptr);
        Lua::Close();
    }

    static std::string Bytes(const std::vector<Outline>& outlines) {
        Utility::FilePtr file(tmpfile());
        EXPECT_TRUE(Regions::Write(file.get(), outlines));
        // The position after the write is taken as the section's size, so Regions::Write must
        // leave the file at its end. The rewind that follows is also what C requires between
        // writing and reading the same stream.
        std::string bytes(static_cast<size_t>(ftell(file.get())), '\0');
        rewind(file.get());
        EXPECT_EQ(fread(&bytes[0], 1, bytes.size(), file.get()), bytes.size());
        return bytes;
    }
    // Loads bytes as the section; the Error's message, empty when none was thrown.
    static std::string LoadBytes(const std::string& bytes) {
        Utility::FilePtr file(tmpfile());
        fwrite(bytes.data(), 1, bytes.size(), file.get());
        rewind(file.get());
        try {
            // Load adds to the regions already there. Tests that want a fresh set call
            // Regions::Clear first.
            Regions::Load(file.get(), "Test.qvt");
        } catch (const Error& error) {
            return error.Message();
        }
        return "";
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    static void Load(const std::vector<Outline>& outlines) { ASSERT_EQ(LoadBytes(Bytes(outlines)), ""); }

    static double Global(const char* name) {
        Lua::StackBlock block;
        Lua::PushGlobal(name);
        return Lua::ToNumber(-1);
    }
    static std::string GlobalText(const char* name) {
        Lua::StackBlock block;
        Lua::PushGlobal(name);
        const char* text = Lua::ToString(-1);
        // Building a std::string from a null pointer is undefined, so a value without text becomes
        // a marker that a comparison will show.
        return text != nullptr ? text : "(none)";
    }
    // The calls one move from a to b makes.
    static int Hits(float ax, float az, float bx, float bz) {
        EXPECT_TRUE(Lua::DoString("hits = 0"));
        // The move falls from height 100 to -3, yet the expected counts follow from x and z alone.
        Regions::CheckCrossing(nullptr, {ax, 100, az}, {bx, -3, bz});
        return static_cast<int>(Global("hits"));
    }
};

TEST_F(RegionsTest, SegmentsCrossTouchOrMissAnEdgeAsTheirSidesSay) {
    // An open path: (0,0) to (4,0), up to (4,10), across to (10,10); its box is 0..10 each way.
    Load({{{{0, 0}, {4, 0}, {4, 10}, {10, 10}}, false, Counter}});
    struct Case {
        const char* name;
        float ax, az, bx, bz;
        int hits;
    };
    // The count is per edge, not per region. From (3,1) to (5,-1) the move passes (4,0), which
    // belongs to the first and the second edge: 2. From (3,8) to (6,12) it meets x = 4 at z = 9.33
    // and z = 10 at x = 4.5, again 2. From (6,-1) to (6,1) it meets z = 0 at x = 6, past the
    // edge's end at 4: 0.
    const Case cases[] = {
        {"crossing the first edge", 2, -1, 2, 1, 1},
        {"ending on it", 2, -1, 2, 0, 1},
        {"starting on it: the move that ended there counted it", 2, 0, 2, -1, 0},
        {"standing on it", 2, 0, 2, 0, 0},
        {"touching its end", 0, -1, 0, 1, 1},
        {"through the corner of two edges", 3, 1, 5, -1, 2},
        {"beside its end", 6, -1, 6, 1, 0},
        {"collinear, overlapping", 1, 0, 3, 0, 1},
        {"collinear, beside the edge: both products are 0", 6, 0, 9, 0, 1},
        {"parallel, off the line", 1, 1, 3, 1, 0},
        {"crossing the second edge", 3, 5, 5, 5, 1},
        {"crossing the second and third", 3, 8, 6, 12, 2},
        {"collinear beyond the box, which skips it", 12, 0, 20, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Hits(c.ax, c.az, c.bx, c.bz), c.hits) << c.name;
}

// An edge counts a move that ends on it and not one that starts on it. A path split exactly at the
// edge therefore neither loses the crossing nor counts it twice.
TEST_F(RegionsTest, APathPointOnAnEdgeCountsForTheMoveThatEndsThereOnly) {
    // A straight gate and a slanted one, each with a point exactly on it.
    struct Gate {
        const char* name;
        Outline::Point q, p, on;
    };
    // The points must lie on the edges without rounding. The slanted gate runs by (6, 12) and its
    // point is (4, 8) from the start: 6 * 8 - 12 * 4 = 0, all exact in float.
    const Gate gates[] = {{"straight", {0, -10}, {0, 10}, {0, 3.5f}}, {"slanted", {-3, -6}, {3, 6}, {1, 2}}};
    for (const Gate& gate : gates) {
        Regions::Clear();
        Load({{{gate.q, gate.p}, false, Counter}});
        const float x = gate.on.x, z = gate.on.z;
        struct Path {
            const char* name;
            std::vector<Outline::Point> points;
            int hits;
        };
        // The expected number is how often a path arrives on the edge. In the last one the first
        // and third moves end there, giving 2; moves that leave it or stand still add nothing.
        const Path paths[] = {
            {"onto the edge, then on", {{x - 2, z}, {x, z}, {x + 2, z}}, 1},
            {"onto it, then back: a touch", {{x - 2, z}, {x, z}, {x - 2, z + 1}}, 1},
            {"onto it, standing there, then on", {{x + 2, z}, {x, z}, {x, z}, {x, z}, {x - 2, z}}, 1},
            {"onto it and off it twice", {{x - 2, z}, {x, z}, {x + 2, z}, {x, z}, {x - 2, z}}, 2},
        };
        for (const Path& path : paths) {
            ASSERT_TRUE(Lua::DoString("hits = 0"));
            for (size_t i = 1; i < path.points.size(); ++i) {
                const Outline::Point& a = path.points[i - 1];
                const Outline::Point& b = path.points[i];
                // Hits would zero the counter before each move. Here the sum over the whole path
                // is wanted, so the crossing is checked directly.
                Regions::CheckCrossing(nullptr, {a.x, 0, a.z}, {b.x, 0, b.z});
            }
            EXPECT_EQ(Global("hits"), path.hits) << gate.name << ": " << path.name;
        }
    }
}

TEST_F(RegionsTest, ClosingAPolygonAddsTheEdgeBackToItsFirstPoint) {
    const std::vector<Outline::Point> triangle = {{0, 0}, {10, 0}, {0, 10}};
    Load({{triangle, false, Counter}});
    EXPECT_EQ(Hits(-1, 5, 1, 5), 0) << "an open triangle has two edges";
    // The second edge is the line x + z = 10; the move goes from a sum of 12 to one of 6 and
    // crosses at (5,5).
    EXPECT_EQ(Hits(6, 6, 3, 3), 1) << "its second edge";
    Regions::Clear();
    Load({{triangle, true, Counter}});
    EXPECT_EQ(Hits(-1, 5, 1, 5), 1) << "closed: the edge from the third point to the first";

    Regions::Clear();
    Load({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, Counter}});
    EXPECT_EQ(Hits(5, -5, 5, 15), 2) << "straight through a square: once per edge crossed";
    EXPECT_EQ(Hits(5, 5, 6, 6), 0) << "inside it";
}

TEST_F(RegionsTest, RegionsAreCheckedNewestFirstAndGetTheMovingObject) {
    // All three regions share one edge, so a single move calls every function and order records
    // the sequence. Two loads show that newest first holds within a section as well as between
    // sections.
    Load({{{{-5, 0}, {5, 0}}, false, "return function(o) order = order .. 'A' end"},
          {{{-5, 0}, {5, 0}}, false, "return function(o) order = order .. 'B' where = tostring(o) end"}});
    Load({{{{-5, 0}, {5, 0}}, false, "return function(o) order = order .. 'C' end"}});
    EXPECT_EQ(Regions::GetCount(), 3);
    int object = 0;
    Regions::CheckCrossing(&object, {0, 0, -1}, {0, 0, 1});
    EXPECT_EQ(GlobalText("order"), "CBA");
    char expected[64];
    // Lua's tostring prints a userdata as its type name and address, and for a light userdata that
    // address is the pointer itself.
    snprintf(expected, sizeof expected, "userdata: %p", static_cast<void*>(&object));
    EXPECT_EQ(GlobalText("where"), expected) << "the object as a light userdata";
}

TEST_F(RegionsTest, PointsAreReadInTheFileFrameAndAnEmptyRegionEndsAtItsCount) {
    const std::string bytes = Bytes({{{}, true, Counter}, {{{100.5f, -2000}}, false, ""}});
    // After the 4-byte count the empty region takes bytes 4 to 11 and the second region's header
    // 12 to 19. Its point follows with x at 20 and z at 24, then the closed byte at 28 and the
    // script length at 29, which makes 31. The first outline's script is dropped, having no points
    // before it.
    ASSERT_EQ(bytes.size(), 4u + 8 + 8 + 8 + 1 + 2) << "no closed byte nor script after 0 points, no script text for L = 0";
    float x, z;
    Utility::GetFloatLE(&x, reinterpret_cast<const uint8_t*>(bytes.data()), 20);
    Utility::GetFloatLE(&z, reinterpret_cast<const uint8_t*>(bytes.data()), 24);
    // The file frame is shifted by 32768: 100.5 becomes 32868.5 and -2000 becomes 30768.
    EXPECT_EQ(x, 32868.5f);
    EXPECT_EQ(z, 30768.0f);
    ASSERT_EQ(LoadBytes(bytes), "");
    EXPECT_EQ(Regions::GetCount(), 2);
    EXPECT_EQ(Hits(-1e5f, -1e5f, 1e5f, 1e5f), 0) << "neither has a function";

    Regions::Clear();
    std::string countOnly;
    countOnly.resize(4);
    Utility::PutU32LE(reinterpret_cast<uint8_t*>(&countOnly[0]), 0, 3);
    EXPECT_EQ(LoadBytes(countOnly), "") << "a count followed by the file's end";
    EXPECT_EQ(LoadBytes(""), "") << "no section at all";
    EXPECT_EQ(Regions::GetCount(), 0);
}

TEST_F(RegionsTest, ASectionCutShortOrCountingMoreThanItHoldsIsRefused) {
    const std::string bytes = Bytes({{{{1, 2}, {3, 4}}, true, Counter}, {{{5, 6}}, false, Counter}});
    // Lengths start at 5 because the bare 4-byte count is accepted as a section without regions.
    for (size_t length = 5; length < bytes.size(); ++length) {
        Regions::Clear();
        EXPECT_EQ(LoadBytes(bytes.substr(0, length)), "The regions of 'Test.qvt' end early.") << length;
    }
    std::string huge = bytes;
    // Offset 8 is the first region's point count. One above the maximum is refused by its own
    // message, before the file's size matters; a million points is within the maximum but would
    // need 8,000,000 bytes.
    Utility::PutU32LE(reinterpret_cast<uint8_t*>(&huge[0]), 8, Regions::MaxPoints + 1);
    EXPECT_EQ(LoadBytes(huge), "The regions of 'Test.qvt' have a region of 268435456 points.");
    Utility::PutU32LE(reinterpret_cast<uint8_t*>(&huge[0]), 8, 1000000);
    EXPECT_EQ(LoadBytes(huge), "The regions of 'Test.qvt' end early.") << "more points than the file holds";
    Utility::PutU32LE(reinterpret_cast<uint8_t*>(&huge[0]), 0, 1000000);
    EXPECT_EQ(LoadBytes(huge), "The regions of 'Test.qvt' end early.") << "more regions than the file holds";
    Regions::Clear();
    EXPECT_EQ(LoadBytes(bytes), "");
    EXPECT_EQ(Regions::GetCount(), 2);
}

TEST_F(RegionsTest, ScriptsOf4999CharactersLoadAnd5000FailTheLoad) {
    std::string script = Counter;
    // Trailing spaces mean nothing to Lua, so the padded script still returns the counting
    // function.
    script.resize(Regions::MaxScriptLength, ' ');
    Load({{{{0, -1}, {0, 1}}, false, script}});
    EXPECT_EQ(Hits(-1, 0, 1, 0), 1);

    Outline longer{{{0, -1}, {0, 1}}, false, script + " "};
    Utility::FilePtr file(tmpfile());
    EXPECT_FALSE(Regions::Write(file.get(), {longer})) << "the writer refuses what the reader would";
    // The writer will not produce this section, so a valid one is patched. The length field sits
    // at 4 + 8 + 16 + 1 = 29, after the count, header, two points and closed byte. The added space
    // supplies the 5000th character; without it the section would also be too short.
    std::string bytes = Bytes({{{{0, -1}, {0, 1}}, false, script}}) + " ";
    Utility::PutU16LE(reinterpret_cast<uint8_t*>(&bytes[0]), 4 + 8 + 16 + 1, 5000);
    EXPECT_EQ(LoadBytes(bytes), "Trigger script exceeds 5000-char limit.");
}

TEST_F(RegionsTest, AScriptReturningNoFunctionOnlyWarns) {
    Console::ClearOutput();
    Load({{{{0, -1}, {0, 1}}, false, "return 42"}, {{{0, -1}, {0, 1}}, false, Counter}});
    EXPECT_EQ(std::string(Console::GetLine(1)), "Warning: while loading polygon, lua script did not return a function");
    EXPECT_EQ(Regions::GetCount(), 2) << "the region stays";
    EXPECT_EQ(Hits(-1, 0, 1, 0), 1) << "only the other one fires";
}

TEST_F(RegionsTest, LoadingKeepsTheLoadingScreenMovingAndClearReleasesTheFunctions) {
    // Static, so that the lambda can reach it without a capture. The assignment below is needed
    // when the test is repeated in one process, as the initializer runs once.
    static int updates = 0;
    updates = 0;
    LoadProgress::SetHandler([] { ++updates; });
    // Weak keys do not keep the functions alive. After a full collection the entries left in kept
    // are those that something else still holds.
    ASSERT_TRUE(Lua::DoString("kept = setmetatable({}, {__mode = 'k'})"));
    const char* script = "local f = function() end kept[f] = true return f";
    // The third region has neither points nor script, yet it counts for the progress: 3 updates,
    // but 2 functions.
    Load({{{{0, 0}, {1, 1}}, false, script}, {{{0, 0}, {1, 1}}, false, script}, {{}, false, ""}});
    EXPECT_EQ(updates, 3) << "once per region";
    const char* count = "n = 0 collectgarbage() for _ in pairs(kept) do n = n + 1 end";
    ASSERT_TRUE(Lua::DoString(count));
    EXPECT_EQ(Global("n"), 2) << "the regions hold their functions";
    Regions::Clear();
    ASSERT_TRUE(Lua::DoString(count));
    EXPECT_EQ(Global("n"), 0) << "released";
    EXPECT_EQ(Regions::GetCount(), 0);
}

TEST_F(RegionsTest, AFunctionThatClearsTheRegionsEndsTheCheck) {
    // The 0 is the number of results handed back to Lua.
    Lua::Register("clear_regions", [] {
        Regions::Clear();
        return 0;
    });
    // The same move over the same square makes 2 calls when the regions stay. Here the first call
    // frees the region whose edges are being walked, so the check must not touch it once the
    // function returns.
    Load({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, "return function() hits = hits + 1 clear_regions() end"}});
    EXPECT_EQ(Hits(5, -5, 5, 15), 1) << "the second edge's call is not made on a freed region";
}

}  // namespace
