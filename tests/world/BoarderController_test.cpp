// The composite of the boarder's controllers: blending by weight (a mean of two, a single value
// passing through, untouched targets as they were, later children starting from the blend),
// the state blocks chained in order, the mouse steering settings read once a tick and published
// by the update, and the boarder's controller with its seven children.
#include "world/BoarderController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "world/Snowboarder.h"

namespace {

using Boarder::CompositeController;

// Sets one target to a value at a weight, notes the value it started from, and keeps a block of
// state bytes.
class Setter : public Boarder::BoarderController {
public:
    Setter(int index, float value, float weight, int stateBytes = 0)
        : index(index), value(value), weight(weight), state(static_cast<size_t>(stateBytes)) {}
    void Reset() override { ++resets; }
    void Update(Snowboarder&, const InputSample&, const Boarder::ControllerContext&, const float*, const BoarderFoot*,
                PoseTarget targets[]) override {
        // What the composite handed over is noted before it is overwritten, so a test can see
        // which value and weight this child started from.
        seen = targets[index].value;
        seenWeight = targets[index].weight;
        targets[index] = {value, weight};
    }
    int StateSize() const override { return static_cast<int>(state.size()); }
    int SaveState(uint8_t* buffer, int offset) const override {
        // The block begins at offset, not at the buffer's start. The returned size tells the
        // caller where the next child's block goes.
        std::copy(state.begin(), state.end(), buffer + offset);
        return StateSize();
    }
    int LoadState(const uint8_t* buffer, int offset) override {
        std::copy(buffer + offset, buffer + offset + state.size(), state.begin());
        return StateSize();
    }

