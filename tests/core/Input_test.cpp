// The input module: key tables, the event ring and its tick windows, typed keys, the joystick
// dead zone, the steering ramp and the states built per sample.
#include "core/Input.h"

#include "core/Config.h"
#include "core/Lua.h"
#include "core/Timer.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace {

// Every test starts with an empty event ring, no typed keys and every button released.
class InputTest : public ::testing::Test {
protected:
    // The flush has to come last, since each release queues an event of its own. Buttons and
    // joystick readings are module state that outlives a test.
    void SetUp() override {
        for (int code = 0; code < GameButtonCount; ++code) Input::SetButton(code, 0, false);
        const float centred[4] = {};
        Input::SetJoystickState(centred, 0);
        Input::FlushEvents();
    }

    // Reading does not consume the keys, so a test may call this repeatedly. The buffer is larger
    // than the 19 keys that are kept.
    static std::string TypedKeys() {
        char buf[64];
        Input::GetTypedKeys(buf, sizeof buf);
        return buf;
    }

    // Counts by probing, because GetButtonEvent returns 0 past the last event of the window. The
    // events stay there for later checks.
    static int WindowLength() {
        ButtonEvent event;
        int n = 0;
        while (Input::GetButtonEvent(n, &event) != 0) ++n;
        return n;
    }
};

TEST_F(InputTest, KeysMapToGameButtons) {
    struct Case {
        int key;
        int button;
    };
    // Function keys count up from 34 for F1, so F10 is 43 and F12 is 45; 44 is left out because
    // F11 has no button. Several keys may share one button, as the arrows do with the keypad.
    const Case cases[] = {
        {SDLK_RCTRL, ButtonCtrl},      {SDLK_LCTRL, ButtonCtrl},       {SDLK_LSHIFT, ButtonShift},
        {SDLK_RSHIFT, ButtonShift},    {SDLK_SPACE, ButtonSpace},      {SDLK_LALT, ButtonAlt},
        {SDLK_RALT, ButtonAlt},        {SDLK_UP, ButtonUp},            {SDLK_KP8, ButtonUp},
        {SDLK_DOWN, ButtonDown},       {SDLK_KP2, ButtonDown},         {SDLK_RIGHT, ButtonRight},
        {SDLK_KP6, ButtonRight},       {SDLK_LEFT, ButtonLeft},        {SDLK_KP4, ButtonLeft},
        {SDLK_e, 12},                  {SDLK_d, 13},                   {SDLK_f, 14},
        {SDLK_s, 15},                  {SDLK_i, 20},                   {SDLK_k, 21},
        {SDLK_l, 22},                  {SDLK_j, 23},                   {SDLK_g, 28},
        {SDLK_b, 29},                  {SDLK_n, 30},                   {SDLK_v, 31},
        {SDLK_RETURN, ButtonReturn},   {SDLK_KP_ENTER, ButtonReturn},  {SDLK_ESCAPE, ButtonEscape},
        {SDLK_F1, 34},                 {SDLK_F5, 38},                  {SDLK_F10, 43},
        {SDLK_F12, 45},
        // No button: F11 (full screen), keypad 5, plain letters, and symbols outside 13..308.
        {SDLK_F11, NoButton},          {SDLK_KP5, NoButton},           {SDLK_a, NoButton},
        {SDLK_BACKQUOTE, NoButton},    {12, NoButton},                 {309, NoButton},
        {-1, NoButton},                {SDLK_LAST, NoButton},
    };
    for (const Case& c : cases) EXPECT_EQ(Input::ButtonForKey(c.key), c.button) << "key " << c.key;
}

