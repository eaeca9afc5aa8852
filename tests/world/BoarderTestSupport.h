#pragma once
// What the boarder's tests share: ground built for each test (flat at a height unless a test
// gives its own), one surface type laid over the square of 1024 units about the origin, the
// surface types loaded from small images of their own, boarders made through the factory on
// figures without part meshes (or on the loaded mountain's figure), ticks and samples to drive
// them, and controllers and mode handlers that note what they see.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/Psd.h"
#include "game/UI.h"
#include "support/CoverageBytes.h"
#include "support/TestEnvironment.h"
#include "terrain/Surface.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/TerrainMesh.h"
#include "tools/lib/RideHarness.h"
#include "tools/lib/TerrainBuilder.h"
#include "world/Model.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace BoarderTest {

constexpr float GroundHeight = 100.0f;
// Surface types by coverage index.
constexpr uint8_t Forest = 0, Ice = 1, Hardpack = 3, Powder = 4;

// Counts the players entering its mode.
class EntryCounter : public UI::ModeHandler {
public:
    void Open(int) override { ++entries; }
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int, int, int) override {}
    int entries = 0;
};

// A controller that notes the sub-step samples it is run with.
class SampleRecorder : public Boarder::BoarderController {
public:
    explicit SampleRecorder(std::vector<InputSample>* samples) : samples(samples) {}
    void Reset() override {}
    void Update(Snowboarder&, const InputSample& sample, const Boarder::ControllerContext&, const float*,
                const BoarderFoot*, PoseTarget*) override {
        samples->push_back(sample);
    }
    std::vector<InputSample>* samples;
};

// The first figure in the loaded mountain's visual-model table; null when it names none.
inline StickMan* TableFigure() {
    for (int index = 1; Model::GetGModel(index) != nullptr; ++index)
        if (auto* figure = dynamic_cast<StickMan*>(Model::GetGModel(index))) return figure;
    return nullptr;
}

inline InputSample Sample(int time, int step) {
    InputSample sample{};
    sample.time = time;
    sample.step = step;
    sample.stepSeconds = static_cast<float>(step) * 0.001f;
    return sample;
}

class Ground : public ::testing::Test {
protected:
    void SetUp() override {
        Config::SetDefaults();
        Utility::SetDataPrefix("");
        {
            TestEnvironment::ScopedChdir inside(images.Path());
            const char* const names[] = {"forest", "ice", "granular", "hardpack", "powder", "rock", "sand", "asphalt", "water"};
            bitmap32 image(8, 8);
            std::fill(image.pixels, image.pixels + 64, 0xC0C0C0FFu);
            for (const char* name : names)
                for (const char* variant : {"0.psd", "1.psd"})
                    ASSERT_TRUE(PSD::WriteBitmap((std::string(name) + variant).c_str(), image, false));
            Surface::LoadTypes();
        }
        BuildGround([](float, float) { return GroundHeight; });
        LaySurface(Hardpack);
        GameLoop::SetTimeScale(1.0f);
    }
    void TearDown() override {
        Model::Clear();
        Snowboarder::ClearPlayerTable();
        RideHarness::ForgetFigures();
        for (int p = 0; p < UI::MaxPlayers; ++p) UI::SetModeForPlayer(UI::ModeIdle, 0, p);
        SetPlayerCount(1);
        SetCurrentPlayer(0);
        Terrain::Clear();
        TerrainMesh::Clear();
        Surface::FreeTypes();
        Config::SetDefaults();
    }

    static void BuildGround(const std::function<float(float, float)>& height) {
        TerrainBuilder::Build({height, [](int, int, int) { return 0.01f; }, 2});
    }
    // One surface type over |x|, |z| < 512.
    static void LaySurface(uint8_t type) {
        ASSERT_NO_FATAL_FAILURE(CoverageBytes::Load(CoverageBytes::Section({CoverageBytes::Uniform(128, 128, 4032, 4032, 3, type)})));
    }

    // A boarder of player made by the factory on a figure without part meshes (shared when
    // figure is given), among the player's moving objects, with the player in mode.
    static Snowboarder* NewBoarder(int player = 0, int mode = UI::ModePlaying, StickMan* figure = nullptr) {
        return RideHarness::NewBoarder(player, mode, figure);
    }

    // The boarder facing +x at location, at rest.
    static void PlaceAt(Snowboarder& boarder, const vec3& location) { boarder.Place(location, XAxis, ZeroVector); }

    // One tick of every player's moving objects, the tick's presses made its event window.
    static void Tick(const InputSample& sample) {
        Input::NextEventWindow();
        Model::UpdateObjects(sample);
    }

    TestEnvironment::TempDir images;
};

}  // namespace BoarderTest
