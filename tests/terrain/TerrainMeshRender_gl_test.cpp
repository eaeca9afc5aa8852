// Drawing the terrain in the open game loop: the triangle fans of each combination of enabled
// children (counted, and caught by GL's feedback mode), the projected pass's area and its rounded
// radius, the settings the walk reads, the world's own texture found again in later views; then
// Brenvale on screen: pictures from fixed cameras, no holes from any viewpoint at any detail, the
// holes of a mesh that breaks the crack rule found by the same check, and the triangles of a ride
// down its easiest run.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "app/FrameStatistics.h"
#include "app/GameLoopFrame.h"
#include "core/GameLoop.h"
#include "core/RenderError.h"
#include "core/Render.h"
#include "core/View.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "game/UserCamera.h"
#include "support/Feedback.h"
#include "support/MountainView.h"
#include "support/TerrainNodes.h"
#include "support/TestEnvironment.h"
#include "terrain/SurfaceCache.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/TerrainMeshRender.h"
#include "terrain/TerrainMeshUpdate.h"
#include "terrain/Topography.h"
#include "tools/lib/MountainWriter.h"
#include "tools/lib/RunProfile.h"
#include "tools/lib/RunsFile.h"
#include "tools/lib/TerrainBuilder.h"
#include "world/Model.h"
#include "world/Snowboarder.h"

namespace {

using TestWindow::MountainView;
using TestWindow::Rgba;
using TerrainMesh::qcorner;
using TerrainMesh::qsquare;

vec3 Normalised(vec3 v) {
    vec3::Normalize(v);
    return v;
}

// --- Meshes built by hand on the fixture mountain -------------------------------------------------

class TerrainDrawing : public MountainView {
protected:
    void TearDown() override {
        Config::SetInt("TextureDetailSlider", 6);
        Config::SetBool("NoTerrainTexture", false);
        Config::SetBool("DetailMapping", true);
        MountainView::TearDown();
    }

    // A flat root with its four children enabled (and so its four edge vertices), nothing below.
    static qsquare& FourChildRoot() {
        TerrainMesh::Clear();
        qsquare& root = *TerrainMesh::NewRoot();
        for (int i = 0; i < 4; ++i) TerrainMesh::ShowQuadrant(root, TerrainMesh::GetRootCorner(), i);
        return root;
    }