TEST_F(InputTest, KeysMapToTypedKeys) {
    struct Case {
        int key;
        int typed;
    };
    // Keypad digit n gives 128 + n, so keypad 8 gives 136, the same as the up arrow. 133 is unused
    // because keypad 5 types nothing. Function key n gives 140 + n: F12 gives 152.
    const Case cases[] = {
        {SDLK_INSERT, 128},   {SDLK_KP0, 128},      {SDLK_END, 129},   {SDLK_KP1, 129},
        {SDLK_DOWN, 130},     {SDLK_KP2, 130},      {SDLK_PAGEDOWN, 131}, {SDLK_KP3, 131},
        {SDLK_LEFT, 132},     {SDLK_KP4, 132},      {SDLK_RIGHT, 134}, {SDLK_KP6, 134},
        {SDLK_HOME, 135},     {SDLK_KP7, 135},      {SDLK_UP, 136},    {SDLK_KP8, 136},
        {SDLK_PAGEUP, 137},   {SDLK_KP9, 137},      {SDLK_DELETE, 138}, {SDLK_KP_PERIOD, 138},
        {SDLK_F1, 141},       {SDLK_F10, 150},      {SDLK_F12, 152},
        // None: keypad 5, F11, characters (they come from the Unicode translation), out of range.
        {SDLK_KP5, 0},        {SDLK_F11, 0},        {SDLK_a, 0},       {SDLK_RETURN, 0},
        {126, 0},             {294, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Input::TypedKeyForKey(c.key), c.typed) << "key " << c.key;
}

TEST_F(InputTest, PressAndReleaseWithinOneTickAreBothSeenByThatTickOnly) {
    Input::SetButton(ButtonSpace, 1, true);
    Input::SetButton(ButtonSpace, 0, false);
    EXPECT_EQ(WindowLength(), 0) << "events wait for the next window";

    Input::NextEventWindow();
    ButtonEvent first, second, none;
    // The return value is the index plus one, which leaves 0 free to mean that there is no such
    // event.
    ASSERT_EQ(Input::GetButtonEvent(0, &first), 1);
    ASSERT_EQ(Input::GetButtonEvent(1, &second), 2);
    EXPECT_EQ(Input::GetButtonEvent(2, &none), 0);
    EXPECT_EQ(first.code, ButtonSpace);
    EXPECT_EQ(first.state, 1);
    EXPECT_EQ(second.code, ButtonSpace);
    EXPECT_EQ(second.state, 0);
    // The answer comes from the window's events, not from the current state: the key is already up
    // again, yet its press counts.
    EXPECT_EQ(Input::WasButtonPressed(ButtonSpace), 1);
    EXPECT_EQ(Input::WasButtonPressed(ButtonReturn), 0);

    Input::NextEventWindow();
    EXPECT_EQ(WindowLength(), 0) << "the next tick must not see the same presses again";
    EXPECT_EQ(Input::WasButtonPressed(ButtonSpace), 0);
}

TEST_F(InputTest, ReleaseOnlyIsNotAPress) {
    // A release is queued even when the button was not down, so the window has one event but no
    // press.
    Input::SetButton(ButtonEscape, 0, false);
    Input::NextEventWindow();
    EXPECT_EQ(WindowLength(), 1);
    EXPECT_EQ(Input::WasButtonPressed(ButtonEscape), 0);
}

TEST_F(InputTest, CountedPressesAndIgnoredCodes) {
    // The count keeps running across tests, so only the difference is checked. Two presses and one
    // release must add 2.
    int before = Input::GetPressCount(ButtonF1);
    Input::SetButton(ButtonF1, 1, true);
    Input::SetButton(ButtonF1, 0, false);
    Input::SetButton(ButtonF1, 1, true);
    EXPECT_EQ(Input::GetPressCount(ButtonF1), before + 2);

    // Codes outside the table are ignored without harming the events already queued: two presses
    // and a release remain, which makes 3.
    Input::SetButton(NoButton, 1, true);
    Input::SetButton(1000, 1, true);
    Input::NextEventWindow();
    EXPECT_EQ(WindowLength(), 3) << "codes above 45 queue nothing";
}

TEST_F(InputTest, NearlyFullEventRingDropsUntilTheWindowMovesOn) {
    // One slot of the ring stays unused. Of the 104 events sent below, the first 99 are kept and
    // the last 5 are dropped.
    const int capacity = Input::EventRingSize - 1;
    for (int i = 0; i < capacity + 5; ++i) Input::SetButton(i % 4, 1, false);
    Input::NextEventWindow();
    EXPECT_EQ(WindowLength(), capacity) << "99 queued, the rest dropped";

    Input::SetButton(ButtonReturn, 1, false);  // the window being read still fills the ring
    Input::NextEventWindow();
    EXPECT_EQ(WindowLength(), 0);

    // The previous move left the 99 old events behind and freed their slots, so this event finds
    // room.
    Input::SetButton(ButtonReturn, 1, false);
    Input::NextEventWindow();
    ASSERT_EQ(WindowLength(), 1) << "room again once the window moved on";
    EXPECT_EQ(Input::WasButtonPressed(ButtonReturn), 1);
}

TEST_F(InputTest, EventsWrapAroundTheRingInOrder) {
    // Three rounds of 40 make 120 events, more than the ring has slots, so the positions wrap at
    // least once wherever the earlier tests left them.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) Input::SetButton(i % GameButtonCount, (i & 1) ? 0 : 1, false);
        Input::NextEventWindow();
        ASSERT_EQ(WindowLength(), 40);
        for (int i = 0; i < 40; ++i) {
            ButtonEvent event;
            Input::GetButtonEvent(i, &event);
            EXPECT_EQ(event.code, i % GameButtonCount);
            EXPECT_EQ(event.state, (i & 1) ? 0 : 1);
        }
    }
}

