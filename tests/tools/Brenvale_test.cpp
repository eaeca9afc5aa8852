// Brenvale as the build wrote it: its topography loads with the game's reader and is the tree the
// generator's code builds, keeps the crack rule and follows the shape; its runs, read from the
// runs file, fall to their run-outs at their intended slopes and rise again; the mountain has its
// ridge, rock and island. A shaded relief with the corridors goes to the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Error.h"
#include "core/Geometry.h"
#include "core/Psd.h"
#include "core/Utility.h"
#include "game/MountainFile.h"
#include "game/PerfTestPath.h"
#include "support/TerrainNodes.h"
#include "support/TestEnvironment.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshHeap.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/Topography.h"
#include "tools/lib/BrenvaleShape.h"
#include "tools/lib/Ground.h"
#include "tools/lib/PerfFlight.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"
#include "tools/lib/TerrainBuilder.h"

namespace {

using RunsFile::Difficulty;
using TerrainMesh::qcorner;
using TerrainMesh::qsquare;

// Compares two copies of the mountain's terrain: the tree and shape the generator's code makes in
// this process, and the tree loaded from the built data. Both trees use the one TerrainMesh store,
// so the suite setup records the generated heights in plain vectors at fixed points and clears the
// mesh before a test loads the file. The tests query the loaded tree, alone or against those
// vectors, and take the runs from their own file. The relief test draws with the same height and
// normal queries and checks only that the image was written.
constexpr float Degrees = 57.29578f;

std::string DataFile(const char* name) { return TestEnvironment::BuildDir() + "/data/Brenvale/" + name; }

// Loads the topography of the built mountain file; its check code.
uint32_t LoadBuiltTopography() {
    const std::string path = DataFile("Brenvale.qvt");
    Utility::FilePtr file(fopen(path.c_str(), "rb"));
    if (file == nullptr) throw Error("no %s", path.c_str());
    // The mesh load goes on from where the header read leaves the file, so these two calls must
    // keep their order.
    MountainFile::ReadHeader(file.get(), "Brenvale.qvt");
    return TerrainMesh::Load(file.get(), "Brenvale.qvt");
}

// A fixed scatter of points over the square |x|, |z| < half.
std::vector<std::pair<float, float>> Scatter(int count, float half, uint32_t seed) {
    std::vector<std::pair<float, float>> points;
    // A xorshift generator: a state of zero would stay zero, so the seed must not be zero. The
    // same seed gives the same points in the same order, which lets heights recorded by index be
    // compared later.
    uint32_t state = seed;
    auto next = [&state] {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // Twenty-four bits fit a float exactly, so the result runs from 0 up to but not including
        // 1. With half 3500, a draw of 0.75 becomes (1.5 - 1) * 3500 = 1750.
        return static_cast<float>(state & 0xFFFFFF) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        const float x = (next() * 2 - 1) * half;
        points.push_back({x, (next() * 2 - 1) * half});
    }
    return points;
}

// What the generator's code makes in this process: its check code, its shape and its tree's heights.
struct Generated {
    uint32_t code = 0;
    // Both run parallel to Points: element i is the height at Points[i].
    std::vector<float> treeHeights, shapeHeights;
};
const std::vector<std::pair<float, float>> Points = Scatter(20000, 3500.0f, 12345);

class Brenvale : public ::testing::Test {
protected:
    // Runs once, before the first test. The shape must exist before its field is built into a
    // tree, and the samples need both, so freeing and clearing come last.
    static void SetUpTestSuite() {
        generated = std::make_unique<Generated>();
        BrenvaleShape::Make();
        TerrainBuilder::Build(BrenvaleShape::Field());
        std::string section;
        // The section's text is dropped; the call is made for the check code, which is later
        // compared with the loaded file's.
        ASSERT_TRUE(Ground::WriteSection(&section, &generated->code));
        for (const auto& [x, z] : Points) {
            generated->treeHeights.push_back(TerrainMesh::GetHeight(x, z));
            generated->shapeHeights.push_back(BrenvaleShape::Height(x, z));
        }
        BrenvaleShape::Free();
        TerrainMesh::Clear();
    }
    static void TearDownTestSuite() { generated.reset(); }