    // Triangles of the projected pass about (x, z): as the terrain counted them and as GL's
    // feedback mode received them, every vertex inside the clip volume.
    struct Drawn {
        int counted, received;
    };
    static Drawn Projected(float x, float z, float radius) {
        const int before = TerrainMesh::GetTriangleCount();
        const auto polygons = TestWindow::CaptureFeedback([&] {
            const float toCube = TestWindow::FeedbackExtent / 40000.0f;  // the world inside the cube
            glScalef(toCube, toCube, toCube);
            View view{};
            TerrainMesh::RenderProjected(view, {x, 0.0f, z}, radius);
        });
        for (const auto& polygon : polygons) EXPECT_EQ(polygon.size(), 3u);
        return {TerrainMesh::GetTriangleCount() - before, static_cast<int>(polygons.size())};
    }
};

TEST_F(TerrainDrawing, EachCombinationOfEnabledChildrenDrawsTheRestOfTheNodeAsFans) {
    struct Case {
        const char* what;
        uint8_t children;  // child flags of the root
        uint8_t edges;     // edge flags of the root
        int triangles;
    };
    const Case cases[] = {
        {"four children: the root draws nothing, each child 4", 0xF0, 0x0F, 16},
        {"all but 3: a fan over quadrant 3", 0x70, 0x0F, 12 + 2},
        {"0 and 2: quadrants 1 and 3 alone", 0x50, 0x0F, 8 + 4},
        {"1 and 3: quadrants 0 and 2 alone", 0xA0, 0x0F, 8 + 4},
        {"only 0: one fan over 1, 2 and 3", 0x10, 0x0F, 4 + 6},
        {"only 1 and 2: one fan over 3 and 0", 0x60, 0x0F, 8 + 4},
        {"none, with the four edge vertices", 0x00, 0x0F, 8},
        {"none, with the east and south ones", 0x00, 0x09, 6},
        {"none, with none", 0x00, 0x00, 4},
    };
    qsquare& root = FourChildRoot();
    for (const Case& c : cases) {
        root.enabled = static_cast<uint8_t>(c.children | c.edges);
        const Drawn drawn = Projected(0.0f, 0.0f, 1e6f);
        EXPECT_EQ(drawn.counted, c.triangles) << c.what;
        EXPECT_EQ(drawn.received, c.triangles) << c.what;
    }
}

TEST_F(TerrainDrawing, TheProjectedPassDrawsNodesWithinItsRadiusRoundedHalfToEven) {
    // The west children hold the centre; the east ones lie d units east of it.
    struct Case {
        float d, radius;
        bool eastDrawn;
    };
    const Case cases[] = {
        {4, 3.0f, true},    // 3.5 is 4
        {4, 2.9f, false},   // 3.4 is 3
        {5, 4.0f, false},   // 4.5 is 4
        {5, 4.4f, true},    // 4.9 is 5
        {6, 5.0f, true},    // 5.5 is 6
        {7, 6.0f, false},   // 6.5 is 6
    };
    FourChildRoot();
    for (const Case& c : cases) {
        const Drawn drawn = Projected(-c.d, 0.0f, c.radius);
        EXPECT_EQ(drawn.counted, c.eastDrawn ? 16 : 8) << "d " << c.d << ", radius " << c.radius;
        EXPECT_EQ(drawn.received, drawn.counted);
    }
    // A node the textured pass culled is skipped with what lies under it.
    qsquare& root = *TerrainMesh::GetRoot();
    for (int i : {TerrainMesh::NorthWestQuadrant, TerrainMesh::SouthWestQuadrant}) {
        TerrainMesh::ChildCorner(TerrainMesh::GetRootCorner(), root, i).square->countsAndMarks |= TerrainMesh::CulledMark;
    }
    EXPECT_EQ(Projected(-4.0f, 0.0f, 3.0f).counted, 8);
}

TEST_F(TerrainDrawing, TheSettingsOfTheWalkAreReadEachView) {
    for (int slider : {0, -3, 1, 6, 10, 11}) {
        Config::SetInt("TextureDetailSlider", slider);
        DrawFrame();
        EXPECT_EQ(TerrainMesh::GetTextureDivisor(), std::clamp(slider, 1, 10)) << slider;
    }
    Surface::FlushNodeTextures();
    Config::SetBool("NoTerrainTexture", true);
    DrawFrame();
    EXPECT_GT(TerrainMesh::GetTriangleCount(), 0);
    EXPECT_EQ(Surface::GetActiveNodeCount(), 0) << "no node texture asked for";
    Config::SetBool("NoTerrainTexture", false);
    DrawFrame();
    EXPECT_GT(Surface::GetActiveNodeCount(), 0);
}

TEST_F(TerrainDrawing, TheDetailTextureIsLoadedOnlyForADetailPassAndAgainAfterTheDebugKey) {
    const std::string detail = ProgramPath() + "/data/detail.psd";
    std::filesystem::remove(detail);
    Config::SetBool("DetailMapping", false);
    Config::SetInt("F4Pressed", 1);  // lets go of the texture an earlier test may have loaded
    EXPECT_NO_THROW(GameLoop::Frame()) << "no detail pass, no file needed";
    Config::SetBool("DetailMapping", true);
    EXPECT_THROW(GameLoop::Frame(), Render::NewTextureError);
    std::filesystem::copy_file(TestEnvironment::BuildDir() + "/data/detail.psd", detail);
    DrawFrame();
    std::filesystem::remove(detail);
    DrawFrame();  // kept
    Config::SetInt("F4Pressed", 1);
    EXPECT_THROW(GameLoop::Frame(), Render::NewTextureError) << "the debug key loads it again";
    std::filesystem::copy_file(TestEnvironment::BuildDir() + "/data/detail.psd", detail);
    DrawFrame();
}

TEST_F(TerrainDrawing, TheWorldsOwnTextureKeepsOneEntryAcrossViews) {
    // From outside the world the flat fixture shows only its root, textured as a whole.
    Surface::FlushNodeTextures();
    PlaceCamera({40000.0f, 2000.0f, 0.0f}, -XAxis);
    DrawFrame();
    EXPECT_EQ(Surface::GetActiveNodeCount(), 1);
    EXPECT_EQ(TerrainMesh::GetTriangleCount(), 4 + 4);  // both depth passes
    for (int frame = 0; frame < 5; ++frame) {
        DrawFrame();
        EXPECT_EQ(Surface::GetNodesBuiltCount(), 0) << frame;
        EXPECT_EQ(Surface::GetActiveNodeCount(), 1) << frame;
    }
    float x, y;
    EXPECT_TRUE(FindColoured({180, 180, 180, 255}, 75, &x, &y)) << "the root's ground on screen";
}

// --- Brenvale ---------------------------------------------------------------------------------------

struct Viewpoint {
    const char* name;
    float x, z;        // where
    float eye;         // above the ground
    float dx, dz;      // looking level that way
};

const Viewpoint Viewpoints[] = {
    {"black_face_top", 700, -1840, 3, 0, 1},
    {"valley_trail", 125, 110, 3, 1, 0.2f},
    {"couloir_start", -300, -1895, 3, 0, 1},
    {"couloir", -300, -1000, 3, 0.2f, 1},
    {"lower_hills", 400, 2600, 40, -0.3f, -1},
    {"overview_from_the_south", 0, 5500, 1600, 0, -1},
};

struct Detail {
    const char* name;
    int meshSlider, textureSlider;
};
const Detail Details[] = {{"low", 1, 1}, {"default", 6, 6}, {"high", 10, 10}};

class BrenvaleTerrain : public MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
    void SetUp() override {
        MountainView::SetUp();
        // Pictures and checks of the finished view, not of the textures still coming in.
        Config::SetInt("SurfaceNodeBuildLimit", 100000);
    }
    void TearDown() override {
        Config::SetInt("SurfaceNodeBuildLimit", 4);
        Config::SetFloat("TerrainMeshSlider", 6);
        Config::SetInt("TextureDetailSlider", 6);
        Config::SetBool("Fog", true);
        Config::SetBool("ZSinglePass", false);
        Config::SetBool("DetailMapping", true);
        Config::SetBool("ShowCacheUsage", false);
        Render::SetClearColourHook(nullptr);
        MountainView::TearDown();
    }

