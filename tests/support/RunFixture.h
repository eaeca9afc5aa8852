#pragma once
// The game played in this process: the game loop opened with every start-up registration over a
// runnable tree on Brenvale, one player by default, the input thread paused, and ticks driven by
// the test with made samples (a clock of its own, a held device state) and button presses. The
// world, the modes and the profiles are the game's own; frames are drawn by GameLoop::Frame and
// can be written to the test output.
//
// The loop opens at the first test that needs it and closes when the test program ends (its
// Close forgets the start-up registrations, which a second open would lack). Each later test gets
// Brenvale loaded anew. A program with these tests therefore holds no TestWindow::Window or
// GameLoopWindow tests, and no MountainView ones.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Input.h"

class Snowboarder;

namespace TestWindow {

class RunFixture : public ::testing::Test {
public:
    static constexpr int Step = 20;  // ms of a made sample unless a test says otherwise

    // One tick on a sample step ms after the last, with the held state.
    static void Tick(int step = Step);
    static void TickFor(int ms, int step = Step);
    // Ticks until done() holds (checked before each tick); false when limitMs passed first.
    static bool TickUntil(const std::function<bool()>& done, int limitMs, int step = Step);
    // Ticks until player is in mode; false when limitMs passed first.
    static bool TickUntilMode(int mode, int limitMs, int player = 0);
    // A press and release of the game button, seen by the next tick, which runs.
    static void Press(int code);
    // The device state every following sample carries (all zero at the start of a test).
    static InputState& Held();
    // The time of the last sample (ms).
    static int Now();

    // Players at the machine, 1..4.
    static void SetPlayers(int count);
    // Gives player the profile of that name.
    static void SelectProfile(const char* name, int player = 0);
    // The game's boarder; null when there is none.
    static Snowboarder* Boarder();

    // Draws a frame and writes what the window shows under TestEnvironment::OutputDir() as a
    // binary PPM. The frame ticks once more, a ms or two on a sample of the real clock: tests
    // that count ticks to the ms draw their frames where that no longer matters.
    static void SaveFrame(const std::string& fileName);
    // The program directory the game runs in (its working directory too).
    static const std::string& ProgramPath();
    // ProgramPath() + "/" + relative.
    static std::string File(const std::string& relative);

protected:
    // Opens the loop (once) or loads Brenvale again; one player, player 0 current, nobody with a
    // profile, no player files, nothing held.
    void SetUp() override;
    // Every player idle, the profiles freed and the player files removed; one player.
    void TearDown() override;
};

}  // namespace TestWindow
