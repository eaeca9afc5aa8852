// The event pump's pieces: key, mouse and quit translation, the full-screen debounce, the mouse
// smoothing filter and the joined command line.
#include "app/Program.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Input.h"
#include "core/ProgramState.h"

namespace {

// Feeds hand-made SDL events to TranslateEvent and reads the results back through Input, as typed
// codes, button events, held buttons or mouse velocity. The state behind these calls is global, so
// it is reset before and after each test.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A quit request left by an earlier test would keep key events from reaching the buttons.
        ResetProgramState();
        ResetEventTranslation();
        for (int code = 0; code < GameButtonCount; ++code) Input::SetButton(code, 0, false);
        Input::SetCtrlDown(false);
        Input::SetMouse(0, 0, 0);
        Input::SetMouseVelocity(0, 0);
        // The flush comes after the SetButton loop, so that events those calls may have queued do
        // not turn up in a test's first window.
        Input::FlushEvents();
    }
    void TearDown() override {
        ResetProgramState();
        ResetEventTranslation();
    }

    // SDL_Event is a union whose type shares its storage with key.type. A unicode of 0 means that
    // the key has no character, as with arrows and function keys.
    static SDL_Event Key(Uint8 type, SDLKey sym, Uint16 unicode = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.unicode = unicode;
        return event;
    }

    static std::vector<int> TypedCodes() {
        char buf[32];
        int n = Input::GetTypedKeys(buf, sizeof buf);
        std::vector<int> codes;
        // Plain char may be signed, so without the cast codes above 127 would come out negative
        // and not match the expected ones.
        for (int i = 0; i < n; ++i) codes.push_back(static_cast<unsigned char>(buf[i]));
        return codes;
    }

    // Moves to the next window first, so the list holds what happened since the previous call. A
    // test can also call it just to drop events it does not care about.
    static std::vector<ButtonEvent> Events() {
        Input::NextEventWindow();
        std::vector<ButtonEvent> events;
        ButtonEvent event;
        for (int i = 0; Input::GetButtonEvent(i, &event) != 0; ++i) events.push_back(event);
        return events;
    }

    // Looks at the current state of the button, which lasts across windows, while Events reports
    // only changes.
    static bool Held(int code) {
        InputState state;
        Input::BuildState(&state, 0.016f);
        return state.button[code] != 0;
    }

    static float VelocityX() {
        InputState state;
        Input::BuildState(&state, 0.016f);
        return state.mouseVelocityX;
    }
};

