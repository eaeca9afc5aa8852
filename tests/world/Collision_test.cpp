// The two shape tests as tables: entries, exits, normals and their tie rules, starts inside, the
// limit, sweeps parallel to faces and nearly vertical sweeps through a cylinder's top.
#include "world/Collision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs tables of sweeps through Collision::IntersectCylinder and Collision::IntersectBox and
// compares the contacts they report. A row gives a start, a delta, a limit and the expected
// outcome; times count multiples of delta, so a point of the sweep is start + delta * t. The first
// two tests hand their results to ExpectContact, while the last reads the optional entry output,
// which can be negative where the contact's own time stops at 0.
struct Expected {
    bool hit;
    float tEnter;
    vec3 normal;
};

struct Case {
    const char* name;
    vec3 start, delta;
    // In the same unit as tEnter, and inclusive: an entry at 4 is a hit with limit 4 and a miss
    // with 3.99.
    float limit;
    Expected expected;
};

// The ASSERT returns from this helper alone, so a wrong hit flag skips the rest of its case and
// the caller's loop goes on with the next row.
void ExpectContact(bool hit, const Contact& contact, const Case& c) {
    ASSERT_EQ(hit, c.expected.hit) << c.name;
    if (!hit) return;
    EXPECT_NEAR(contact.tEnter, c.expected.tEnter, 1e-5f) << c.name;
    EXPECT_NEAR(contact.normal.x, c.expected.normal.x, 1e-5f) << c.name;
    EXPECT_NEAR(contact.normal.y, c.expected.normal.y, 1e-5f) << c.name;
    EXPECT_NEAR(contact.normal.z, c.expected.normal.z, 1e-5f) << c.name;
    // Worked out from the expected time, not the reported one: {0.5, 5, 0} with delta {0.1, -1, 0}
    // and time 3 gives {0.8, 2, 0}, on the top. A start inside has time 0, so its point is the
    // start itself.
    vec3 point = c.start + c.delta * c.expected.tEnter;
    EXPECT_NEAR(contact.point.x, point.x, 1e-5f) << c.name;
    EXPECT_NEAR(contact.point.y, point.y, 1e-5f) << c.name;
    EXPECT_NEAR(contact.point.z, point.z, 1e-5f) << c.name;
}

const vec3 PlusY = YAxis, MinusY = -YAxis, MinusX = -XAxis;
const Expected Miss = {false, 0, {}};

TEST(Collision, CylinderSweeps) {
    const float size[2] = {4.0f, 1.0f};  // y -2..2, radius 1
    // In the tie, x reaches the side at -1 and y the top at 2, both at time 1. The start at x
    // 0.998 leaves through x = 1 after 0.002, too soon to count. On the axis no sideways direction
    // stands out, and the x axis is expected.
    const Case cases[] = {
        {"head-on through the side", {-5, 0, 0}, XAxis, 10, {true, 4, MinusX}},
        {"entry exactly at the limit", {-5, 0, 0}, XAxis, 4, {true, 4, MinusX}},
        {"entry just beyond the limit", {-5, 0, 0}, XAxis, 3.99f, Miss},
        {"passing beside it", {-5, 0, 1.5f}, XAxis, 10, Miss},
        {"passing above it", {-5, 2.5f, 0}, XAxis, 10, Miss},
        {"down onto the top", {0.5f, 5, 0}, {0.1f, -1, 0}, 10, {true, 3, PlusY}},
        {"up into the bottom", {0, -5, 0.5f}, {0.1f, 1, 0}, 10, {true, 3, MinusY}},
        {"a tie of side and top goes to the side", {-2, 3, 0}, {1, -1, 0}, 10, {true, 1, MinusX}},
        {"starting inside, normal where it entered", {0.5f, 0, 0}, XAxis, 10, {true, 0, MinusX}},
        {"leaving before 0.005", {0.998f, 0, 0}, XAxis, 10, Miss},
        // Nearly vertical: the radius holds the start all along, the top and bottom decide.
        {"a fall of 3 onto a top 2.5 below", {0.5f, 4.5f, 0}, MinusY, 3, {true, 2.5f, PlusY}},
        {"a fall of 2 short of a top 2.5 below", {0.5f, 4.5f, 0}, MinusY, 2, Miss},
        {"a rise of 3 into a bottom 2.5 above", {0, -4.5f, 0.5f}, YAxis, 3, {true, 2.5f, MinusY}},
        {"falling beside it", {1.5f, 4.5f, 0}, MinusY, 10, Miss},
        {"falling inside it, pushed out sideways", {0, 0, -0.5f}, MinusY, 10, {true, 0, {0, 0, -1}}},
        {"falling inside it on the axis", {0, 0, 0}, MinusY, 10, {true, 0, XAxis}},
    };
    for (const Case& c : cases) {
        Contact contact;
        bool hit = Collision::IntersectCylinder(contact, {c.start, c.delta, c.limit}, size);
        ExpectContact(hit, contact, c);
    }
}

