/*
 * Measures rendering speed by flying a tester object, with the player camera on it, along a stored
 * path. Ticks and views share the work: Update waits, places the object and reports at the end,
 * while Render moves position on, once per view. The two meet in position, which Render leaves
 * alone until Update has lifted it from 0. One static handler holds the tester and the result.
 */
#include "game/PerfTest.h"

#include <cstdio>
#include <utility>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/ProgramState.h"
#include "core/View.h"
#include "game/UserCamera.h"
#include "overlay/Text.h"
#include "world/Model.h"

namespace PerfTest {
namespace {

constexpr int ResultX = 320, ResultY = 250;
constexpr uint32_t White = 0xFFFFFFFF;

class PerfTestUI : public UI::ModeHandler {
public:
    void Open(int) override {}
    void Close() override {}
    void Update(const InputSample&) override {}
    void MountainLoaded() override;
    void MountainCleared() override { tester = nullptr; }  // the object store frees it
    void Render(View& view) override;
    void MenuAction(int, int action, int) override {
        if (action == UI::ActionBack) RequestQuit();
    }

    PerfTester* tester = nullptr;
    bool showResult = false;
    float result = 0.0f;
};

PerfTestUI handler;

void DrawResult() {
    char number[Text::NumberTextSize];
    Text::FormatNumber(number, sizeof number, handler.result, 3, 1);
    Text::Draw(ResultX, ResultY, Text::MenusFont, Text::AlignRight, "AVG FPS ", White);
    Text::Draw(ResultX, ResultY, Text::MenusFont, Text::AlignLeft, number, White);
}

void Report(float result) {
    handler.result = result;
    handler.showResult = true;
    printf("Average FPS: %3.1f\n", result);
    fflush(stdout);  // whoever runs the benchmark reads it while the game shuts down
    if (Config::GetBool("PerfTestExit")) RequestQuit();
}

void RegisterWhenAsked() {
    if (Config::GetBool("PerfTest")) UI::RegisterModeHandler(UI::ModePerfTest, &handler);
}

const bool registered = (GameLoop::RegisterInitFunction(RegisterWhenAsked), true);

}  // namespace

// end is declared before path in the class, so it is computed from the argument before the move
// empties it. Load guarantees two points, so end is at least 1.
PerfTester::PerfTester(PerfTestPath::Path path)
    : end(static_cast<float>(path.points.size() - 1)), path(std::move(path)) {}

void PerfTester::Update(const InputSample& sample) {
    if (startTime == 0) {
        position = 0.0f;
        startTime = sample.time + WaitMs;
    }
    if (position < end) {
        // Leaving 0 is the signal that starts the flight: Render advances only a position above 0.
        if (position == 0.0f && sample.time > startTime) position = FirstStep;
        const PerfTestPath::Point pose = PerfTestPath::GetPoint(path, position);
        SetLocation(pose.position);
        matrix.R = quaternion::ToMatrix(pose.orientation);
    } else if (!done) {
        // The flight begins only after a tick later than startTime, so the time is never 0.
        const int views = GameLoop::GetViewCounter() - startView;
        // 600 views in 10000 ms give 60.
        Report(static_cast<float>(views) * 1000.0f / static_cast<float>(sample.time - startTime));
        done = true;
    }
}

void PerfTestUI::MountainLoaded() {
    tester = new PerfTester(PerfTestPath::Load());
    showResult = false;
    Model::AddDynamicObjectForPlayer(0, tester);
    UserCamera::SetTarget(tester);
    UserCamera::SetMode(0);
    UserCamera::SetViewMode(1);
}

void PerfTestUI::Render(View& view) {
    if (tester != nullptr && tester->position > 0.0f) {
        if (tester->startView == 0) tester->startView = view.viewCounter;
        // The step per view is fixed: with 100 points, end is 99 and the flight takes 300 views at
        // any frame rate.
        tester->position += PointsPerView;
    }
    if (showResult) DrawResult();
}

UI::ModeHandler& Handler() { return handler; }
PerfTester* GetTester() { return handler.tester; }
bool IsResultShown() { return handler.showResult; }
float GetResult() { return handler.result; }

}  // namespace PerfTest
