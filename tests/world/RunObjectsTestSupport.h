#pragma once
// What the tests of starts, finish lines and lifts share: the boarders' flat ground with the
// object loaders of those records registered, the run registry and the lift table emptied around
// each test, objects sections written through the records' writers and read back through
// Model::Load, and modes that note who enters them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/UI.h"
#include "support/RunObjectLoaders.h"
#include "world/BoarderTestSupport.h"
#include "world/FinishLine.h"
#include "world/Lift.h"
#include "world/LiftRide.h"
#include "world/StartLocation.h"
#include "world/WorldTestSupport.h"

namespace RunObjectsTest {

// A mode that notes each entry as "<mode> p<player>".
class NotingMode : public UI::ModeHandler {
public:
    NotingMode(int mode, std::vector<std::string>* log) : mode(mode), log(log) {}
    void Open(int) override { log->push_back(std::to_string(mode) + " p" + std::to_string(GetCurrentPlayer())); }
    void Close() override {}
    void Update(const InputSample&) override {}
    void MenuAction(int, int, int) override {}

private:
    int mode;
    std::vector<std::string>* log;
};

class Objects : public BoarderTest::Ground {
protected:
    void SetUp() override {
        BoarderTest::Ground::SetUp();
        Model::Open();
        Model::AddSModelLoader(SBox::TypeByte, SBox::Load);
        RunObjectLoaders::AddObjectLoaders();
        UI::ClearModeHandlers();
        for (int mode : {UI::ModePlaying, UI::ModeShowFinish}) {
            modes.push_back(std::make_unique<NotingMode>(mode, &entries));
            UI::RegisterModeHandler(mode, modes.back().get());
        }
        LiftRide::Register();
        Game::ClearRuns();
        LiftTable::Reset();
        ForgetCreatedFlags();
    }
    void TearDown() override {
        UI::MountainCleared();
        LiftTable::Clear();
        Game::ClearRuns();
        BoarderTest::Ground::TearDown();
        UI::ClearModeHandlers();
    }

    // Every player's created flag clear, as the end of each player's boarder leaves it.
    static void ForgetCreatedFlags() {
        const int current = GetCurrentPlayer();
        for (int player = 0; player < UI::MaxPlayers; ++player) {
            SetCurrentPlayer(player);
            delete new Snowboarder;
        }
        SetCurrentPlayer(current);
    }

    // An objects section of these records (each write gives false when it failed), read back.
    void LoadObjects(const std::vector<std::function<bool(FILE*)>>& records) {
        FILE* file = scratch.WithBytes("");
        ASSERT_TRUE(Model::WriteObjectCount(file, static_cast<uint32_t>(records.size())));
        for (const auto& record : records) ASSERT_TRUE(record(file));
        Model::Load(scratch.Rewound(), "objects.qvt");
    }
    // The Error message of loading these records; empty when they load.
    std::string LoadError(const std::vector<std::function<bool(FILE*)>>& records) {
        return WorldTest::ErrorOf([&] { LoadObjects(records); });
    }

    // One tick of every player's moving objects at time, step ms long, with lean and steering.
    static void TickAt(int time, int step = 20, float lean = 0.0f, float steer = 0.0f) {
        InputSample sample = BoarderTest::Sample(time, step);
        sample.state.lean = lean;
        sample.state.steer = steer;
        Tick(sample);
    }

    WorldTest::ScratchFile scratch;
    std::vector<std::string> entries;
    std::vector<std::unique_ptr<NotingMode>> modes;
};

}  // namespace RunObjectsTest