TEST(Collision, BoxSweeps) {
    const vec3 box[2] = {{-1, -2, -3}, {1, 2, 3}};
    // In both ties the later axis wins: {-2, -3, 0} along {1, 1, 0} reaches x = -1 and y = -2 at
    // time 1, and y gives the normal. A sweep in a face's plane, y = 2, counts as within the box.
    const Case cases[] = {
        {"through the low x face", {-5, 0, 0}, XAxis, 10, {true, 4, MinusX}},
        {"through the high x face", {5, 0, 0}, -XAxis, 10, {true, 4, XAxis}},
        {"down onto the top", {0, 6, 0}, MinusY, 10, {true, 4, PlusY}},
        {"entry exactly at the limit", {-5, 0, 0}, XAxis, 4, {true, 4, MinusX}},
        {"entry just beyond the limit", {-5, 0, 0}, XAxis, 3.99f, Miss},
        {"parallel to the top, above it", {-5, 2.5f, 0}, XAxis, 10, Miss},
        {"parallel to the top, below it", {-5, 1.5f, 0}, XAxis, 10, {true, 4, MinusX}},
        {"parallel along a face's plane", {-5, 2, 0}, XAxis, 10, {true, 4, MinusX}},
        {"a tie of x and y goes to y", {-2, -3, 0}, {1, 1, 0}, 10, {true, 1, MinusY}},
        {"a tie with z goes to z", {-2, 0, -4}, {1, 0, 1}, 10, {true, 1, {0, 0, -1}}},
        {"starting inside", {0, 0, 0}, XAxis, 10, {true, 0, MinusX}},
        {"leaving before 0.005", {0.998f, 0, 0}, XAxis, 10, Miss},
    };
    for (const Case& c : cases) {
        Contact contact;
        bool hit = Collision::IntersectBox(contact, {c.start, c.delta, c.limit}, box);
        ExpectContact(hit, contact, c);
    }
}

TEST(Collision, TheEntryBeforeTheClampTellsHowFarInsideASweepStarted) {
    const float size[2] = {4.0f, 1.0f};
    const vec3 box[2] = {{-1, -2, -3}, {1, 2, 3}};
    struct EntryCase {
        const char* name;
        vec3 start, delta;
        bool box;
        // Negative when the start lies past the surface: from x = -0.5 along +x, the side at -1
        // was crossed at -0.5. Each delta here has length 1, so the value is also a distance.
        float entry;
    };
    const EntryCase cases[] = {
        {"cylinder, ahead", {-5, 0, 0}, XAxis, false, 4},
        {"cylinder, 0.5 inside its side", {-0.5f, 0, 0}, XAxis, false, -0.5f},
        {"cylinder, falling 0.3 inside its top", {0, 1.7f, 0}, MinusY, false, -0.3f},
        {"box, 0.25 inside its low x face", {-0.75f, 0, 0}, XAxis, true, -0.25f},
    };
    for (const EntryCase& c : cases) {
        Contact contact;
        float entry = 0;
        CollisionQuery query = {c.start, c.delta, 10};
        bool hit = c.box ? Collision::IntersectBox(contact, query, box, &entry)
                         : Collision::IntersectCylinder(contact, query, size, &entry);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_NEAR(entry, c.entry, 1e-5f) << c.name;
        // The contact's time is the same entry raised to at least 0: 4 stays 4, -0.3 becomes 0.
        EXPECT_EQ(contact.tEnter, std::max(c.entry, 0.0f)) << c.name;
    }
}

}  // namespace
