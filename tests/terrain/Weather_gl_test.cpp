// The weather in the running game loop: the flakes' count and triangles, the sky's colours and the
// dome fitted inside the far plane, the cloud canopies, the snow field fixed in the world, the
// debug key's reloads, and screenshots of the weather presets over Brenvale.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/Psd.h"
#include "core/Render.h"
#include "core/View.h"
#include "support/Feedback.h"
#include "support/MountainView.h"
#include "terrain/TerrainMeshQuery.h"
#include "terrain/Weather.h"
#include "tools/lib/RunsFile.h"
#include "world/Model.h"

namespace {

using TestWindow::CaptureFeedback;
using TestWindow::MountainView;
using TestWindow::Rgba;
using Polygon = std::vector<TestWindow::FeedbackCorner>;

// The boxes the sky and the snow round the cameras below are caught in.
constexpr float SkyExtent = 32768.0f, SnowExtent = 64.0f;

// A view from camera along +x, with the far pass's depth range out to far.
View ViewFrom(const vec3& camera, float far = 25000.0f) {
    // The camera looks along +x with y up. The snow tests pass 94.86833 as far, which still lies
    // beyond the fixed near distance of 85.3815.
    View view{};
    View::SetCamera(view, XAxis, YAxis, camera);
    View::SetFrustum(view, 97.0f, 640, 480, 640, 480);
    View::SetDepthRange(view, 85.3815f, far);
    return view;
}

// Feeds the weather's clock in game steps of 20 ms without drawing. A time that is not a multiple
// of 20 is rounded up to whole steps: 30 ms would run two of them.
void Tick(int ms) {
    for (int left = ms; left > 0; left -= 20) {
        InputSample sample{};
        sample.step = 20;
        sample.stepSeconds = 0.02f;
        Weather::UpdateClouds(sample);
    }
}

class WeatherInTheLoop : public MountainView {
protected:
    // The order matters: settings and image files are put back first, and only then does
    // weather_reset() rebuild the weather from them. The density, for one, is read at a reset, so
    // restoring it afterwards would leave this test's flakes in place.
    void TearDown() override {
        // The weather every test starts from: the defaults, the build's images.
        Config::SetFloat("FogDistance", 25000);
        Config::SetFloat("SnowDensity", 0.6f);
        Config::SetInt("Snowfall", 0);
        Config::SetInt("Clouds", 1);
        Config::SetInt("Fog", 1);
        Config::SetInt("F4Pressed", 0);
        GameLoop::SetTimeScale(1);
        remove(Data("Fixture/skydome.psd").c_str());
        EXPECT_TRUE(Lua::DoString("weather_reset()"));
        MountainView::TearDown();
    }

    static std::string Data(const std::string& name) { return ProgramPath() + "/data/" + name; }

    // The camera at position looking along +x, raised by pitch (its tangent) about the z axis: unit
    // axes, as a camera's are (the frustum's world planes assume them).
    static void LookUp(const vec3& position, float pitch) {
        // This is the cosine of the pitch angle. A pitch of 1 gives 0.7071, so the view direction
        // is (0.7071, 0.7071, 0) and the up axis (-0.7071, 0.7071, 0), square to each other.
        const float across = 1.0f / sqrtf(1.0f + pitch * pitch);
        PlaceCamera(position, {across, pitch * across, 0}, {-pitch * across, across, 0});
    }

    // Writes an image one pixel high, with colours as 0xRRGGBBAA. A failed ASSERT here only leaves
    // this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as
    // well.
    static void WriteImage(const std::string& name, const std::vector<uint32_t>& row) {
        bitmap32 image(static_cast<int>(row.size()), 1);
        for (size_t i = 0; i < row.size(); ++i) image.pixels[i] = row[i];
        ASSERT_TRUE(PSD::WriteBitmap(Data(name).c_str(), image, false));
    }

