// The pointer is the X server's, shared by every window on it: this test runs on the end-to-end
// display, where no other test's window can take the pointer's motion.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "app/GameLoopOpen.h"
#include "app/Program.h"
#include "core/Input.h"
#include "core/ProgramState.h"
#include "core/Timer.h"
#include "support/TestWindow.h"

namespace {

using TestWindow::GameLoopWindow;

// Pumps events until the input module has the mouse at (x, y), at most two seconds.
bool PumpUntilMouseAt(float x, float y) {
    for (int end = Timer::GetTicks() + 2000; Timer::GetTicks() < end; Timer::Sleep(5)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) TranslateEvent(event);
        float mx, my;
        int mask;
        Input::GetMouse(&mx, &my, &mask);
        if (mx == x && my == y) return true;
    }
    return false;
}

TEST_F(GameLoopWindow, WarpedMouseShowsNoJump) {
    GameLoop::Open();
    SDL_WarpMouse(10, 20);  // away from the centre, where the pointer may already be
    ASSERT_TRUE(PumpUntilMouseAt(10, 20));
    ResetProgramState();  // the smoothing's last position is (0, 0)
    WarpMouseToCenter();
    ASSERT_TRUE(PumpUntilMouseAt(320, 240)) << "the warp reached the event pump";
    SmoothMouse(Timer::GetTicks() + 100);
    InputState state;
    Input::BuildState(&state, 0.016f);
    EXPECT_EQ(state.mouseVelocityX, 0.0f);
    EXPECT_EQ(state.mouseVelocityY, 0.0f);
    ResetProgramState();
}

}  // namespace