    int index;
    float value, weight;
    std::vector<uint8_t> state;
    // NAN equals nothing, not even itself, so a child that was never updated fails the comparisons
    // instead of passing by chance.
    float seen = NAN, seenWeight = NAN;
    int resets = 0;
};

struct Targets {
    Targets() {
        // Each target begins at weight 1, so one that no child touched can be told by its midpoint
        // and that weight still being there.
        for (int i = 0; i < BoarderPose::Count; ++i) t[i] = {BoarderPose::Midpoint(i), 1.0f};
    }
    PoseTarget t[BoarderPose::Count];
};

void UpdateOnce(CompositeController& composite, PoseTarget targets[]) {
    Snowboarder boarder;
    const InputSample sample{};
    const Boarder::ControllerContext context{};
    composite.Update(boarder, sample, context, boarder.pose, boarder.feet, targets);
}

Setter* Add(CompositeController& composite, int index, float value, float weight, int stateBytes = 0) {
    auto child = std::make_unique<Setter>(index, value, weight, stateBytes);
    // The pointer is taken before the move, which hands the child to the composite. It stays good
    // for as long as the composite lives.
    Setter* raw = child.get();
    composite.Add(std::move(child));
    return raw;
}

TEST(CompositeController, ChildrenBlendByWeightAndEachStartsFromTheBlendBeforeIt) {
    CompositeController composite;
    Setter* first = Add(composite, 3, 1.0f, 0.5f);
    Setter* second = Add(composite, 3, 4.0f, 1.0f);
    // The sole child on target 7: 0.25 · 0.3 / 0.25 gives back 0.3, so a low weight does not pull
    // the value towards the midpoint.
    Add(composite, 7, 0.3f, 0.25f);
    Targets targets;
    UpdateOnce(composite, targets.t);
    EXPECT_FLOAT_EQ(first->seen, BoarderPose::Midpoint(3)) << "the value given";
    // The caller's weight of 1 is hidden from the child. Were it passed on, the value from before
    // would count as a contribution.
    EXPECT_EQ(first->seenWeight, 0.0f) << "at weight 0";
    EXPECT_FLOAT_EQ(second->seen, 1.0f) << "the first child's blend";
    EXPECT_FLOAT_EQ(targets.t[3].value, 3.0f) << "(0.5 · 1 + 1 · 4) / 1.5";
    EXPECT_FLOAT_EQ(targets.t[7].value, 0.3f) << "a single value passes through";
    EXPECT_FLOAT_EQ(targets.t[4].value, BoarderPose::Midpoint(4)) << "untouched";
    EXPECT_EQ(targets.t[4].weight, 1.0f);
}

TEST(CompositeController, ABlendedTargetOfWeightZeroGetsWeightOneAndATinyWeightChangesNothing) {
    CompositeController composite;
    // Half of the 0.0001 that a target's weights must exceed to have an effect. The second child's
    // 0.3 is well above it.
    Add(composite, 2, 0.6f, 0.00005f);
    Add(composite, 5, -0.2f, 0.3f);
    Targets targets;
    // Both start at weight 0, unlike the other targets, so that the weight of 1 checked below can
    // only have been set by the blend.
    targets.t[5].weight = 0.0f;
    targets.t[2].weight = 0.0f;
    UpdateOnce(composite, targets.t);
    EXPECT_FLOAT_EQ(targets.t[2].value, BoarderPose::Midpoint(2)) << "a weight sum of 0.0001 or less sets nothing";
    EXPECT_EQ(targets.t[2].weight, 0.0f);
    EXPECT_FLOAT_EQ(targets.t[5].value, -0.2f);
    EXPECT_EQ(targets.t[5].weight, 1.0f);
}

TEST(CompositeController, StateBlocksFollowOneAnotherInTheChildrensOrder) {
    CompositeController composite;
    Setter* a = Add(composite, 0, 0, 0, 3);
    // A child without state between two that have some: it must add nothing and not shift the
    // block after it.
    Add(composite, 0, 0, 0, 0);
    Setter* c = Add(composite, 0, 0, 0, 5);
    ASSERT_EQ(composite.StateSize(), 8);
    a->state = {1, 2, 3};
    c->state = {4, 5, 6, 7, 8};
    // Two bytes more than the state needs. Saving at offset 2 must leave the first two at zero,
    // which shows that the offset is kept.
    uint8_t block[10] = {};
    EXPECT_EQ(composite.SaveState(block, 2), 8);
    const uint8_t expected[10] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(std::equal(block, block + 10, expected));
    // Cleared so that the values found after loading come from the block and not from before.
    a->state = {0, 0, 0};
    c->state = {0, 0, 0, 0, 0};
    EXPECT_EQ(composite.LoadState(block, 2), 8);
    EXPECT_EQ(a->state, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(c->state, (std::vector<uint8_t>{4, 5, 6, 7, 8}));
    composite.Reset();
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(c->resets, 1);
}

TEST(CompositeController, MouseSteeringIsReadOnceATickAndPublishedByTheUpdate) {
    // The settings are global: they start from the defaults here and are put back at the end for
    // the tests that follow.
    Config::SetDefaults();
    // Steering is on when forced, or when both the setting and fullscreen are on. The scale is 5 ·
    // exp(0.5886667 · (10 - sensitivity)) with the sensitivity held to 1 to 10: 10 gives 5, 5
    // gives about 95, and -3 counts as 1 and gives about 1000. It is published even while steering
    // is off.
    const struct {
        int mouseSteering, fullscreen, force;
        float sensitivity;
        bool on;
        float scale;
    } cases[] = {
        {1, 0, 0, 10, false, 5.0f},
        {1, 1, 0, 10, true, 5.0f},
        {0, 0, 1, 20, true, 5.0f},  // sensitivity limited to 10
        {0, 1, 0, 5, false, 5.0f * expf(0.5886667f * 5)},
        {1, 1, 0, -3, true, 5.0f * expf(0.5886667f * 9)},  // limited to 1
    };
    for (const auto& c : cases) {
        Config::SetInt("MouseSteering", c.mouseSteering);
        Config::SetInt("Fullscreen", c.fullscreen);
        Config::SetInt("ForceMouseSteering", c.force);
        Config::SetFloat("MouseSteeringSensitivity", c.sensitivity);
        CompositeController composite;
        composite.ReadSettings();
        // In the first case this turns force on, so an update that read the settings again would
        // report steering as on and fail.
        Config::SetInt("ForceMouseSteering", 1 - c.force);  // too late for this tick
        Targets targets;
        UpdateOnce(composite, targets.t);
        // Read through free functions, not from the composite: the update publishes the values for
        // the rest of the game.
        EXPECT_EQ(Boarder::IsMouseSteering(), c.on) << c.mouseSteering << c.fullscreen << c.force;
        // The tolerance grows with the scale, as the expected values run from 5 to about 1000.
        EXPECT_NEAR(Boarder::GetMouseSteeringScale(), c.scale, c.scale * 1e-5f) << c.sensitivity;
    }
    Config::SetDefaults();
}

TEST(CompositeController, TheBoardersControllerHoldsItsSevenChildrenWithBlocksOf68Bytes) {
    const auto controller = Boarder::MakeBoarderController();
    EXPECT_EQ(controller->GetChildCount(), 7);
    // The sum of the children's blocks, which lie end to end without gaps. A child that saves more
    // or less shifts those after it, so states saved earlier would no longer load rightly.
    EXPECT_EQ(controller->StateSize(), 68);
}

}  // namespace