TEST_F(ProgramTest, KeyEventsBecomeButtonsAndTypedKeys) {
    struct Case {
        const char* what;
        SDLKey sym;
        Uint16 unicode;
        int button;               // NoButton for none
        std::vector<int> typed;   // on the key press
    };
    // The order within typed matters: a key's own code comes before its character, so keypad 8
    // gives TypedUp and then '8'. The function key codes are consecutive, which puts F3 at TypedF1
    // + 2. The character 0xE9 is 233, above 127, and is dropped.
    const Case cases[] = {
        {"letter of player 1's block", SDLK_e, 'e', 12, {'e'}},
        {"plain letter", SDLK_a, 'a', NoButton, {'a'}},
        {"arrow: button and typed code", SDLK_UP, 0, ButtonUp, {TypedUp}},
        {"keypad 8 with its digit", SDLK_KP8, '8', ButtonUp, {TypedUp, '8'}},
        {"return", SDLK_RETURN, 13, ButtonReturn, {13}},
        {"delete: typed code, then its character", SDLK_DELETE, 127, NoButton, {TypedDelete, 127}},
        {"function key", SDLK_F3, 0, ButtonF3, {TypedF1 + 2}},
        {"characters above 127 are not typed", SDLK_WORLD_4, 0xE9, NoButton, {}},
        {"backquote opens the console", SDLK_BACKQUOTE, '`', NoButton, {'`'}},
    };
    for (const Case& c : cases) {
        TranslateEvent(Key(SDL_KEYDOWN, c.sym, c.unicode));
        EXPECT_EQ(TypedCodes(), c.typed) << c.what;
        std::vector<ButtonEvent> pressed = Events();
        // Keys without a button must leave no event at all, so there is no release to check for
        // them.
        if (c.button == NoButton) {
            EXPECT_TRUE(pressed.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(pressed.size(), 1u) << c.what;
        EXPECT_EQ(pressed[0].code, c.button) << c.what;
        EXPECT_EQ(pressed[0].state, 1) << c.what;
        EXPECT_TRUE(Held(c.button)) << c.what;

        // The release carries the character too, which shows that typing depends on the event type
        // and not on a missing character.
        TranslateEvent(Key(SDL_KEYUP, c.sym, c.unicode));
        EXPECT_TRUE(TypedCodes().empty()) << c.what << ": a release types nothing";
        std::vector<ButtonEvent> released = Events();
        ASSERT_EQ(released.size(), 1u) << c.what;
        EXPECT_EQ(released[0].state, 0) << c.what;
        EXPECT_FALSE(Held(c.button)) << c.what;
    }
}

// Two presses with one release between them raise the count by 2; counting releases as well would
// give 3.
TEST_F(ProgramTest, PressesAreCountedReleasesAreNot) {
    int before = Input::GetPressCount(ButtonSpace);
    TranslateEvent(Key(SDL_KEYDOWN, SDLK_SPACE, ' '));
    TranslateEvent(Key(SDL_KEYUP, SDLK_SPACE));
    TranslateEvent(Key(SDL_KEYDOWN, SDLK_SPACE, ' '));
    EXPECT_EQ(Input::GetPressCount(ButtonSpace), before + 2);
}

// Both Ctrl keys feed the same flag and the same button.
TEST_F(ProgramTest, CtrlIsTrackedAndIsButton0) {
    TranslateEvent(Key(SDL_KEYDOWN, SDLK_RCTRL));
    EXPECT_TRUE(Input::IsCtrlDown());
    EXPECT_TRUE(Held(ButtonCtrl));
    TranslateEvent(Key(SDL_KEYUP, SDLK_RCTRL));
    EXPECT_FALSE(Input::IsCtrlDown());
    TranslateEvent(Key(SDL_KEYDOWN, SDLK_LCTRL));
    EXPECT_TRUE(Input::IsCtrlDown());
}

TEST_F(ProgramTest, AfterQuitTypedCharactersStillArriveButButtonsStay) {
    TranslateEvent(Key(SDL_KEYDOWN, SDLK_LEFT));
    // Drops the press of the left arrow, so that the empty list expected further down proves that
    // no event arrived after the quit.
    Events();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    TranslateEvent(quit);
    ASSERT_TRUE(IsQuitRequested());

    TranslateEvent(Key(SDL_KEYUP, SDLK_LEFT));
    TranslateEvent(Key(SDL_KEYDOWN, SDLK_e, 'e'));
    TranslateEvent(Key(SDL_KEYDOWN, SDLK_LCTRL));
    EXPECT_EQ(TypedCodes(), (std::vector<int>{'e'}));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Held(ButtonLeft)) << "the release no longer reaches the button";
    EXPECT_FALSE(Held(12));
    EXPECT_FALSE(Input::IsCtrlDown());
}

TEST_F(ProgramTest, MouseEventsSetPositionAndMask) {
    struct Case {
        const char* what;
        SDL_Event event;
        int x, y, mask;
    };
    SDL_Event motion{}, left{}, right{}, middle{}, wheel{}, up{};
    motion.type = SDL_MOUSEMOTION;
    // SDL numbers the middle button 2 and the right one 3, so left and middle are 1 + 2 = 3 in its
    // state. The game's mask uses 1 for left, 2 for right and 4 for middle, which makes 5.
    motion.motion = {SDL_MOUSEMOTION, 0, Uint8(SDL_BUTTON(SDL_BUTTON_LEFT) | SDL_BUTTON(SDL_BUTTON_MIDDLE)), 7, 9, 1, 1};
    auto button = [](SDL_Event& e, Uint8 type, Uint8 which) {
        e.type = type;
        e.button = {type, 0, which, Uint8(type == SDL_MOUSEBUTTONDOWN), 30, 40};
    };
    button(left, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    button(right, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    button(middle, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    button(wheel, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP);
    button(up, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    // Each event replaces the mask instead of adding to it: right down after left down gives 2,
    // not 3. The wheel moves the position but sets no bit.
    const Case cases[] = {
        {"motion with left and middle held", motion, 7, 9, 5},
        {"left down", left, 30, 40, 1},
        {"right down", right, 30, 40, 2},
        {"middle down", middle, 30, 40, 4},
        {"wheel", wheel, 30, 40, 0},
        {"button up", up, 30, 40, 0},
    };
    for (const Case& c : cases) {
        TranslateEvent(c.event);
        float x, y;
        int mask;
        Input::GetMouse(&x, &y, &mask);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        EXPECT_EQ(mask, c.mask) << c.what;
    }
}

TEST_F(ProgramTest, FullscreenToggleAtMostOncePer250Ms) {
    struct Step {
        int now;
        bool accepted;
    };
    // The steps share one debounce state and must run in this order. Only an accepted toggle
    // restarts the wait: 502 passes because it is 251 ms after 251, although a refused attempt
    // came at 501.
    const Step steps[] = {
        {0, false},   {100, false}, {250, false},  // the clock's first 250 ms never toggle
        {251, true},  {300, false}, {501, false},  // exactly 250 ms later is still too soon
        {502, true},  {532, false}, {562, false},  // key repeat every 30 ms
        {1000, true},
    };
    for (const Step& step : steps) EXPECT_EQ(AcceptFullscreenToggle(step.now), step.accepted) << "at " << step.now;
}

TEST_F(ProgramTest, MouseSmoothing) {
    const float kAt20 = expf(-5.0f * 20 / 1000);
    const float kAt60 = expf(-5.0f * 60 / 1000);
    // The raw speed is 100 px in 20 ms, or 5000 px per second. The filter takes 1 - exp(-0.1),
    // about 9.5 percent of it, which gives about 475.8.
    const float moved = (1 - kAt20) * 100 * 1000 / 20;
    struct Step {
        const char* what;
        int x;
        int now;
        float vx;
    };
    // Time counts from the last step that changed the velocity, not from the last call. The move
    // at 20 therefore spans 20 ms in spite of the call at 10, and the calls at 60 and 70 are 40
    // and 50 ms after it and change nothing. At 80 the gap is 60 ms, so the speed falls by
    // exp(-0.3) to about 352.5. Repeating 80 gives a gap of 0.
    const Step steps[] = {
        {"still at the start", 0, 10, 0.0f},
        {"moves 100 px in 20 ms", 100, 20, moved},
        {"still within 50 ms: kept", 100, 60, moved},
        {"still at 50 ms: kept", 100, 70, moved},
        {"still after 60 ms: decays", 100, 80, moved * kAt60},
        {"same millisecond: nothing", 100, 80, moved * kAt60},
    };
    for (const Step& step : steps) {
        Input::SetMouse(step.x, 0, 0);
        SmoothMouse(step.now);
        // The relative part allows for float rounding at large speeds, and the absolute part keeps
        // the tolerance above zero when the expected speed is 0.
        EXPECT_NEAR(VelocityX(), step.vx, std::fabs(step.vx) * 1e-5f + 1e-6f) << step.what;
    }
}

TEST_F(ProgramTest, StillMouseDecaysTowardZero) {
    Input::SetMouse(200, 0, 0);
    SmoothMouse(20);
    float previous = VelocityX();
    ASSERT_GT(previous, 0.0f);
    // Steps of 60 ms exceed the 50 ms during which a still mouse keeps its speed, so each call has
    // to lower it. From about 952 at 20 ms the speed falls to about 0.06 at 1960 ms, the last
    // step.
    for (int now = 100; now <= 2000; now += 60) {
        SmoothMouse(now);
        float v = VelocityX();
        EXPECT_LT(v, previous);
        previous = v;
    }
    EXPECT_LT(previous, 1.0f);
}

TEST_F(ProgramTest, CommandLineJoinsArgumentsWithTrailingBlanks) {
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    // The program name in argv[0] is left out. An empty argument still adds its blank, which
    // explains the leading one in " x ".
    const Case cases[] = {
        {{}, ""},
        {{"Fullscreen=0"}, "Fullscreen=0 "},
        {{"Fullscreen=0", "Sound", "ViewAngle=90"}, "Fullscreen=0 Sound ViewAngle=90 "},
        {{"", "x"}, " x "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = {"kestrune"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers are taken only once storage is complete, because growing the vector could
        // move the strings and leave them dangling. The closing null is not part of the count
        // passed on.
        for (std::string& arg : storage) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(JoinCommandLine(static_cast<int>(storage.size()), argv.data()), c.text);
    }
}

TEST_F(ProgramTest, VersionLabelNamesThisPlatform) { EXPECT_STREQ(GetVersionLabel(), "1.00 Linux"); }

}  // namespace