    // The world positions of the flakes RenderSnow draws from the camera: the first corner of each
    // quad, which GL hands back as two triangles.
    static std::vector<vec3> Flakes(const vec3& camera, bool advance) {
        // With advance set, the call also moves the field on to the camera and the time passed;
        // without it, it draws as a second view does. Flakes come back in the same order on each
        // call, so index i can be compared between two results.
        const View view = ViewFrom(camera, 94.86833f);
        const std::vector<Polygon> triangles = CaptureFeedback([&] { Weather::RenderSnow(view, advance); }, SnowExtent);
        std::vector<vec3> corners;
        for (size_t i = 0; i < triangles.size(); i += 2) corners.push_back(triangles[i].front().point);
        return corners;
    }
};

TEST_F(WeatherInTheLoop, FlakeCountsFollowTheDensityAndEachFlakeCountsAsAModelTriangle) {
    // The flakes fill a cube 14 units wide, 2744 cubic units, and the count is density times
    // volume, truncated: 0.6 gives 1646.4 and so 1646. A density of 5 would give 13720 and is held
    // to 10000.
    const std::pair<float, int> densities[] = {{0.0f, 0}, {0.6f, 1646}, {5.0f, 10000}};
    for (const auto& [density, flakes] : densities) {
        Config::SetFloat("SnowDensity", density);
        ASSERT_TRUE(Lua::DoString("weather_reset()"));
        EXPECT_EQ(Weather::GetFlakeCount(), flakes) << density;
    }

    Config::SetFloat("SnowDensity", 0.6f);
    ASSERT_TRUE(Lua::DoString("weather_reset()"));
    DrawFrame();
    EXPECT_EQ(Model::GetTriangleCount(), 0) << "no snow while \"Snowfall\" is off";
    // The setting takes effect at the next frame without a reset, unlike the density. A flake is
    // drawn as a quad but adds only one to the triangle count.
    Config::SetInt("Snowfall", 1);
    DrawFrame();
    EXPECT_EQ(Model::GetTriangleCount(), 1646) << "the fixture mountain has no objects: only the flakes";
}

TEST_F(WeatherInTheLoop, AMissingSnowflakeImageFromAScriptIsAConsoleLine) {
    const std::string image = Data("snowflake.psd"), away = Data("snowflake.away");
    ASSERT_EQ(rename(image.c_str(), away.c_str()), 0);
    const bool ran = Lua::DoString("weather_reset()");
    // The image goes back before anything is checked, so a failed expectation can't leave the
    // later tests without their snowflake.
    ASSERT_EQ(rename(away.c_str(), image.c_str()), 0);
    EXPECT_FALSE(ran);
    EXPECT_NE(TestWindow::LastConsoleLine().find("Can't open snowflake.psd"), std::string::npos)
        << TestWindow::LastConsoleLine();
    EXPECT_EQ(Weather::GetFlakeCount(), 0) << "no flakes without their image";
    Config::SetInt("Snowfall", 1);
    DrawFrame();  // the game goes on
}

TEST_F(WeatherInTheLoop, TheDomeTakesItsRingsColoursFromTheImageAndFitsInsideTheFarPlane) {
    const uint32_t row[] = {0x102030FF, 0x405060FF, 0x708090FF, 0xA0B0C0FF};
    // Four pixels for fifteen rings: ring 0 takes the first pixel, ring 3 the last, and the rings
    // above repeat the last. The first pixel also becomes the fog colour, so the dome's lowest
    // ring meets the fog without a seam.
    ASSERT_NO_FATAL_FAILURE(WriteImage("sky4.psd", {row[0], row[1], row[2], row[3]}));
    ASSERT_TRUE(Lua::DoString("weather_reset('sky4.psd')"));
    const float* fog = Weather::GetFogColor();
    EXPECT_NEAR(fog[0], 0x10 / 255.0f, 1e-6f);
    Config::SetInt("Clouds", 0);
    const vec3 camera = {100, 800, -50};
    for (float far : {25000.0f, 5000.0f, 600.0f}) {
        SCOPED_TRACE(far);
        const View view = ViewFrom(camera, far);
        const std::vector<Polygon> polygons = CaptureFeedback([&] { Weather::RenderSky(view); }, SkyExtent);
        // A strip of 13 pairs closes a band of 12 quads, or 24 triangles, and a fan of 12 vertices
        // gives 10. The total is 20 + 336 = 356, and it must not depend on the far distance.
        EXPECT_EQ(polygons.size(), 2u * 10 + 14u * 24) << "two fans of 12 and 14 strips of 13 pairs";
        // No vertex is farther from the camera than the dome's radius plus the 400 its centre lies
        // below the camera, so shrinking 20400 to 98% of far keeps everything inside. At 25000 the
        // dome keeps its full size; at 5000 the scale is about 0.24 and at 600 about 0.029.
        const float scale = std::min(1.0f, 0.98f * far / (20000.0f + 400.0f));
        std::map<int, int> ringVertices;
        for (const Polygon& polygon : polygons) {
            for (const TestWindow::FeedbackCorner& v : polygon) {
                const vec3 offset = v.point - camera;
                ASSERT_LT(vec3::Magnitude(offset), far) << "inside the far plane";
                const vec3 dome = offset * (1.0f / scale) + vec3{0, 400, 0};  // about its centre, unscaled
                // Rings are 5 degrees (0.0872665) apart on an ellipsoid 20000 wide and 6000 high,
                // so the height alone tells the ring. The clamp to 1 keeps a rounding error from
                // taking asinf out of its domain.
                const int ring = static_cast<int>(lroundf(asinf(std::min(dome.y / 6000.0f, 1.0f)) / 0.0872665f));
                ASSERT_NEAR(dome.y, 6000.0f * sinf(ring * 0.0872665f), 2.0f);
                ASSERT_NEAR(hypotf(dome.x, dome.z), 20000.0f * cosf(ring * 0.0872665f), 4.0f);
                // A ring has 12 vertices, 30 degrees (0.5235988) apart, and is turned 15 degrees
                // against the ring below. With that turn taken off, a whole number of steps must
                // remain; atan2f wrapping round changes it by 12 whole steps and does no harm.
                const float steps = atan2f(-dome.z, dome.x) / 0.5235988f - ring * 0.5f;
                ASSERT_NEAR(steps, lroundf(steps), 0.002f) << "ring " << ring << ": half a step against the one below";
                const uint32_t expected = row[std::min(ring, 3)];
                ASSERT_NEAR(v.colour[0], (expected >> 24) / 255.0f, 0.003f) << "ring " << ring;
                ASSERT_NEAR(v.colour[2], ((expected >> 8) & 0xFF) / 255.0f, 0.003f) << "ring " << ring;
                ++ringVertices[ring];
            }
        }
        EXPECT_EQ(ringVertices.size(), 15u) << "rings 0 to 14, up to 70 degrees";
    }
    // Drawing the sky must leave fog, depth test and depth writes on, or whatever is drawn after
    // it would come out wrong.
    EXPECT_TRUE(TestWindow::IsEnabled(GL_FOG)) << "fog is on again for what the far pass draws next";
    EXPECT_TRUE(TestWindow::IsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
}

TEST_F(WeatherInTheLoop, CloudsDrawOneCanopyOrTwoThatStayOverTheWorld) {
    const vec3 camera = {5000, 800, 3000};
    const View view = ViewFrom(camera);
    // The canopies follow the dome in the drawing order, so their polygons are found by offset.
    // Each has 9 strips of 9 quads, which makes 162 triangles.
    const size_t dome = 2 * 10 + 14 * 24, canopy = 9 * 18;
    for (int clouds : {0, 1, 2, 3}) {
        Config::SetInt("Clouds", clouds);
        const std::vector<Polygon> polygons = CaptureFeedback([&] { Weather::RenderSky(view); }, SkyExtent);
        // A setting of 3 must still draw two canopies.
        EXPECT_EQ(polygons.size(), dome + canopy * std::min(clouds, 2)) << clouds;
        if (clouds != 2) continue;
        for (size_t layer = 0; layer < 2; ++layer) {
            float lowest = 1e9f, highest = -1e9f, west = 1e9f, east = -1e9f;
            for (size_t i = dome + layer * canopy; i < dome + (layer + 1) * canopy; ++i) {
                for (const TestWindow::FeedbackCorner& v : polygons[i]) {
                    lowest = std::min(lowest, v.point.y);
                    highest = std::max(highest, v.point.y);
                    west = std::min(west, v.point.x);
                    east = std::max(east, v.point.x);
                }
            }
            // The camera stands at x 5000, so a canopy that followed it would reach from -20000 to
            // 30000.
            EXPECT_NEAR(west, -25000.0f, 5.0f) << "the canopy does not follow the camera sideways";
            EXPECT_NEAR(east, 25000.0f, 5.0f);
            const float height = layer == 0 ? 4000.0f : 2000.0f;
            // The canopy is a paraboloid, height * (1 - u * u - v * v) above y 400, with u and v
            // from -1 to 1. Ten vertices a side leave none in the middle; the nearest have u and v
            // of 1/9, hence 2/81. The first layer peaks at about 4301, the second at about 2351,
            // and at the corners the term becomes -height.
            EXPECT_NEAR(highest, 400.0f + height * (1.0f - 2.0f / 81.0f), 5.0f) << "next to the middle";
            EXPECT_NEAR(lowest, 400.0f - height, 5.0f) << "down at the corners";
        }
    }
}

TEST_F(WeatherInTheLoop, TheSnowFieldStaysInTheWorldAsTheCameraMovesAndFallsInGameTime) {
    Config::SetFloat("SnowDensity", 0.01f);
    Config::SetInt("Snowfall", 1);
    ASSERT_TRUE(Lua::DoString("weather_reset()"));
    // 0.01 * 2744 is 27.44, truncated to 27: few enough to follow one by one.
    ASSERT_EQ(Weather::GetFlakeCount(), 27);
    vec3 camera = {10, 20, 30};
    std::vector<vec3> before = Flakes(camera, true);
    ASSERT_EQ(before.size(), 27u);
    // The same flakes in the world: equal but for whole cubes, and inside the cube round the camera.
    auto expectSameField = [&](const std::vector<vec3>& after, const vec3& shift, const char* what) {
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            const vec3 moved = after[i] - before[i] - shift;
            // A flake that leaves the cube comes back on the other side, 14 units away, and that
            // is the one jump allowed. A difference of -13.998 rounds to -1 cube and leaves 0.002,
            // which passes; a flake dragged along with the camera by 3.3 would leave 3.3.
            for (float d : {moved.x, moved.y, moved.z}) ASSERT_NEAR(d - 14.0f * nearbyintf(d / 14.0f), 0.0f, 0.01f) << what << " " << i;
            const vec3 inCube = after[i] - camera + vec3{7, 7, 7};
            for (float c : {inCube.x, inCube.y, inCube.z}) {
                ASSERT_GE(c, -0.001f) << what << " " << i;
                ASSERT_LT(c, 14.001f) << what << " " << i;
            }
        }
    };
    // The steps cover moves inside a cube, across nearly three cubes at once (-40.25), a tiny one,
    // and one of just over two cubes in height (28.1), so wrapping by a single cube is not enough.
    const vec3 steps[] = {{3.3f, -1.2f, 5.7f}, {-40.25f, 9.5f, 0.125f}, {0.01f, 0, -0.02f}, {13.9f, 28.1f, -7}};
    for (const vec3& step : steps) {
        camera = camera + step;
        const std::vector<vec3> after = Flakes(camera, true);
        expectSameField(after, ZeroVector, "moving");
        before = after;
    }
    // This view stands 5 units away but must not pull the field over to it: the next check still
    // finds the flakes in the cube round the original camera.
    EXPECT_TRUE(Flakes(camera + vec3{5, 0, 0}, false).size() == before.size()) << "a second view moves nothing";
    expectSameField(Flakes(camera, false), ZeroVector, "a second view");

    // The ticks only add up time; the fall appears at the next draw that advances. Half a second
    // gives 0.5 units, so flakes fall one unit a second.
    Tick(500);
    std::vector<vec3> after = Flakes(camera, true);
    expectSameField(after, {0, -0.5f, 0}, "half a second's fall");
    before = after;

    GameLoop::SetTimeScale(0);
    Tick(2000);
    after = Flakes(camera, true);
    expectSameField(after, ZeroVector, "frozen game time");
    GameLoop::SetTimeScale(1);
    // Game time runs again, but no tick has come since. If the two frozen seconds had only been
    // put aside, the flakes would drop by 2 here.
    expectSameField(Flakes(camera, true), ZeroVector, "the frozen time was discarded");
}

TEST_F(WeatherInTheLoop, TheFlakesAreTheirImagesSizeAcrossTheCamerasAxes) {
    bitmap32 flake(16, 16);
    for (int i = 0; i < 256; ++i) flake.pixels[i] = 0xFFFFFFFFu;
    // The resolution stored in the file sets the flake's size in the world: 16 pixels are to
    // measure 6 cm. The mountain's own folder is searched before the common image, so this file
    // wins.
    ASSERT_TRUE(PSD::WriteBitmap(Data("Fixture/snowflake.psd").c_str(), flake, true, PSD::PixelsPerInchFor(16, 6.0f)));
    Config::SetFloat("SnowDensity", 0.001f);
    Config::SetInt("Snowfall", 1);
    const View view = ViewFrom({0, 0, 0}, 94.86833f);
    CaptureFeedback([&] { Weather::RenderSnow(view, false); }, SnowExtent);  // the renderer's first build
    ASSERT_TRUE(Lua::DoString("weather_reset()"));
    // The size was read at the reset, so the file is no longer needed. It is removed before the
    // next ASSERT because TearDown doesn't do so and a leftover would change the flakes of later
    // tests.
    remove(Data("Fixture/snowflake.psd").c_str());
    ASSERT_EQ(Weather::GetFlakeCount(), 2);
    const std::vector<Polygon> triangles = CaptureFeedback([&] { Weather::RenderSnow(view, false); }, SnowExtent);
    ASSERT_EQ(triangles.size(), 4u) << "a quad a flake, in two triangles";
    const Polygon& half = triangles.front();  // corners 0, 1 and 3
    // The triangle holds corners 0, 1 and 3 of the quad, so both edges start at corner 0: towards
    // 1 across, towards 3 up.
    const vec3 across = half[1].point - half[0].point, up = half[2].point - half[0].point;
    EXPECT_NEAR(vec3::Magnitude(across), 0.06f, 1e-3f) << "6 cm";
    EXPECT_NEAR(vec3::Magnitude(up), 0.06f, 1e-3f);
    EXPECT_NEAR(up.y, 0.06f, 1e-3f) << "up the camera's y axis";
    EXPECT_NEAR(across.x, 0.0f, 1e-3f) << "across it, square to its view along x";
}

TEST_F(WeatherInTheLoop, TheDebugKeyReloadsTheSkyAndTheFlakesAndTheSkyReopensAClosedWeather) {
    ASSERT_NO_FATAL_FAILURE(WriteImage("Fixture/skydome.psd", {0x204060FF}));
    const View view = ViewFrom({0, 0, 0});
    // The new image is already on disk, but drawing alone must not read it.
    Weather::RenderSky(view);
    EXPECT_NE(Weather::GetFogColor()[0], 0x20 / 255.0f) << "read only at a reset";
    Config::SetFloat("SnowDensity", 0.1f);
    // The setting stays on for both calls below, so the sky and the flakes are each drawn once
    // with the key down. 0.1 * 2744 gives the 274 flakes expected after it.
    Config::SetInt("F4Pressed", 1);
    CaptureFeedback(
        [&] {
            Weather::RenderSky(view);
            Weather::RenderSnow(view, true);
        },
        SkyExtent);
    EXPECT_NEAR(Weather::GetFogColor()[0], 0x20 / 255.0f, 1e-6f) << "Ctrl+F4 reloads the mountain's skydome.psd";
    EXPECT_EQ(Weather::GetFlakeCount(), 274) << "and rebuilds the flakes";
    Config::SetInt("F4Pressed", 0);

    Weather::Close();
    // With the function gone from Lua, the last call can only succeed if RenderSky registered it
    // again while reopening the weather.
    ASSERT_TRUE(Lua::DoString("weather_reset = nil"));
    CaptureFeedback([&] { Weather::RenderSky(view); }, SkyExtent);
    EXPECT_TRUE(Lua::DoString("weather_reset()")) << "the sky opened the weather again";
}

TEST_F(WeatherInTheLoop, TheDomeShowsAtAFogDistanceOf5000AndAt300TheBackgroundIsTheFogColour) {
    Config::SetInt("Clouds", 0);
    LookUp({0, 300, 0}, 0.2f);  // a little above the horizon
    Config::SetFloat("FogDistance", 5000);
    // The reset comes after the change of fog distance and before the frame, here and again below.
    Weather::Reset();
    DrawFrame();
    SaveScene("weather_fog5000.ppm");
    const float* fog = Weather::GetFogColor();
    // The colour comes as floats from 0 to 1 and the screen holds bytes, so it is scaled and
    // rounded to nearest.
    const Rgba fogColour = {static_cast<int>(fog[0] * 255 + 0.5f), static_cast<int>(fog[1] * 255 + 0.5f),
                            static_cast<int>(fog[2] * 255 + 0.5f), 255};
    const Rgba top = ScenePixel(320, 5);
    EXPECT_GT(abs(top.r - fogColour.r) + abs(top.b - fogColour.b), 60) << "the dome's upper rings, not the cleared frame";

    LookUp({0, 300, 0}, 1.0f);  // 45 degrees up: nothing but sky in view
    Config::SetFloat("FogDistance", 300);
    Weather::Reset();
    DrawFrame();
    long fogPixels = 0;
    float x, y;
    FindColoured(fogColour, 1, &x, &y, &fogPixels);
    // All 307200 pixels have to match, so any ground in view or any piece of dome or cloud would
    // fail the test.
    EXPECT_EQ(fogPixels, 640L * 480L) << "no sky drawn: the frame is cleared to the fog colour";
}

// Brenvale under each preset, from the top of a run looking along it and a little up.
class WeatherPresets : public WeatherInTheLoop {
protected:
    std::string Mountain() const override { return "Brenvale"; }
    void TearDown() override {
        // The clear preset runs first and the base class after it, so a setting the script changes
        // is still put back to its default.
        EXPECT_TRUE(Lua::DoFile("clear.lua"));
        WeatherInTheLoop::TearDown();
    }