    void SetUp() override {
        ASSERT_NO_THROW(code = LoadBuiltTopography());
        std::string reason;
        ASSERT_TRUE(RunsFile::Read(DataFile("Brenvale.runs"), &runs, &reason)) << reason;
    }
    // GoogleTest calls this even when an assertion in SetUp failed, so the next test does not
    // start with this one's mesh.
    void TearDown() override { TerrainMesh::Clear(); }

    // Static because GoogleTest makes a new fixture object for each test, while the generator
    // should run once for the suite.
    static std::unique_ptr<Generated> generated;
    uint32_t code = 0;
    std::vector<RunsFile::Run> runs;
};
std::unique_ptr<Generated> Brenvale::generated;

// The angle between the ground's normal and the vertical: a normal.y of 1 is level ground, 0.5 a
// slope of 60 degrees. The clamp matters because a y rounded just above 1 would make acosf return
// NaN.
float SlopeDegrees(float x, float z) {
    vec3 normal;
    Terrain::GetNormal(normal, {x, 0, z});
    return acosf(std::clamp(normal.y, -1.0f, 1.0f)) * Degrees;
}

TEST_F(Brenvale, TheFileHoldsTheTreeTheGeneratorBuildsWithinTheNodeBudget) {
    EXPECT_EQ(code, generated->code);
    const int nodes = TerrainMesh::GetSquareCount();
    EXPECT_GT(nodes, 100000) << "detail enough to ride on";
    EXPECT_LE(nodes, 400000);
    float largestMiss = 0.0f;
    for (size_t i = 0; i < Points.size(); ++i) {
        const float miss = fabsf(TerrainMesh::GetHeight(Points[i].first, Points[i].second) - generated->treeHeights[i]);
        largestMiss = std::max(largestMiss, miss);
    }
    // Node heights are stored in sixteenths of a unit, so this allows a difference of one stored
    // step.
    EXPECT_LE(largestMiss, 1.0f / 16.0f);
}

TEST_F(Brenvale, WrittenSamplesAreExactAndEveryNodeKeepsTheCrackRule) {
    int broken = 0, inexact = 0, nodes = 0;
    TestEnvironment::ForEachTerrainNode(TerrainMesh::GetRootCorner(), [&](const qcorner& r) {
        const qsquare& s = *r.square;
        const uint16_t* c = r.corner;
        // Half the node's side: the centre lies at x0 + h, the east edge at x0 + 2 * h.
        const int h = 1 << r.level;
        ++nodes;
        const bool east = TerrainMesh::FindNeighbour(TerrainMesh::East, r) != nullptr;
        const bool south = TerrainMesh::FindNeighbour(TerrainMesh::South, r) != nullptr;
        // With no neighbour across an edge, the edge's middle must be the mean of its two corners,
        // rounded down: corners 161 and 164 give 325 >> 1 = 162. Any other height would bend this
        // side away from the straight edge of the coarser ground beside it and open a crack.
        broken += !east && s.height[TerrainMesh::EdgeHeight(TerrainMesh::East)] != ((c[0] + c[3]) >> 1);
        broken += !south && s.height[TerrainMesh::EdgeHeight(TerrainMesh::South)] != ((c[2] + c[3]) >> 1);
        const float centre = s.height[TerrainMesh::CentreHeight] / 16.0f;
        // Dividing a stored height by 16 loses nothing in a float, so the comparison can be exact.
        inexact += TerrainMesh::GetHeight(static_cast<float>(r.x0 + h), static_cast<float>(r.z0 + h)) != centre;
        // Without an east neighbour the middle height follows from the corners, which the crack
        // check above already covers.
        if (east) {
            const float written = s.height[TerrainMesh::EdgeHeight(TerrainMesh::East)] / 16.0f;
            inexact += TerrainMesh::GetHeight(static_cast<float>(r.x0 + 2 * h), static_cast<float>(r.z0 + h)) != written;
        }
    });
    EXPECT_EQ(broken, 0) << "of " << nodes << " nodes";
    EXPECT_EQ(inexact, 0) << "of " << nodes << " nodes";
}

TEST_F(Brenvale, HeightsFollowTheShapeWithinItsStatedBound) {
    float largestMiss = 0.0f;
    int inside = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        const auto& [x, z] = Points[i];
        // The stated bound holds for the ride area alone, while the scatter reaches out to 3500 on
        // both axes.
        if (fabsf(x) >= BrenvaleShape::RideLimit || fabsf(z) >= BrenvaleShape::RideLimit) continue;
        ++inside;
        largestMiss = std::max(largestMiss, fabsf(TerrainMesh::GetHeight(x, z) - generated->shapeHeights[i]));
    }
    // More than half of the 20000 points must pass the filter, or a small largest miss would prove
    // little.
    EXPECT_GT(inside, 10000);
    EXPECT_LE(largestMiss, BrenvaleShape::RideAreaBound);
}

