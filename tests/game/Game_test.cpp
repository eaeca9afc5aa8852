// The game's registries: per-mountain function lists with their limits, run starters in run-index
// order and end triggers.
#include "game/Game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Error.h"

namespace {

std::vector<int> calls;
template <int N>
void Record() {
    calls.push_back(N);
}

class GameRegistries : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetFunctionLists();
        Game::ClearRuns();
        calls.clear();
    }
    void TearDown() override {
        Game::ResetFunctionLists();
        Game::ClearRuns();
    }
};

// Stand-ins: the registries only keep the pointers.
RunStarter* Starter(int n) { return reinterpret_cast<RunStarter*>(static_cast<uintptr_t>(0x1000 + 16 * n)); }
RunEndTrigger* Trigger(int n) { return reinterpret_cast<RunEndTrigger*>(static_cast<uintptr_t>(0x2000 + 16 * n)); }

std::string MessageOf(void (*action)()) {
    try {
        action();
    } catch (const Error& error) {
        return error.Message();
    }
    return "";
}

TEST_F(GameRegistries, EachListRunsInRegistrationOrder) {
    Game::RegisterInitFunction(Record<1>);
    Game::RegisterInitFunction(Record<2>);
    Game::RegisterPostLoadFunction(Record<3>);
    Game::RegisterClearFunction(Record<4>);
    Game::RunInitFunctions();
    Game::RunPostLoadFunctions();
    Game::RunClearFunctions();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GameRegistries, AHundredAndFirstFunctionIsRecordedAndReportedByTheCheck) {
    struct Case {
        void (*registerFunction)(Game::Function);
        const char* message;
    };
    const Case cases[] = {
        {Game::RegisterInitFunction, "InitFunctionCount exceeded."},
        {Game::RegisterClearFunction, "ClearFunctionCount exceeded."},
        {Game::RegisterPostLoadFunction, "PostLoadFunctionCount exceeded."},
    };
    for (const Case& c : cases) {
        Game::ResetFunctionLists();
        for (int i = 0; i < Game::MaxFunctions; ++i) c.registerFunction(Record<0>);
        EXPECT_NO_THROW(Game::CheckFunctionLists()) << c.message << ": a hundred fit";
        c.registerFunction(Record<1>);  // as a static initialiser would: no throw before main
        EXPECT_EQ(MessageOf(Game::CheckFunctionLists), c.message);
    }
}

TEST_F(GameRegistries, StartersSortByRunIndexAndTheirPlaceIsTheRunNumber) {
    Game::RegisterRunStarter(Starter(5), 5);
    Game::RegisterRunStarter(Starter(2), 2);
    Game::RegisterRunStarter(Starter(9), 9);
    Game::RegisterRunStarter(Starter(52), 5);  // an equal index keeps registration order
    ASSERT_EQ(Game::GetRunCount(), 4);
    const int indices[] = {2, 5, 5, 9};
    RunStarter* const starters[] = {Starter(2), Starter(5), Starter(52), Starter(9)};
    for (int run = 0; run < 4; ++run) {
        EXPECT_EQ(Game::GetRunIndex(run), indices[run]) << run;
        EXPECT_EQ(Game::GetRunStarter(run), starters[run]) << run;
    }
    EXPECT_EQ(Game::GetRunStarter(4), nullptr);
    EXPECT_EQ(Game::GetRunIndex(-1), -1);
}

TEST_F(GameRegistries, RunLimitsAndBadIndicesThrow) {
    EXPECT_EQ(MessageOf([] { Game::RegisterRunStarter(Starter(0), -1); }), "RegisterRunStarter(): invalid run index -1");
    for (int i = 0; i < Game::MaxRuns; ++i) Game::RegisterRunStarter(Starter(i), i);
    EXPECT_EQ(MessageOf([] { Game::RegisterRunStarter(Starter(21), 21); }), "RegisterRunStarter(): MAX_RUNS (20) exceeded.");
    for (int i = 0; i < Game::MaxEndTriggers; ++i) Game::RegisterRunEndTrigger(Trigger(i), i % 3 - 1);
    EXPECT_EQ(MessageOf([] { Game::RegisterRunEndTrigger(Trigger(51), 0); }), "MAX_END_TRIGGERS exceeded");
    EXPECT_EQ(Game::GetEndTriggerCount(), Game::MaxEndTriggers);
    EXPECT_EQ(Game::GetEndTrigger(4), Trigger(4));
    EXPECT_EQ(Game::GetEndTriggerRunIndex(4), 0);

    Game::ClearRuns();
    EXPECT_EQ(Game::GetRunCount(), 0);
    EXPECT_EQ(Game::GetEndTriggerCount(), 0);
}

}  // namespace
