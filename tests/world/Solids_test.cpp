// The solids: their spans and bounding radii as loaded, sweeps that start on or inside them, the
// fall onto a cylinder's top and the box's edge tie.
#include "world/Solids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "world/Dynamic.h"
#include "world/WorldTestSupport.h"

namespace {

using WorldTest::ScratchFile;

const float Point[2] = {0.0f, 0.0f};  // a query of no size: the solid's own shape

// A solid written as a table entry and read back through its loader.
template <class Solid, class... Sizes>
std::unique_ptr<SModel> ReadBack(Sizes... sizes) {
    ScratchFile scratch;
    EXPECT_TRUE(Solid::Write(scratch.get(), sizes...));
    FILE* file = scratch.Rewound();
    char line[8];
    Utility::ReadTextLine(file, line, sizeof line);
    Utility::ReadTextLine(file, line, sizeof line);
    EXPECT_EQ(fgetc(file), Solid::TypeByte);
    std::unique_ptr<SModel> solid(Solid::Load(file));
    EXPECT_FALSE(Utility::ReadPastEnd(file));
    EXPECT_EQ(fgetc(file), EOF) << "the loader reads its payload whole";
    return solid;
}

bool Sweep(const SModel& solid, const vec3& start, const vec3& delta, float limit, const float size[2],
           Contact* contact) {
    return solid.CheckCollision(*contact, {start, delta, limit}, size);
}

TEST(Solids, LoadedSolidsSpanTheirSizesAboutTheOriginWithARadiusThatCoversThem) {
    std::unique_ptr<SModel> cylinder = ReadBack<SCylinder>(0.5f, 4.0f);
    std::unique_ptr<SModel> box = ReadBack<SBox>(vec3{2, 4, 6});
    EXPECT_FLOAT_EQ(cylinder->radius, sqrtf(0.25f + 4.0f));
    EXPECT_FLOAT_EQ(box->radius, sqrtf(1.0f + 4.0f + 9.0f));

    struct Span {
        const SModel* solid;
        vec3 direction;
        float extent;  // from the origin along the direction
    };
    const Span spans[] = {
        {cylinder.get(), YAxis, 2}, {cylinder.get(), XAxis, 0.5f}, {box.get(), XAxis, 1},
        {box.get(), YAxis, 2},      {box.get(), ZAxis, 3},
    };
    for (const Span& span : spans) {
        for (float sign : {1.0f, -1.0f}) {
            vec3 direction = span.direction * sign;
            Contact contact;
            ASSERT_TRUE(Sweep(*span.solid, direction * 10.0f, -direction, 20, Point, &contact));
            EXPECT_NEAR(contact.tEnter, 10.0f - span.extent, 1e-5f);
            EXPECT_NEAR(vec3::Dot(contact.normal, direction), 1.0f, 1e-5f);
        }
    }
}

TEST(Solids, AFallOfThreeUnitsMeetsACylinderTopTwoAndAHalfBelow) {
    // The moving objects' unit-delta sweep: a limit of 3 along straight down.
    SCylinder cylinder(0.5f, 4.0f);  // grown by the query: top at 2 + 1, radius 1.5
    Contact contact;
    ASSERT_TRUE(Sweep(cylinder, {1.0f, 5.5f, 0.0f}, -YAxis, 3, MDynamic::CollisionSize, &contact));
    EXPECT_FLOAT_EQ(contact.tEnter, 2.5f);
    EXPECT_EQ(contact.normal.y, 1.0f);
}

TEST(Solids, ASweepOnTheSurfaceOrJustInsideStopsOneDeeperInsideGoesOn) {
    SCylinder cylinder(1.0f, 4.0f);  // grown by {2, 1}: radius 2, y -3..3
    SBox box({2.0f, 4.0f, 2.0f});    // grown: x -2..2 at z 0
    const float t = Solids::StartInsideTolerance;
    struct Case {
        const char* name;
        const SModel* solid;
        vec3 start, delta;
        bool stops;
    };
    const Case cases[] = {
        {"cylinder, on its side", &cylinder, {-2.0f, 0, 0}, XAxis, true},
        {"cylinder, inside by less than the tolerance", &cylinder, {-2.0f + t * 0.5f, 0, 0}, XAxis, true},
        {"cylinder, inside by more", &cylinder, {-2.0f + t * 2.0f, 0, 0}, XAxis, false},
        {"cylinder, on its top, falling", &cylinder, {0.5f, 3.0f, 0}, -YAxis, true},
        {"cylinder, below its top by less, falling", &cylinder, {0.5f, 3.0f - t * 0.5f, 0}, -YAxis, true},
        {"cylinder, below its top by more, falling", &cylinder, {0.5f, 3.0f - t * 2.0f, 0}, -YAxis, false},
        {"box, on its face", &box, {-2.0f, 0, 0}, XAxis, true},
        {"box, inside by less than the tolerance", &box, {-2.0f + t * 0.5f, 0, 0}, XAxis, true},
        {"box, inside by more", &box, {-2.0f + t * 2.0f, 0, 0}, XAxis, false},
        {"box, deep inside, falling", &box, {0, 0, 0}, -YAxis, false},
    };
    for (const Case& c : cases) {
        Contact contact;
        bool hit = Sweep(*c.solid, c.start, c.delta, 1, MDynamic::CollisionSize, &contact);
        EXPECT_EQ(hit, c.stops) << c.name;
        if (hit && c.stops) {
            EXPECT_EQ(contact.tEnter, 0.0f) << c.name;
        }
    }
}

TEST(Solids, BoxSweepsMeetItsFacesAndRoundedEdges) {
    SBox box({2.0f, 2.0f, 2.0f});
    const float size[2] = {0.0f, 0.5f};  // edges rounded by 0.5
    struct Case {
        const char* name;
        vec3 start, delta;
        bool hit;
        float tEnter, tExit;
        vec3 normal;
    };
    const float diagonal = sqrtf(0.5f);
    const Case cases[] = {
        {"a face", {-5, 0, 0}, XAxis, true, 3.5f, 6.5f, -XAxis},
        // Along z = 1 the edge cylinder and the grown box enter together: the edge, tried
        // first, is kept (it leaves at 4.5, the box at 6.5).
        {"the edge tie", {5, 0, 1}, -XAxis, true, 3.5f, 4.5f, XAxis},
        {"a rounded corner", {5, 0, 5}, vec3{-1, 0, -1} * diagonal, true, 4 * sqrtf(2.0f) - 0.5f, 0, {diagonal, 0, diagonal}},
        // Through the corner of the square the edge rounds off, 0.64 from the edge.
        {"beside the rounded corner", {4.45f, 0, -1.55f}, vec3{-1, 0, 1} * diagonal, false, 0, 0, {}},
        {"over the top", {-5, 1.01f, 0}, XAxis, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Contact contact;
        bool hit = Sweep(box, c.start, c.delta, 20, size, &contact);
        ASSERT_EQ(hit, c.hit) << c.name;
        if (!hit) continue;
        EXPECT_NEAR(contact.tEnter, c.tEnter, 1e-4f) << c.name;
        if (c.tExit != 0) {
            EXPECT_NEAR(contact.tExit, c.tExit, 1e-4f) << c.name;
        }
        EXPECT_NEAR(vec3::Dot(contact.normal, c.normal), 1.0f, 1e-4f) << c.name;
    }
}

}  // namespace