    static void Look(const Viewpoint& v) {
        const vec3 at = {v.x, TerrainMesh::GetHeight(v.x, v.z) + v.eye, v.z};
        PlaceCamera(at, Normalised({v.dx, 0.0f, v.dz}));
    }

    static void SetDetail(const Detail& d) {
        Config::SetFloat("TerrainMeshSlider", static_cast<float>(d.meshSlider));
        Config::SetInt("TextureDetailSlider", d.textureSlider);
    }

    // Magenta behind the terrain (nothing else draws it), no fog and no sky (one pass leaves out
    // the far pass the sky is drawn in): where the ground is not drawn, the clear shows.
    static void ClearToMagenta() {
        Config::SetBool("Fog", false);
        Config::SetBool("ZSinglePass", true);
        const float magenta[] = {1.0f, 0.0f, 1.0f};
        Render::SetClearColourHook(magenta);
    }

    // The path of the terrain benchmark: a rider's eyes 2 units above the centre line of Brenvale's
    // easiest run, looking along it.
    static std::vector<std::pair<vec3, vec3>> RidePath(float step) {
        std::vector<RunsFile::Run> runs;
        std::string reason;
        EXPECT_TRUE(RunsFile::Read(ProgramPath() + "/data/Brenvale/Brenvale.runs", &runs, &reason)) << reason;
        std::vector<std::pair<vec3, vec3>> path;
        const RunsFile::Run* valley = RunsFile::Find(runs, "Valley Trail");
        if (valley == nullptr) return path;
        const std::vector<RunProfile::Sample> line = RunProfile::SampleLine(*valley, TerrainMesh::GetHeight, step);
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const RunProfile::Sample &a = line[i], &b = line[i + 1];
            path.push_back({{a.x, a.height + 2.0f, a.z}, Normalised({b.x - a.x, b.height - a.height, b.z - a.z})});
        }
        return path;
    }

    struct Holes {
        long holes;    // clear pixels with something drawn above them in their column
        long drawn;    // pixels that are not the clear colour
        int x, y;      // the first hole found
    };
    // With level cameras every column of the scene shows the ground below the sky: a clear pixel
    // under a drawn one is a hole in the terrain.
    static Holes FindHoles() {
        Holes found = {0, 0, -1, -1};
        const int width = Render::GetScreenWidth(), height = Render::GetScreenHeight();
        for (int x = 0; x < width; ++x) {
            bool below = false;
            for (int y = 0; y < height; ++y) {
                const Rgba p = ScenePixel(x, y);
                const bool clear = p.r > 250 && p.g < 5 && p.b > 250;
                if (!clear) {
                    below = true;
                    ++found.drawn;
                } else if (below) {
                    if (found.holes++ == 0) found.x = x, found.y = y;
                }
            }
        }
        return found;
    }
};

