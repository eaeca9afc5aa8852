// The regions and the weather in the mountain load: Brenvale's gates come with it and go with
// Game::Clear, a ride down its Couloir brings the snow in, each load resets the weather from the
// mountain's own sky image first and ends in the default weather.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/Lua.h"
#include "core/Psd.h"
#include "game/Game.h"
#include "game/MountainLoad.h"
#include "support/FixtureMountain.h"
#include "support/TestWindow.h"
#include "terrain/Regions.h"
#include "terrain/Weather.h"
#include "tools/lib/BrenvaleRegions.h"
#include "tools/lib/RunsFile.h"

namespace {

using MountainWeather = TestWindow::EmptyWorldWindow;

TEST_F(MountainWeather, BrenvalesGatesComeWithItAndTheCouloirBringsTheSnow) {
    AddBrenvaleLoaders();
    Game::LoadMountain("Brenvale");
    std::vector<RunsFile::Run> runs;
    std::string reason;
    ASSERT_TRUE(RunsFile::Read(directory.File("data/Brenvale/Brenvale.runs"), &runs, &reason)) << reason;
    // Each run brings the same number of gates, and there is one region besides them. With 4 runs
    // and 3 gates a run, for example, it would be 13.
    EXPECT_EQ(Regions::GetCount(), static_cast<int>(runs.size()) * BrenvaleRegions::GatesPerRun + 1);
    EXPECT_EQ(Config::GetFloat("Cloud0XSpeed"), 30) << "the load ended in the default weather";
    EXPECT_FALSE(Config::GetBool("Snowfall"));

    // Points into runs, which must not change from here on. If several runs were Expert the last
    // would be taken, and none at all ends the test at the assertion.
    const RunsFile::Run* couloir = nullptr;
    for (const RunsFile::Run& run : runs)
        if (run.difficulty == RunsFile::Difficulty::Expert) couloir = &run;
    ASSERT_NE(couloir, nullptr);
    // Rides the centre line as a chain of segments, each from one point to the next, so no gate
    // across the line falls between two checks. It starts at 1 because a segment needs a point
    // before it.
    for (size_t i = 1; i < couloir->centre.size(); ++i) {
        const RunsFile::Point& a = couloir->centre[i - 1];
        const RunsFile::Point& b = couloir->centre[i];
        Regions::CheckCrossing(nullptr, {static_cast<float>(a.x), 0, static_cast<float>(a.z)},
                               {static_cast<float>(b.x), 0, static_cast<float>(b.z)});
    }
    EXPECT_EQ(std::string(Console::GetLine(2)), "Through Brenvale Couloir, gate 3 of 3.") << "above print's line feed";
    // Snowfall was off after the load, so the ride is what turned it on.
    EXPECT_TRUE(Config::GetBool("Snowfall")) << "snowing.lua ran";
    EXPECT_EQ(Weather::GetFogDistance(), 2500);
    EXPECT_EQ(Weather::GetFlakeCount(), 5488);

    Game::Clear();
    EXPECT_EQ(Regions::GetCount(), 0);
    EXPECT_TRUE(Lua::DoFile("clear.lua"));
}

TEST_F(MountainWeather, EachLoadResetsTheSkyFromTheMountainsOwnImageFirst) {
    ASSERT_NO_FATAL_FAILURE(TestEnvironment::WriteEmptyMountain(directory.Path(), "Dusk"));
    bitmap32 sky(15, 1);
    // Red is in the top byte and the opaque alpha in the lowest. All 15 pixels are alike, so the
    // fog takes this colour whichever pixel it is read from.
    for (int i = 0; i < 15; ++i) sky.pixels[i] = 0x402010FFu;
    ASSERT_TRUE(PSD::WriteBitmap(directory.File("data/Dusk/skydome.psd").c_str(), sky, false));
    // Set before the load, because the load's weather reset is what carries the value into
    // Weather.
    Config::SetFloat("FogDistance", 7000);
    Game::LoadMountain("Dusk");
    EXPECT_NEAR(Weather::GetFogColor()[0], 0x40 / 255.0f, 1e-6f) << "Dusk's own sky";
    EXPECT_EQ(Weather::GetFogDistance(), 7000);
    EXPECT_EQ(Regions::GetCount(), 0) << "an empty regions section";
    Game::Clear();
    // A different distance from Dusk's, so a load that didn't reset the weather would still show
    // 7000 and fail below.
    Config::SetFloat("FogDistance", 25000);
    Game::LoadMountain(TestEnvironment::FixtureMountainName);
    // Dusk's image lies in its own directory, so it must stop counting once another mountain is
    // loaded.
    EXPECT_NE(Weather::GetFogColor()[0], 0x40 / 255.0f) << "the shared sky again";
    EXPECT_EQ(Weather::GetFogDistance(), 25000);
}

}  // namespace
