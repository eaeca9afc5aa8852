// The terrain mesh's height and ray queries on small loaded fixtures.
#include "terrain/TerrainMeshQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TopographyBytes.h"
#include "terrain/TerrainMesh.h"

namespace {

using TopographyBytes::Record;

// The root alone: centre 1600, east 800, south 400 (in mesh units); its corners, north and west are 0.
const std::vector<Record> Sloped = {{1600, 800, 400, 0x00}};

// Every height 1600 two levels below the root; the world's north and west edges and corners stay 0,
// so the mesh is flat at 100 over the middle half of the world.
std::vector<Record> Flat() {
    std::vector<Record> records = {{1600, 1600, 1600, 0x0F}};
    for (int child = 0; child < 4; ++child) {
        records.push_back({1600, 1600, 1600, 0x0F});
        for (int grandchild = 0; grandchild < 4; ++grandchild) records.push_back({1600, 1600, 1600, 0x00});
    }
    return records;
}

class TerrainMeshQuery : public ::testing::Test {
protected:
    void SetUp() override { TerrainMesh::Clear(); }
    void TearDown() override { TerrainMesh::Clear(); }
};

TEST_F(TerrainMeshQuery, WithoutAMeshHeightsAre0AndRaysMiss) {
    EXPECT_EQ(TerrainMesh::GetHeight(10.0f, 20.0f), 0.0f);
    EXPECT_EQ(TerrainMesh::CheckRay({0, 100, 0}, {0, -1, 0}), -1.0f);
    EXPECT_EQ(TerrainMesh::GetVertexYScale(), 0.0625f);
}

TEST_F(TerrainMeshQuery, HeightsAreTheQuadrantsBilinearPatches) {
    TopographyBytes::Load(Sloped);
    struct Case {
        float x, z, height;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 100.0f},                       // the node's centre, from whichever quadrant
        {8192.0f, 16384.0f, 850.0f / 16},           // south-east: ((1600 * .75 + 800 * .25) + 400 * .75) / 2
        {-16384.0f, -16384.0f, 400.0f / 16},        // north-west: the centre's quarter
        {-0.3f, 0.0f, 1600.0f * (32767.7f / 32768.0f) / 16},  // x - 0.5 rounds to -1: the south-west patch
        {32768.0f, 0.0f, 50.0f},                    // the east edge vertex
        {40000.0f, 0.0f, (1600.0f * (1 - 40000.0f / 32768) + 800.0f * 40000.0f / 32768) / 16},  // extrapolated
        {0.0f, -40000.0f, 1600.0f * (-7232.0f / 32768) / 16},  // north of the world, below 0
    };
    for (const Case& c : cases) EXPECT_NEAR(TerrainMesh::GetHeight(c.x, c.z), c.height, 1e-3f) << c.x << ", " << c.z;
}

TEST_F(TerrainMeshQuery, AFlatMeshIs100WhereverItsPatchesAreWritten) {
    TopographyBytes::Load(Flat());
    for (float x = -16384.0f; x <= 16384.0f; x += 1531.5f) {
        for (float z = -16384.0f; z <= 16384.0f; z += 977.25f) EXPECT_EQ(TerrainMesh::GetHeight(x, z), 100.0f) << x << ", " << z;
    }
    EXPECT_EQ(TerrainMesh::GetHeight(-32768.0f, 0.0f), 0.0f) << "the west edge stays 0";
}

TEST_F(TerrainMeshQuery, RaysHitFromAboveAndMissUpwardOrFarAway) {
    TopographyBytes::Load(Flat());
    EXPECT_FLOAT_EQ(TerrainMesh::CheckRay({1000, 150, 1000}, {0, -1, 0}), 50.0f);
    EXPECT_EQ(TerrainMesh::CheckRay({1000, 150, 1000}, {0, 1, 0}), -1.0f);
    EXPECT_EQ(TerrainMesh::CheckRay({0, 100000, 0}, {1, 0, 0}), -1.0f) << "far outside the root's sphere";
    EXPECT_EQ(TerrainMesh::CheckRay({1000, 150, 1000}, {1, 0, 0}), -1.0f) << "level above the flat ground";
}

// Where the ray first goes below GetHeight, by bisection between samples.
float MarchedHit(const vec3& o, const vec3& d, float far) {
    auto above = [&](float t) { return o.y + d.y * t > TerrainMesh::GetHeight(o.x + d.x * t, o.z + d.z * t); };
    float low = 0.0f;
    for (float t = 1.0f; t < far; t += 1.0f) {
        if (above(t)) {
            low = t;
            continue;
        }
        float high = t;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (low + high);
            (above(mid) ? low : high) = mid;
        }
        return low;
    }
    return -1.0f;
}

TEST_F(TerrainMeshQuery, ASlantedRayMeetsTheCurvedPatchWhereTheHeightsSayItDoes) {
    TopographyBytes::Load(Sloped);
    const vec3 origin = {-20000, 300, -25000};
    vec3 direction = {0.48f, -0.6f, 0.64f};
    const float t = TerrainMesh::CheckRay(origin, direction);
    ASSERT_GT(t, 0.0f);
    EXPECT_NEAR(t, MarchedHit(origin, direction, 2000.0f), 0.05f);
}

TEST_F(TerrainMeshQuery, TheFirstQuadrantThatHitsAnswersEvenWhenALaterOneIsNearer) {
    // North-west children down to level 7 (side 256) at the world's north-west corner, all flat at
    // 0 but for a peak of 100 at the last one's centre.
    std::vector<Record> chain(9, {0, 0, 0, 0x02});
    chain.back() = {1600, 0, 0, 0x00};
    TopographyBytes::Load(chain);
    const float half = 128.0f, centre = -32768.0f + half, s = sqrtf(0.5f);
    const vec3 origin = {centre + 100, 60, centre + 100};
    const vec3 direction = {-s, 0, -s};
    // Level at 60 along the diagonal: the south-east slope (quadrant 3) is met first, the
    // north-west one (quadrant 1) behind the peak; quadrant 1 is asked first.
    const float sideOfCentre = half * (1.0f - sqrtf(0.6f));
    const float nearer = (100 - sideOfCentre) / s, further = (100 + sideOfCentre) / s;
    EXPECT_NEAR(TerrainMesh::CheckRay(origin, direction), further, 0.01f);
    EXPECT_NEAR(MarchedHit(origin, direction, 1000.0f), nearer, 0.01f);
}

}  // namespace