TEST_F(Brenvale, AnIslandWithASummitRidgeAboveItsValley) {
    // Steps of 512 are exact in a float, so the loop reaches 32768 itself: 129 samples along each
    // border.
    for (float t = -32768.0f; t <= 32768.0f; t += 512.0f) {
        EXPECT_EQ(TerrainMesh::GetHeight(-32768.0f, t), 0.0f) << "west border at z " << t;
        EXPECT_EQ(TerrainMesh::GetHeight(t, -32768.0f), 0.0f) << "north border at x " << t;
    }
    // The coast lies inside |x|, |z| < 5000; coarse nodes there may interpolate a little.
    for (float t = -6000.0f; t <= 6000.0f; t += 100.0f) {
        for (float edge : {-5000.0f, 5000.0f}) {
            EXPECT_LT(TerrainMesh::GetHeight(edge, t), 1.0f) << "sea at " << edge << ", " << t;
            EXPECT_LT(TerrainMesh::GetHeight(t, edge), 1.0f) << "sea at " << t << ", " << edge;
        }
    }
    float summit = 0.0f, summitX = 0.0f;
    // The summit is the highest of the samples, so it can lie a little below the real peak.
    for (const auto& [x, z] : Scatter(40000, 3000.0f, 777)) {
        const float h = TerrainMesh::GetHeight(x, z);
        if (h > summit) summit = h, summitX = x;
    }
    const RunsFile::Run& valley = *RunsFile::Find(runs, "Valley Trail");
    ASSERT_EQ(valley.difficulty, Difficulty::Easy);
    // The valley trail's height straight south of the summit.
    const RunsFile::Point* below = &valley.centre.front();
    // Finds the centre point whose x is nearest the summit's; on a tie the earlier point stays.
    for (const RunsFile::Point& p : valley.centre) {
        if (fabsf(p.x - summitX) < fabsf(below->x - summitX)) below = &p;
    }
    const float relief = summit - TerrainMesh::GetHeight(static_cast<float>(below->x), static_cast<float>(below->z));
    EXPECT_GE(relief, 1000.0f);
    EXPECT_LE(relief, 1500.0f);
}

TEST_F(Brenvale, RunsFallToTheirRunOutsAtTheirIntendedSlopesAndRiseAgain) {
    ASSERT_GE(runs.size(), 5u);
    // Marks the difficulties met, so that the last loop can demand at least one run of each.
    bool seen[RunsFile::DifficultyCount] = {};
    for (const RunsFile::Run& run : runs) {
        seen[static_cast<int>(run.difficulty)] = true;
        const RunsFile::SlopeRange intended = RunsFile::IntendedSlopes(run.difficulty);
        // Measure gets the mesh's own height function, so the profile is that of the loaded ground
        // and not of the generator's shape.
        const RunProfile::Profile p = RunProfile::Measure(run, TerrainMesh::GetHeight);
        printf("%-18s %-12s mean %5.1f deg, steepest %5.1f deg, drop %6.1f over %6.1f, run-out rises %5.1f\n",
               run.name.c_str(), RunsFile::DifficultyName(run.difficulty), p.meanSlope, p.steepest, p.drop, p.length,
               p.runOutRise);
        EXPECT_GE(p.meanSlope, intended.lowestMean) << run.name;
        EXPECT_LE(p.meanSlope, intended.highestMean) << run.name;
        EXPECT_LE(p.steepest, intended.steepest) << run.name;
        EXPECT_LE(p.largestClimb, 0.05f) << run.name << ": the height falls all the way to the run-out";
        EXPECT_GE(p.runOutRise, 10.0f) << run.name << ": the run-out rises again";
        for (const RunsFile::Point& point : run.centre) {
            // The farthest the corridor can reach along either axis, as if half its width pointed
            // straight outward: a point at (1200, -2500) with width 60 gives 2530.
            const int reach = std::max(std::abs(point.x), std::abs(point.z)) + run.width / 2;
            EXPECT_LT(reach, BrenvaleShape::RideLimit) << run.name << " at " << point.x << ", " << point.z;
        }
    }
    for (int d = 0; d < RunsFile::DifficultyCount; ++d) EXPECT_TRUE(seen[d]) << RunsFile::DifficultyName(static_cast<Difficulty>(d));
}