TEST_F(BrenvaleTerrain, PicturesFromFixedCameras) {
    for (const Viewpoint& v : Viewpoints) {
        Look(v);
        DrawFrame();
        DrawFrame();
        EXPECT_GT(TerrainMesh::GetTriangleCount(), 100) << v.name;
        SaveScene(std::string("terrain_") + v.name + ".png");
    }
    for (const Detail& d : {Details[0], Details[2]}) {
        SetDetail(d);
        Look(Viewpoints[0]);
        DrawFrame();
        DrawFrame();
        SaveScene(std::string("terrain_") + Viewpoints[0].name + "_" + d.name + ".png");
    }
}

TEST_F(BrenvaleTerrain, TheCountCoversEveryPassOfTheViewAndTheStatisticsShowIt) {
    Look(Viewpoints[1]);
    DrawFrame();
    const int both = TerrainMesh::GetTriangleCount();
    const GameLoop::RenderCounters counters = GameLoop::ReadRenderCounters();
    EXPECT_EQ(counters.terrainTriangles, both);
    EXPECT_EQ(counters.cacheTexels, Surface::GetCacheTexelCount());
    EXPECT_GT(counters.cacheTexels, 0);
    EXPECT_EQ(counters.cacheActiveNodes, Surface::GetActiveNodeCount());
    EXPECT_EQ(counters.nodesBuilt, Surface::GetNodesBuiltCount());
    EXPECT_EQ(counters.thrashCount, Surface::GetThrashCount());
    Config::SetBool("DetailMapping", false);
    DrawFrame();
    const int withoutDetail = TerrainMesh::GetTriangleCount();
    EXPECT_LT(withoutDetail, both) << "the detail pass counts";
    Config::SetBool("ZSinglePass", true);
    DrawFrame();
    EXPECT_LT(TerrainMesh::GetTriangleCount(), withoutDetail) << "both depth passes count";
}

TEST_F(BrenvaleTerrain, ShowCacheUsageShowsTheTableAtTheBottomLeftOfTheFrame) {
    Look(Viewpoints[1]);  // snow ahead, under the table's place too
    DrawFrame();
    const std::string path = ProgramPath() + "/usage.ppm";
    Config::SetBool("ShowCacheUsage", true);
    Config::SetString("SaveFramePPM", path.c_str());
    DrawFrame();
    Config::SetBool("ShowCacheUsage", false);
    const int live = Surface::GetActiveNodeCount();

    // The frame after its layers; the table is 64 x 128 at (0, 352) of a 640 x 480 window, one
    // pixel an entry, white for one used a view ago and black for an empty one.
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    ASSERT_TRUE(in && magic == "P6" && width == 640 && height == 480);
    long used = 0, empty = 0;
    for (int y = 352; y < 480; ++y) {
        for (int x = 0; x < 64; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            used += p[0] > 200 && p[1] > 200 && p[2] > 200;
            empty += p[0] < 10 && p[1] < 10 && p[2] < 10;
        }
    }
    EXPECT_GT(empty, 64 * 128 - 2 * live) << "the empty entries";
    EXPECT_GT(used, live / 2) << "the entries the last view used, of " << live;
    EXPECT_LE(used, 2 * live);
}