// A writer on another thread while the ticks move the window: every event arrives exactly once,
// however often the two meet at the lock.
TEST_F(InputTest, EventsQueuedWhileTheWindowMovesAreNeitherLostNorRepeated) {
    // The window being read and the events queued behind it share the ring: stay below its 99.
    const int total = 20000, maxOutstanding = 40;
    // The reader publishes how far it has got, and the writer holds back. A window of up to 41
    // events plus 41 queued behind it makes 82, so nothing is dropped for lack of room.
    std::atomic<int> consumed{0};
    // Frees a waiting writer if the reader gives up at its deadline; otherwise the join below
    // would hang.
    std::atomic<bool> readerDone{false};
    std::thread writer([&] {
        for (int i = 0; i < total; ++i) {
            while (i - consumed.load() > maxOutstanding && !readerDone.load()) std::this_thread::yield();
            Input::SetButton(i % 4, (i & 1) ? 0 : 1, false);
        }
    });
    int seen = 0, presses = 0;
    bool inOrder = true;
    for (int end = Timer::GetTicks() + 20000; seen < total && Timer::GetTicks() < end;) {
        Input::NextEventWindow();
        ButtonEvent event;
        for (int i = 0; Input::GetButtonEvent(i, &event) != 0; ++i) {
            // The expected event follows from the running number: for 5 it is code 1, released. If
            // event 5 were lost, event 6 would arrive in its place with code 2 and fail. One flag
            // avoids thousands of messages.
            inOrder = inOrder && event.code == seen % 4 && event.state == ((seen & 1) ? 0 : 1);
            // The state is 1 for a press and 0 for a release, so the sum counts presses: half of
            // 20000.
            presses += event.state;
            ++seen;
        }
        // Published only after the whole window has been read, so the writer's limit covers events
        // still being looked at.
        consumed.store(seen);
    }
    readerDone.store(true);
    writer.join();
    EXPECT_EQ(seen, total);
    EXPECT_EQ(presses, total / 2);
    EXPECT_TRUE(inOrder);
}

TEST_F(InputTest, FlushDropsEverythingQueued) {
    // Puts one event in the current window, one in the queue behind it and one typed key, so the
    // flush has to clear all three places.
    Input::SetButton(ButtonUp, 1, false);
    Input::NextEventWindow();
    Input::SetButton(ButtonDown, 1, false);
    Input::PushTypedKey('x');
    Input::FlushEvents();
    EXPECT_EQ(WindowLength(), 0);
    EXPECT_EQ(TypedKeys(), "");
    Input::NextEventWindow();
    EXPECT_EQ(WindowLength(), 0);
}