    // The mean red, green and blue of the scene's top quarter, where the sky is.
    static std::vector<double> SkyMean() {
        std::vector<double> mean(3, 0.0);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 640; ++x) {
                const Rgba p = ScenePixel(x, y);
                mean[0] += p.r;
                mean[1] += p.g;
                mean[2] += p.b;
            }
        // Divides the sums by the 76800 pixels of the top quarter, leaving means from 0 to 255.
        for (double& m : mean) m /= 640.0 * 120.0;
        return mean;
    }
};

TEST_F(WeatherPresets, EachPresetGivesItsOwnSkyOverBrenvale) {
    std::vector<RunsFile::Run> runs;
    std::string reason;
    ASSERT_TRUE(RunsFile::Read(Data("Brenvale/Brenvale.runs"), &runs, &reason)) << reason;
    const RunsFile::Run* valley = RunsFile::Find(runs, "Valley Trail");
    ASSERT_NE(valley, nullptr);
    const RunsFile::Point& start = valley->centre.front();  // which runs east
    const float x = static_cast<float>(start.x), z = static_cast<float>(start.z);
    // The camera is placed 20 above the ground at the run's first point, since the mountain's
    // height there is not known in advance, and looks up by about 6 degrees.
    LookUp({x, TerrainMesh::GetHeight(x, z) + 20, z}, 0.1f);
    std::map<std::string, std::vector<double>> means;
    std::map<std::string, float> horizons;  // red less blue of the fog colour
    for (const char* preset : {"clear", "sunset", "snowing", "whiteout"}) {
        SCOPED_TRACE(preset);
        ASSERT_TRUE(Lua::DoFile((std::string(preset) + ".lua").c_str()));
        // Several frames with time between them let the preset settle before the picture is taken
        // and measured.
        for (int frame = 0; frame < 3; ++frame) {
            Tick(40);
            DrawFrame();
        }
        SaveScene(std::string("weather_") + preset + ".ppm");
        means[preset] = SkyMean();
        horizons[preset] = Weather::GetFogColor()[0] - Weather::GetFogColor()[2];
    }
    for (auto a = means.begin(); a != means.end(); ++a) {
        // Starting after a compares each pair once: six pairs for the four presets. The
        // differences of the three channel means are added up, so two skies may share one channel
        // and still pass.
        for (auto b = std::next(a); b != means.end(); ++b) {
            double difference = 0;
            for (int c = 0; c < 3; ++c) difference += fabs(a->second[c] - b->second[c]);
            EXPECT_GT(difference, 20.0) << a->first << " and " << b->first;
        }
    }
    // These last checks tie a preset to its look; the pairs above would also pass if two presets
    // were swapped.
    for (double channel : means["whiteout"]) EXPECT_GT(channel, 200.0) << "a whiteout is white";
    EXPECT_GT(horizons["sunset"], 0.3f) << "an orange horizon at sunset";
    EXPECT_GT(means["clear"][2], means["clear"][0] + 20) << "a blue day";
}

}  // namespace
