// The object model: the placement part and the heading read back through their writers, and
// collisions through an object's location and orientation.
#include "world/Object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world/WorldTestSupport.h"

namespace {

using WorldTest::Marker;
using WorldTest::RoundVisual;
using WorldTest::ScratchFile;
using WorldTest::Store;

class Plain : public MObject {
public:
    const vec3& GetLocation() const override { return location; }
    void SetLocation(const vec3& l) override { location = l; }
    void Update(const InputSample&) override {}
    vec3 location = ZeroVector;
};

void ExpectVector(const vec3& actual, const vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

using ObjectModel = Store;

TEST_F(ObjectModel, PlacementAndHeadingReadBackWithIndicesOutOfTheTablesAsNone) {
    ScratchFile scratch;
    // A table of one visual model and one solid, so index 1 is the only one there is.
    Model::AddGModelLoader("tst", [](const char*) -> GModel* { return new RoundVisual(1); });
    ASSERT_TRUE(Model::WriteGModels(scratch.get(), {"a.tst"}));
    ASSERT_TRUE(Model::WriteSModelCount(scratch.get(), 1));
    ASSERT_TRUE(SBox::Write(scratch.get(), {1, 1, 1}));
    struct Record {
        vec3 location;
        uint32_t visual, solid;
        float heading;
    };
    const Record records[] = {
        {{-32000, 812.5f, 1024}, 1, 1, 90},
        {{0, 0, 0}, 0, 2, -30},
        {{10, -5, -32768}, 0xFFFFFFFFu, 0x80000000u, 0},
    };
    for (const Record& r : records) {
        ASSERT_TRUE(MObject::WritePlacement(scratch.get(), r.location, r.visual, r.solid));
        ASSERT_TRUE(MOriented::WriteHeading(scratch.get(), r.heading));
    }
    FILE* file = scratch.Rewound();
    Model::LoadGModels(file, "scratch.qvt");
    Model::LoadSModels(file, "scratch.qvt");
    for (const Record& r : records) {
        Marker object(ZeroVector);
        object.LoadPlacement(file);
        object.LoadHeading(file);
        ASSERT_FALSE(Utility::ReadPastEnd(file));
        ExpectVector(object.GetLocation(), r.location, "location");
        EXPECT_EQ(object.visual, r.visual == 1 ? Model::GetGModel(1) : nullptr);
        EXPECT_EQ(object.solid, r.solid == 1 ? Model::GetSModel(1) : nullptr);
        float h = r.heading * 0.017453292f;
        ExpectVector(object.matrix.R.X, {cosf(h), 0, -sinf(h)}, "X axis");
        ExpectVector(object.matrix.R.Y, YAxis, "Y axis");
        ExpectVector(object.matrix.R.Z, {sinf(h), 0, cosf(h)}, "Z axis");
    }
    EXPECT_EQ(fgetc(file), EOF);
}

TEST(ObjectCollision, ATurnedObjectAnswersInWorldSpaceAPlainOneOnlyShifted) {
    SBox box({2, 2, 6});  // local x -1..1, z -3..3
    const float point[2] = {0, 0};

    Marker turned(ZeroVector, &box);
    turned.matrix = matrix::FromTwoColumnsAndOrigin({0, 0, -1}, YAxis, {100, 0, 50});  // a heading of 90
    Contact contact;
    // Local X is world -Z: the face at local x = 1 faces world -Z, at world z = 50 - 1.
    ASSERT_TRUE(turned.CheckCollision(contact, {{100, 0, 40}, ZAxis, 20}, point));
    EXPECT_NEAR(contact.tEnter, 9, 1e-5f);
    ExpectVector(contact.normal, {0, 0, -1}, "turned normal");
    ExpectVector(contact.point, {100, 0, 49}, "turned point");
    // Along world x it meets local z's face, 3 from the origin.
    ASSERT_TRUE(turned.CheckCollision(contact, {{90, 0, 50}, XAxis, 20}, point));
    EXPECT_NEAR(contact.tEnter, 7, 1e-5f);
    ExpectVector(contact.normal, {-1, 0, 0}, "turned normal along x");

    Plain plain;
    plain.solid = &box;
    plain.location = {100, 0, 50};
    ASSERT_TRUE(plain.CheckCollision(contact, {{90, 0, 50}, XAxis, 20}, point));
    EXPECT_NEAR(contact.tEnter, 9, 1e-5f);
    ExpectVector(contact.normal, {-1, 0, 0}, "plain normal");
    ExpectVector(contact.point, {99, 0, 50}, "plain point");

    plain.solid = nullptr;
    EXPECT_FALSE(plain.CheckCollision(contact, {{90, 0, 50}, XAxis, 20}, point)) << "without a solid, no hit";
}

}  // namespace