TEST_F(Brenvale, RockFacesSteeperThan40DegreesStandBesideTheRuns) {
    for (const RunsFile::Run& run : runs) {
        if (run.difficulty != Difficulty::Expert) continue;
        float steepest = 0.0f;
        for (const RunsFile::Point& p : run.centre) {
            for (float side : {-1.0f, 1.0f}) {
                // Searches east and west of the point whatever way the run heads, from the
                // corridor's edge outward: for width 60, d goes 30, 34 and so on, staying below
                // 180. One steep spot is enough for the run.
                for (float d = run.width * 0.5f; d < run.width * 0.5f + 150.0f; d += 4.0f) {
                    steepest = std::max(steepest, SlopeDegrees(p.x + side * d, static_cast<float>(p.z)));
                }
            }
        }
        EXPECT_GT(steepest, 40.0f) << run.name;
    }
    int rock = 0, samples = 0;
    for (const auto& [x, z] : Scatter(40000, 3000.0f, 4242)) {
        ++samples;
        rock += SlopeDegrees(x, z) > 40.0f;
    }
    // One sample in a hundred: more than 400 of the 40000 must be steeper than 40 degrees.
    EXPECT_GT(rock, samples / 100) << "rock faces make up some of the mountain";
}

// --- The shaded relief ------------------------------------------------------------------------------

uint32_t Rgb(float r, float g, float b) {
    // The clamp keeps a value above 1 from spilling into the next channel's byte, and the added
    // half rounds: 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | 0xFF;
}

uint32_t ReliefColour(float x, float z) {
    const float h = TerrainMesh::GetHeight(x, z);
    if (h <= 0.0f) return Rgb(0.2f, 0.35f, 0.6f);
    vec3 normal;
    Terrain::GetNormal(normal, {x, 0, z});
    const vec3 light = {-0.5f, 0.7f, -0.5f};  // from the north-west
    // The light vector is not of unit length, hence the division; ground facing away from it gets
    // 0 and not a negative shade.
    const float shade = std::max(0.0f, vec3::Dot(normal, light) / vec3::Magnitude(light));
    const float slope = acosf(normal.y) * Degrees;
    float r, g, b;
    if (slope > 40.0f) {
        r = 0.6f, g = 0.5f, b = 0.45f;  // rock
    } else {
        const float t = std::clamp(h / 1800.0f, 0.0f, 1.0f);  // green valleys to white heights
        r = 0.55f + 0.45f * t, g = 0.75f + 0.25f * t, b = 0.5f + 0.5f * t;
    }
    // The constant part keeps slopes turned from the light visible. Full light gives 1.1, which
    // Rgb clamps channel by channel.
    const float light01 = 0.35f + 0.75f * shade;
    return Rgb(r * light01, g * light01, b * light01);
}

// Expert has no case of its own and takes the default red.
uint32_t CorridorColour(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy: return Rgb(0.1f, 0.7f, 0.2f);
        case Difficulty::Intermediate: return Rgb(0.1f, 0.3f, 0.9f);
        case Difficulty::Advanced: return Rgb(0.05f, 0.05f, 0.05f);
        default: return Rgb(0.9f, 0.1f, 0.1f);
    }
}

