// The terrain's point queries: height in both forms, the normal from central differences and the
// marched ray with its coarse and fine steps.
#include "terrain/Terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TopographyBytes.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshQuery.h"

namespace {

using TopographyBytes::Record;

class TerrainPointQueries : public ::testing::Test {
protected:
    void SetUp() override {
        // Flat at 100 over the middle of the world (every height 1600, two levels deep).
        std::vector<Record> records = {{1600, 1600, 1600, 0x0F}};
        for (int child = 0; child < 4; ++child) {
            records.push_back({1600, 1600, 1600, 0x0F});
            for (int grandchild = 0; grandchild < 4; ++grandchild) records.push_back({1600, 1600, 1600, 0x00});
        }
        TopographyBytes::Load(records);
    }
    void TearDown() override { TerrainMesh::Clear(); }
};

TEST_F(TerrainPointQueries, HeightsIgnoreYAndNormalsPointUp) {
    EXPECT_EQ(Terrain::GetHeight(vec3{1000, -5000, 2000}), 100.0f);
    EXPECT_EQ(Terrain::GetHeight(1000.0f, 2000.0f), 100.0f);
    vec3 normal = {9, 9, 9};
    EXPECT_EQ(&Terrain::GetNormal(normal, {1000, 0, 2000}), &normal);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_EQ(normal.z, 0.0f);

    // The root alone with its centre at 100: in the north-west quadrant the ground is 100 u v,
    // rising towards +x and +z.
    TopographyBytes::Load({{1600, 0, 0, 0x00}});
    const float x = -16384, z = -8192;
    Terrain::GetNormal(normal, {x, 0, z});
    const float dx = -100.0f * (z + 32768) / (32768.0f * 32768.0f), dz = -100.0f * (x + 32768) / (32768.0f * 32768.0f);
    const float length = sqrtf(dx * dx + 1 + dz * dz);
    EXPECT_LT(normal.x, 0.0f);
    EXPECT_NEAR(normal.x, dx / length, 1e-5f);
    EXPECT_NEAR(normal.y, 1 / length, 1e-5f);
    EXPECT_NEAR(normal.z, dz / length, 1e-5f);
}

TEST_F(TerrainPointQueries, AStraightDownRayHitsUnderTheStartWhateverItsHeight) {
    for (float y : {1000.0f, 100.0f, -500.0f}) {
        vec3 hit = {};
        EXPECT_TRUE(Terrain::MarchRay(hit, {1234, y, -567}, {0, -1, 0})) << y;
        EXPECT_EQ(hit.x, 1234.0f);
        EXPECT_EQ(hit.y, 100.0f);
        EXPECT_EQ(hit.z, -567.0f);
    }
}

TEST_F(TerrainPointQueries, MarchesCoarselyThenFinelyFromOneStepBack) {
    struct Case {
        vec3 start, direction;
        float hitX;
    };
    const Case cases[] = {
        // Already below: sample 0 stops the coarse march; the fine one starts 20 back.
        {{1000, 50, 1000}, {1, 0, 0}, 981},
        // Falling 1.25 a coarse step: below at sample 17 (x 1340), then fine sample 1 from 1320.
        {{1000, 120, 1000}, {1, -0.0625f, 0}, 1321},
        // Horizontal length 0.5 scales by 4: coarse steps of 40 units (below at 1440), fine ones of 2.
        {{1000, 150, 1000}, {0.5f, -0.0625f, 0}, 1402},
    };
    for (const Case& c : cases) {
        vec3 hit = {};
        ASSERT_TRUE(Terrain::MarchRay(hit, c.start, c.direction)) << c.hitX;
        EXPECT_FLOAT_EQ(hit.x, c.hitX);
        EXPECT_EQ(hit.y, 100.0f);
        EXPECT_EQ(hit.z, 1000.0f);
    }
}

TEST_F(TerrainPointQueries, ARayAboveEveryPeakFindsNothingAndLeavesTheHitAlone) {
    vec3 hit = {7, 8, 9};
    EXPECT_FALSE(Terrain::MarchRay(hit, {-20000, 200, 0}, {1, 0, 0}));
    EXPECT_EQ(hit.x, 7.0f);
    EXPECT_EQ(hit.y, 8.0f);
    EXPECT_EQ(hit.z, 9.0f);
}

}  // namespace