TEST_F(InputTest, TypedKeysKeepTheLast19InOrder) {
    // One character more than is kept, so the oldest, 'a', is pushed out.
    const std::string typed = "abcdefghijklmnopqrst";  // 20 characters
    for (char c : typed) Input::PushTypedKey(c);
    EXPECT_EQ(TypedKeys(), typed.substr(1));

    // Room for four characters and the closing zero. A short buffer gets the oldest keys, and the
    // return value is the number of characters copied.
    char small[5];
    EXPECT_EQ(Input::GetTypedKeys(small, sizeof small), 4);
    EXPECT_STREQ(small, "bcde");
    // Starts as 'z' so that the check proves a zero was written.
    char one[1] = {'z'};
    EXPECT_EQ(Input::GetTypedKeys(one, 1), 0);
    EXPECT_EQ(one[0], 0) << "size 1 gives the empty text";

    Input::NextEventWindow();
    EXPECT_EQ(TypedKeys(), "") << "typed keys live until the end of the next tick";
}

TEST_F(InputTest, TypedKeyCodesAbove127SurviveAsUnsignedBytes) {
    // Plain char may be signed, which turns 255 into -1. The bytes must pass through unchanged,
    // and the comparisons below convert back to unsigned char first.
    Input::PushTypedKey(static_cast<char>(TypedUp));
    Input::PushTypedKey(static_cast<char>(TypedF12));
    Input::PushTypedKey(static_cast<char>(255));
    char buf[8];
    ASSERT_EQ(Input::GetTypedKeys(buf, sizeof buf), 3);
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), TypedUp);
    EXPECT_EQ(static_cast<unsigned char>(buf[1]), TypedF12);
    EXPECT_EQ(static_cast<unsigned char>(buf[2]), 255);
}