TEST_F(Brenvale, ShadedReliefWithTheCorridors) {
    constexpr int Size = 1000;
    constexpr float Half = 4000.0f, UnitsPerPixel = 2 * Half / Size;
    bitmap32 image(Size, Size);
    for (int row = 0; row < Size; ++row) {
        for (int column = 0; column < Size; ++column) {
            // Samples at pixel centres, 8 units apart: column 0 is x -3996. Row 0 has the lowest
            // z, so north is up.
            image.pixels[row * Size + column] = ReliefColour(-Half + (column + 0.5f) * UnitsPerPixel, -Half + (row + 0.5f) * UnitsPerPixel);
        }
    }
    // Each corridor's centre line and its two edges.
    for (const RunsFile::Run& run : runs) {
        for (size_t i = 0; i + 1 < run.centre.size(); ++i) {
            const RunsFile::Point &a = run.centre[i], &b = run.centre[i + 1];
            const float dx = static_cast<float>(b.x - a.x), dz = static_cast<float>(b.z - a.z);
            // The lower limit of 1 avoids a division by zero when two neighbouring points
            // coincide.
            const float length = std::max(1.0f, hypotf(dx, dz));
            // The segment's direction turned by a quarter and scaled to half the width: for a
            // segment due east and width 60 it is (0, 30).
            const float nx = -dz / length * run.width * 0.5f, nz = dx / length * run.width * 0.5f;
            for (float f = 0.0f; f <= 1.0f; f += 0.05f) {
                const float x = a.x + dx * f, z = a.z + dz * f;
                for (float side : {-1.0f, 0.0f, 1.0f}) {
                    // The inverse of the mapping used for the ground: x 0 lands at pixel 500.
                    const float px = (x + side * nx + Half) / UnitsPerPixel, pz = (z + side * nz + Half) / UnitsPerPixel;
                    Bitmap::FillDisc(&image, CorridorColour(run.difficulty), px, pz, side == 0.0f ? 1.5f : 0.6f);
                }
            }
        }
    }
    const std::string path = TestEnvironment::OutputDir() + "/brenvale_relief.psd";
    EXPECT_TRUE(PSD::WriteBitmap(path.c_str(), image, false)) << path;
}

TEST_F(Brenvale, ThePerformanceTestFliesDownTheRunsAboveTheGroundLookingAlongItsWay) {
    const PerfTestPath::Path path = PerfTestPath::Load(DataFile(PerfTestPath::FileName).c_str());
    const std::vector<PerfTestPath::Point>& points = path.points;
    ASSERT_GE(points.size(), 450u);
    const RunsFile::Run& blackFace = *RunsFile::Find(runs, "Black Face");
    EXPECT_NEAR(points[0].position.x, blackFace.centre[0].x, 1.0f) << "from the Black Face's start";
    EXPECT_NEAR(points[0].position.z, blackFace.centre[0].z, 1.0f);
    EXPECT_GT(points.back().position.x, 2000.0f) << "east along the Valley Trail";
    float lowest = 1e9f, shortest = 1e9f, longest = 0.0f;
    // Steps of a tenth of a point also test the path between the points, where it could dip
    // although the points themselves are clear.
    for (float p = 0.0f; p < static_cast<float>(points.size() - 1); p += 0.1f) {
        const vec3 at = PerfTestPath::GetPoint(path, p).position;
        lowest = std::min(lowest, at.y - TerrainMesh::GetHeight(at.x, at.z));
    }
    EXPECT_GT(lowest, 10.0f) << "the least height over the ground anywhere along the flight";
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        vec3 way = points[i + 1].position - points[i].position;
        // Horizontal length, taken before Normalize below overwrites way.
        const float step = hypotf(way.x, way.z);
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        vec3::Normalize(way);
        const matrix33 axes = quaternion::ToMatrix(points[i].orientation);
        // A dot product of 0.6 allows about 53 degrees between the view and the way to the next
        // point; the limit on Y allows a tilt of 60.
        EXPECT_GT(vec3::Dot(axes.X, way), 0.6f) << "point " << i << " looks along its way";
        EXPECT_GT(axes.Y.y, 0.5f) << "point " << i << " keeps the world up";
    }
    EXPECT_GT(shortest, 0.7f * longest) << "evenly spaced, the corner into the valley cut: an even speed";
    // The longest step times the number of steps stands for the whole length, which works because
    // the check above keeps the steps nearly equal.
    EXPECT_NEAR(longest * (points.size() - 1), PerfFlight::Length, 0.02f * PerfFlight::Length);
}

}  // namespace