TEST_F(BrenvaleTerrain, NoViewpointAtAnyDetailSeesAHole) {
    Model::Clear();  // objects stand against the sky with gaps; only the ground is checked
    Snowboarder::ClearPlayerTable();  // the boarders went with the objects
    Game::SetBoarder(nullptr);  // and the game's boarder and player camera, which the attract screen's demo aims
    UserCamera::ForgetForMountain();
    ClearToMagenta();
    for (const Detail& d : Details) {
        SetDetail(d);
        for (const Viewpoint& v : Viewpoints) {
            Look(v);
            DrawFrame();
            const Holes found = FindHoles();
            const long pixels = static_cast<long>(Render::GetScreenWidth()) * Render::GetScreenHeight();
            EXPECT_GT(found.drawn, pixels / 5) << v.name << " at " << d.name << " detail: the ground in view";
            EXPECT_EQ(found.holes, 0) << v.name << " at " << d.name << " detail, first at (" << found.x << ", "
                                      << found.y << ")";
            if (found.holes > 0) SaveScene(std::string("terrain_holes_") + v.name + "_" + d.name + ".png");
        }
    }
}

// A plain rising east in a slope that faces west, whose nodes' east edges, where no neighbour of
// their level was written, lie 50 units below the line between their corners: the crack rule
// broken. (Holes show where the sky lies behind them: in a slope facing the camera.)
void WriteCrackedMountain(const std::string& path) {
    auto height = [](float x, float z) {
        return 100.0f + 2.0f * std::clamp(x, 0.0f, 300.0f) + 10.0f * sinf(x / 37.0f) * sinf(z / 53.0f);
    };
    auto tolerance = [](int x0, int z0, int size) {
        const bool slope = x0 < 400 && x0 + size > -100 && z0 < 600 && z0 + size > -600;
        return slope ? 0.3f : 1000.0f;
    };
    TerrainBuilder::Build({height, tolerance, 3});
    int broken = 0;
    TestEnvironment::ForEachTerrainNode(TerrainMesh::GetRootCorner(), [&broken](const qcorner& record) {
        const int side = 2 << record.level;
        if (record.level > 8 || record.x0 + side >= 32768) return;
        if (TerrainMesh::FindNeighbour(TerrainMesh::East, record) != nullptr) return;
        uint16_t& east = record.square->height[TerrainMesh::EdgeHeight(TerrainMesh::East)];
        east = static_cast<uint16_t>(std::max(0, east - 800));
        ++broken;
    });
    ASSERT_GT(broken, 0);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string reason;
    ASSERT_TRUE(MountainWriter::WriteBareTerrain(
        path, [](FILE* file) { uint32_t code; return TerrainMesh::WriteTopography(file, &code); }, &reason))
        << reason;
}

TEST_F(BrenvaleTerrain, TheHoleCheckFindsTheHolesOfAMeshThatBreaksTheCrackRule) {
    ASSERT_NO_FATAL_FAILURE(WriteCrackedMountain(ProgramPath() + "/data/Cracked/Cracked.qvt"));
    Game::Clear();
    Game::LoadMountain("Cracked");
    GameLoop::SetCameraObject(&Camera());  // the load left the camera to the game
    ClearToMagenta();
    PlaceCamera({-250.0f, 250.0f, 0.0f}, XAxis);
    DrawFrame();
    const Holes found = FindHoles();
    SaveScene("terrain_cracked_fixture.png");
    EXPECT_GT(found.holes, 500);
}

TEST_F(BrenvaleTerrain, ARideDownTheEasiestRunStaysWithinTheTriangleBudget) {
    Config::SetInt("SurfaceNodeBuildLimit", 4);
    int most = 0;
    double sum = 0;
    const std::vector<std::pair<vec3, vec3>> path = RidePath(20.0f);
    ASSERT_GT(path.size(), 100u);
    for (const auto& [at, forward] : path) {
        const vec3 up = Normalised(YAxis - vec3::Dot(YAxis, forward) * forward);
        PlaceCamera(at, forward, up);
        DrawFrame();
        const int triangles = TerrainMesh::GetTriangleCount() + Model::GetTriangleCount();
        most = std::max(most, triangles);
        sum += triangles;
    }
    RecordProperty("most_triangles", most);
    RecordProperty("mean_triangles", static_cast<int>(sum / static_cast<double>(path.size())));
    printf("triangles per view along the ride: most %d, mean %.0f\n", most, sum / static_cast<double>(path.size()));
    EXPECT_LE(most, 45000);
}

}  // namespace
