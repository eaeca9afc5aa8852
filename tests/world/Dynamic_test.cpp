// Moving objects: the sweep through the store, the contact response, what is left of the tick
// integrated after a contact, and the end of the rounds.
#include "world/Dynamic.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/WorldTestSupport.h"

namespace {

using WorldTest::Marker;
using WorldTest::Store;

// Moves by its velocity plus a drift of its own, and notes every call it gets.
class Coaster : public MDynamic {
public:
    explicit Coaster(const vec3& location) { SetLocation(location); }
    void Integrate(const InputSample& sample) override {
        integratedMs.push_back(sample.step);
        integratedSeconds.push_back(sample.stepSeconds);
        SetLocation(GetLocation() + (velocity + drift) * sample.stepSeconds);
    }
    void PreUpdate(const InputSample&) override { ++preUpdates; }
    void PostUpdate(const InputSample& sample) override { postUpdateMs = sample.step; }
    void OnCollision(const InputSample&, const vec3& point, const vec3& normal, const vec3& change) override {
        contacts.push_back({point, normal, change});
    }

    struct Noted {
        vec3 point, normal, change;
    };
    vec3 drift = ZeroVector;
    std::vector<int> integratedMs;
    std::vector<float> integratedSeconds;
    std::vector<Noted> contacts;
    int preUpdates = 0;
    int postUpdateMs = 0;
};

class MovingObjects : public Store {
protected:
    void SetUp() override {
        Store::SetUp();
        // A 2 x 2 x 2 box at the origin: the moving cylinder (radius 1) meets it at x = -2.
        Model::AddStaticObject(new Marker(ZeroVector, &box));
    }
    static InputSample Tick(int ms) {
        InputSample sample{};
        sample.step = ms;
        sample.stepSeconds = static_cast<float>(ms) * 0.001f;
        return sample;
    }
    SBox box{{2, 2, 2}};
};

TEST_F(MovingObjects, NothingInReachMeansOneIntegrationAndNoContact) {
    Coaster coaster({-50, 0, 0});
    coaster.velocity = {0, 0, 10};
    coaster.Update(Tick(20));
    EXPECT_EQ(coaster.preUpdates, 1);
    EXPECT_EQ(coaster.integratedMs, std::vector<int>{20});
    EXPECT_TRUE(coaster.contacts.empty());
    EXPECT_EQ(coaster.postUpdateMs, 20);
    EXPECT_FLOAT_EQ(coaster.GetLocation().z, 0.2f);
}

TEST_F(MovingObjects, ABallisticObjectBouncesOffABoxAndIntegratesWhatIsLeftOfTheTick) {
    Coaster coaster({-5, 0, 0});
    coaster.velocity = {40, 0, 0};  // 4 units in the tick, the box 3 away
    coaster.Update(Tick(100));

    ASSERT_EQ(coaster.contacts.size(), 1u);
    EXPECT_EQ(coaster.contacts[0].normal.x, -1);
    EXPECT_FLOAT_EQ(coaster.contacts[0].point.x, -2);
    EXPECT_FLOAT_EQ(coaster.contacts[0].change.x, -52) << "the approach removed and 30 % given back";
    EXPECT_FLOAT_EQ(coaster.velocity.x, -12);
    // The contact came at three quarters of the move: a quarter of the tick is left.
    EXPECT_EQ(coaster.integratedMs, (std::vector<int>{100, 25}));
    EXPECT_FLOAT_EQ(coaster.integratedSeconds[1], 0.025f);
    EXPECT_FLOAT_EQ(coaster.GetLocation().x, -2 - 12 * 0.025f);
    EXPECT_EQ(coaster.postUpdateMs, 100) << "the hooks get the tick's own sample";
}

TEST_F(MovingObjects, TheResponseDependsOnWhetherTheObjectApproaches) {
    struct Case {
        const char* name;
        vec3 velocity, drift;
        float change;  // along x
    };
    const Case cases[] = {
        {"head-on at 10", {10, 0, 0}, {30, 0, 0}, -13},
        {"receding while pushed in", {-10, 0, 0}, {50, 0, 0}, -MDynamic::PushOff},
    };
    for (const Case& c : cases) {
        Coaster coaster({-5, 0, 0});
        coaster.velocity = c.velocity;
        coaster.drift = c.drift;
        coaster.Update(Tick(100));
        ASSERT_FALSE(coaster.contacts.empty()) << c.name;
        EXPECT_FLOAT_EQ(coaster.contacts[0].change.x, c.change) << c.name;
        EXPECT_FLOAT_EQ(coaster.contacts[0].change.y, 0) << c.name;
    }
}

TEST_F(MovingObjects, AContactAtTheStartKeepsTheWholeStepAndFiveRoundsEndTheTick) {
    Coaster coaster({-2, 0, 0});  // against the face
    coaster.drift = {50, 0, 0};   // pushed into it, whatever its velocity
    coaster.Update(Tick(30));
    EXPECT_EQ(coaster.integratedMs, std::vector<int>(MDynamic::MaxContactsPerTick, 30));
    EXPECT_EQ(coaster.contacts.size(), static_cast<size_t>(MDynamic::MaxContactsPerTick));
    EXPECT_FLOAT_EQ(coaster.GetLocation().x, -2) << "it stays at the face";
}

TEST_F(MovingObjects, NoRoundFollowsOnceNoWholeMsIsLeft) {
    Coaster coaster({-2.99f, 0, 0});
    coaster.velocity = {100, 0, 0};  // 1 unit in the 10 ms tick, the contact after 0.99 of it
    coaster.Update(Tick(10));
    EXPECT_EQ(coaster.integratedMs, std::vector<int>{10});
    EXPECT_EQ(coaster.contacts.size(), 1u);
}

TEST_F(MovingObjects, AnObjectStartingDeepInsideASolidMovesOut) {
    Coaster coaster({-1.5f, 0, 0});  // half a unit inside the grown box
    coaster.velocity = {-10, 0, 0};
    coaster.Update(Tick(20));
    EXPECT_TRUE(coaster.contacts.empty());
    EXPECT_FLOAT_EQ(coaster.GetLocation().x, -1.7f);
}

}  // namespace