TEST_F(InputTest, DeadZone) {
    struct Case {
        float axis;
        float expected;
    };
    // Up to 0.1 either way counts as 0, and the rest is stretched to the full range: (0.55 - 0.1)
    // / 0.9 = 0.5. Without stretching, the value would jump at the edge of the zone.
    const Case cases[] = {
        {0.0f, 0.0f},  {0.05f, 0.0f}, {-0.0999f, 0.0f}, {0.1f, 0.0f},   {-0.1f, 0.0f},
        {0.55f, 0.5f}, {-0.55f, -0.5f}, {1.0f, 1.0f},   {-1.0f, -1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Input::DeadZone(c.axis), c.expected, 1e-6f) << "axis " << c.axis;
}

TEST_F(InputTest, SteeringRamp) {
    struct Case {
        const char* what;
        float start;
        bool left, right;
        float seconds;
        float expected;
    };
    // A held key pushes 6 per second while the return to 0 pulls at 3; away from 0 they oppose,
    // and when reversing they add up to 9. With 0.016 s steps the first gives 0.096 and later ones
    // 0.048, so ten steps reach 0.528. A third of a second is 21 steps, which would reach 1.056
    // and is clamped.
    const Case cases[] = {
        {"LEFT from rest reaches -1 after a third of a second", 0.0f, true, false, 1.0f / 3, -1.0f},
        // From rest the first step pushes 6 per second, every later one nets 3.
        {"LEFT from rest nets -3 per second", 0.0f, true, false, 0.16f, -0.096f - 9 * 0.048f},
        {"RIGHT from rest nets +3 per second", 0.0f, false, true, 0.16f, 0.096f + 9 * 0.048f},
        {"reversing from +1 goes at -9 per second", 1.0f, true, false, 0.08f, 1.0f - 5 * 0.144f},
        {"released returns at 3 per second", 0.9f, false, false, 0.192f, 0.9f - 12 * 0.048f},
        {"released stops at 0", 0.1f, false, false, 0.5f, 0.0f},
        {"both keys only return", -0.9f, true, true, 0.192f, -0.9f + 12 * 0.048f},
        {"held long stays clamped", 0.0f, false, true, 3.0f, 1.0f},
    };
    const float dt = 0.016f;
    for (const Case& c : cases) {
        float s = c.start;
        // Rounds instead of truncating, since 0.16 / 0.016 in floating point may fall just below
        // 10 and lose a step.
        int steps = static_cast<int>(std::lround(c.seconds / dt));
        // The ramp keeps no state of its own here: each result is the start of the next step.
        for (int i = 0; i < steps; ++i) s = Input::StepSteeringRamp(s, c.left, c.right, dt);
        EXPECT_NEAR(s, c.expected, 1e-4f) << c.what;
    }
}

TEST_F(InputTest, BuiltStateFromKeysAndJoystick) {
    struct Case {
        const char* what;
        bool up, down;
        float axes[4];
        float lean, steer, axis3;
    };
    // Lean is UP minus DOWN minus the second axis after its dead zone, clamped to -1..1. UP with
    // the stick fully back would give 1 + 1 = 2 and ends at 1.
    const Case cases[] = {
        {"nothing", false, false, {0, 0, 0, 0}, 0, 0, 0},
        {"UP alone", true, false, {0, 0, 0, 0}, 1, 0, 0},
        {"DOWN alone", false, true, {0, 0, 0, 0}, -1, 0, 0},
        {"UP and DOWN cancel", true, true, {0, 0, 0, 0}, 0, 0, 0},
        {"stick back subtracts", false, false, {0, -0.55f, 0, 0}, 0.5f, 0, 0},
        {"UP and stick back clamp", true, false, {0, -1, 0, 0}, 1, 0, 0},
        {"stick inside the dead zone", false, false, {0.09f, 0.09f, 0, -0.09f}, 0, 0, 0},
        {"steer and axis 3", false, false, {-0.55f, 0, 0, 1}, 0, -0.5f, 1},
    };
    for (const Case& c : cases) {
        // Both keys are set in each case, also when released, because they would otherwise stay as
        // the case before left them.
        Input::SetButton(ButtonUp, c.up ? 1 : 0, false);
        Input::SetButton(ButtonDown, c.down ? 1 : 0, false);
        Input::SetJoystickState(c.axes, 0);
        InputState state;
        Input::BuildState(&state, 0.016f);
        EXPECT_NEAR(state.lean, c.lean, 1e-5f) << c.what;
        EXPECT_NEAR(state.steer, c.steer, 1e-5f) << c.what;
        EXPECT_NEAR(state.axis3, c.axis3, 1e-5f) << c.what;
        EXPECT_EQ(state.rudder, 0.0f) << c.what << ": the rudder is off until Open reads \"JoystickRudder\"";
        EXPECT_EQ(state.button[ButtonUp], c.up ? 1 : 0) << c.what;
    }
}

TEST_F(InputTest, MouseReachesTheState) {
    // Position and velocity are stored by separate calls, and the state takes its velocity from
    // the second. The values are exact in binary, so plain equality is fine.
    Input::SetMouse(12, 34, 5);
    Input::SetMouseVelocity(1.5f, -2.5f);
    float x, y;
    int mask;
    Input::GetMouse(&x, &y, &mask);
    EXPECT_EQ(x, 12.0f);
    EXPECT_EQ(y, 34.0f);
    EXPECT_EQ(mask, 5);
    InputState state;
    Input::BuildState(&state, 0.016f);
    EXPECT_EQ(state.mouseVelocityX, 1.5f);
    EXPECT_EQ(state.mouseVelocityY, -2.5f);
    EXPECT_EQ(state.mouseButtons, 5);
}

TEST_F(InputTest, JoystickButtonsQueuePressesButNoReleases) {
    InputState state;
    const float centred[4] = {};
    Input::SetJoystickState(centred, 0b0001);
    Input::BuildState(&state, 0.016f);  // held since before: no press
    // Two moves are needed to discard whatever the first build queued: one makes it the current
    // window, the other leaves it behind.
    Input::NextEventWindow();
    Input::NextEventWindow();

    Input::SetJoystickState(centred, 0b0101);  // button 2 goes down
    // Presses are found by comparing the readings with those of the preceding build. Bit 0 was
    // already set, so only bit 2 is new; joystick button n shares game button code n.
    Input::BuildState(&state, 0.016f);
    EXPECT_EQ(state.button[0], 1);
    EXPECT_EQ(state.button[2], 1);
    EXPECT_EQ(state.button[1], 0);
    Input::SetJoystickState(centred, 0b0000);  // both go up
    Input::BuildState(&state, 0.016f);
    EXPECT_EQ(state.button[0], 0);
    Input::NextEventWindow();
    // This window covers both builds, so the single event is the press of button 2, and the two
    // releases added nothing.
    ASSERT_EQ(WindowLength(), 1);
    EXPECT_EQ(Input::WasButtonPressed(ButtonSpace), 1);
}

TEST_F(InputTest, HeldKeysSetTheirButtonBytes) {
    Input::SetButton(ButtonF12, 1, true);
    Input::SetButton(ButtonPlayer3Left, 1, true);
    InputState state;
    Input::BuildState(&state, 0.016f);
    // Checks each code, not just the two held ones, so a button written to the wrong place is
    // noticed.
    for (int code = 0; code < GameButtonCount; ++code) {
        bool held = code == ButtonF12 || code == ButtonPlayer3Left;
        EXPECT_EQ(state.button[code], held ? 1 : 0) << "code " << code;
    }
}

// Open reads the joystick settings; there is no joystick device, so the readings come in
// through SetJoystickState as the poll would store them.
class InputOpenTest : public InputTest {
protected:
    // GoogleTest calls only the most derived SetUp, so the base version must be called by hand to
    // clear the module. Teardown closes in the opposite order.
    void SetUp() override {
        Lua::Open();
        InputTest::SetUp();
    }
    void TearDown() override {
        Input::Close();
        Lua::Close();
    }
};

TEST_F(InputOpenTest, ButtonHeldWhileTheGameStartsQueuesNoPress) {
    Input::Open();
    const float centred[4] = {};
    Input::SetJoystickState(centred, 0b0010);
    InputState state;
    // The first build after Open takes the buttons it finds as already down: the state shows them
    // held, but no press is queued.
    Input::BuildState(&state, 0.016f);
    EXPECT_EQ(state.button[ButtonShift], 1);
    Input::NextEventWindow();
    EXPECT_EQ(WindowLength(), 0);

    Input::SetJoystickState(centred, 0);
    // The release has to be seen by a build of its own. Without it the readings would match the
    // earlier ones and the next press would go unnoticed.
    Input::BuildState(&state, 0.016f);
    Input::SetJoystickState(centred, 0b0010);
    Input::BuildState(&state, 0.016f);
    Input::NextEventWindow();
    EXPECT_EQ(Input::WasButtonPressed(ButtonShift), 1) << "a press after start-up is queued";
}

TEST_F(InputOpenTest, RudderFollowsJoystickRudder) {
    const float axes[4] = {0, 0, -0.55f, 0};
    for (bool rudder : {false, true}) {
        // Set before Open, which is where the setting is read, so each value needs its own open
        // and close. TearDown then closes once more, and a repeated Close has to be harmless.
        Config::SetBool("JoystickRudder", rudder);
        Input::Open();
        Input::SetJoystickState(axes, 0);
        InputState state;
        Input::BuildState(&state, 0.016f);
        EXPECT_NEAR(state.rudder, rudder ? -0.5f : 0.0f, 1e-5f) << "JoystickRudder " << rudder;
        Input::Close();
    }
}

TEST_F(InputOpenTest, OpenReleasesEveryButtonAndClearsTypedKeys) {
    // The leftovers are made before Open. If LEFT were still held, the build below would move
    // steer to about -0.096 instead of leaving it at 0.
    Input::SetButton(ButtonLeft, 1, true);
    Input::PushTypedKey('q');
    Input::Open();
    EXPECT_EQ(TypedKeys(), "");
    InputState state;
    Input::BuildState(&state, 0.016f);
    EXPECT_EQ(state.button[ButtonLeft], 0);
    EXPECT_EQ(state.steer, 0.0f);
}

}  // namespace
