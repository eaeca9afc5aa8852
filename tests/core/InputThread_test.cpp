// The input-sampling thread and the sample ring: step clamps, capacity, pausing and stopping.
#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "core/InputThread.h"
#include "core/Timer.h"

namespace {

// Each test starts with no thread, no pause and an empty ring.
class InputThreadTest : public ::testing::Test {
protected:
    void SetUp() override { Drain(); }
    void TearDown() override {
        GameLoop::StopInputThread();
        ASSERT_EQ(GameLoop::GetInputPauseCount(), 0) << "a test left the thread paused";
    }

    // The count is checked before each take because taking from an empty ring makes a new sample
    // instead of failing. With a running thread refilling the ring this could go on, so it belongs
    // where no thread runs.
    static void Drain() {
        InputSample sample;
        while (GameLoop::QueuedInputSamples() > 0) GameLoop::TakeInputSample(&sample);
    }

    // Waits until the ring holds count samples, at most timeoutMs.
    static bool WaitForQueued(int count, int timeoutMs) {
        int end = Timer::GetTicks() + timeoutMs;
        // The count is tested before the clock, so a ring that is already full enough succeeds
        // even with a timeout of 0.
        while (GameLoop::QueuedInputSamples() < count) {
            if (Timer::GetTicks() > end) return false;
            Timer::Sleep(5);
        }
        return true;
    }
};

TEST_F(InputThreadTest, StepIsClampedTo1To100) {
    struct Case {
        int elapsed;
        int step;
    };
    // Values just inside and outside both ends: 0 is raised to 1, 101 is cut to 100, and a
    // negative elapsed time also gives 1.
    const Case cases[] = {{-20, 1}, {0, 1}, {1, 1}, {16, 16}, {99, 99}, {100, 100}, {101, 100}, {60000, 100}};
    for (const Case& c : cases) EXPECT_EQ(GameLoop::ClampSampleStep(c.elapsed), c.step) << c.elapsed << " ms";
}

TEST_F(InputThreadTest, EmptyRingSamplesAtOnce) {
    InputSample sample;
    int before = Timer::GetTicks();
    GameLoop::TakeInputSample(&sample);
    EXPECT_GE(sample.time, before);
    EXPECT_LE(sample.time, Timer::GetTicks());
    EXPECT_EQ(GameLoop::QueuedInputSamples(), 0);
}

TEST_F(InputThreadTest, SamplesInTheSameMillisecondHaveStep1AndAPauseGives100) {
    InputSample first, second, late;
    GameLoop::TakeInputSample(&first);
    GameLoop::TakeInputSample(&second);
    // If the scheduler delays the second take by more than 1 ms, a larger step is correct, so the
    // check is skipped. A difference of 0 is raised to 1, hence 0.001 s.
    if (second.time - first.time <= 1) {
        EXPECT_EQ(second.step, 1);
        EXPECT_FLOAT_EQ(second.stepSeconds, 0.001f);
    }
    // Sleeping well past the 100 ms limit makes the result exact, however late the sleep returns.
    Timer::Sleep(150);
    GameLoop::TakeInputSample(&late);
    EXPECT_EQ(late.step, 100);
    EXPECT_FLOAT_EQ(late.stepSeconds, 0.1f);
}

TEST_F(InputThreadTest, ThreadFillsAtMost15SlotsUntilOneIsTaken) {
    GameLoop::StartInputThread();
    // The ring holds one sample less than its size. At about 16 ms each, 15 samples need some 240
    // ms, so 3000 leaves ample room.
    ASSERT_TRUE(WaitForQueued(GameLoop::InputRingSize - 1, 3000));
    Timer::Sleep(100);  // six more polls' worth of time
    EXPECT_EQ(GameLoop::QueuedInputSamples(), 15);

    InputSample previous;
    GameLoop::TakeInputSample(&previous);
    ASSERT_TRUE(WaitForQueued(15, 1000)) << "a free slot is filled again";
    // Stopping at 14 of the 15 queued samples means each take gets a queued one, never one made on
    // the spot.
    for (int i = 0; i < 14; ++i) {
        InputSample sample;
        GameLoop::TakeInputSample(&sample);
        EXPECT_GE(sample.time, previous.time) << "samples come out oldest first";
        EXPECT_GE(sample.step, 1);
        EXPECT_LE(sample.step, 100);
        previous = sample;
    }
}

TEST_F(InputThreadTest, FullRingDoesNotSpin) {
    GameLoop::StartInputThread();
    ASSERT_TRUE(WaitForQueued(GameLoop::InputRingSize - 1, 3000));
    // Where clock() counts the processor time of the whole process, a spinning thread would add
    // close to 400 ms here while the main thread sleeps.
    clock_t before = clock();
    Timer::Sleep(400);
    double cpuMs = 1000.0 * static_cast<double>(clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuMs, 100.0) << "the thread busy-waits while the ring is full";
}

TEST_F(InputThreadTest, ThreadSamplesAbout16MsApart) {
    GameLoop::StartInputThread();
    ASSERT_TRUE(WaitForQueued(6, 2000));
    // Stopping first keeps the queue fixed. At least six samples are waiting and five are taken,
    // so none is made on demand with an unrelated step.
    GameLoop::StopInputThread();
    InputSample sample;
    GameLoop::TakeInputSample(&sample);  // the first may carry a long step from before
    for (int i = 0; i < 4; ++i) {
        GameLoop::TakeInputSample(&sample);
        EXPECT_GE(sample.step, 16);
        EXPECT_LE(sample.step, 60) << "a loaded machine may be late, never early";
    }
}

TEST_F(InputThreadTest, PausedThreadTakesNoSamples) {
    // Pauses are counted: two calls need two resumes. They come before the start so that the
    // thread has no chance to sample first.
    GameLoop::PauseInputs();
    GameLoop::PauseInputs();
    GameLoop::StartInputThread();
    Timer::Sleep(150);
    EXPECT_EQ(GameLoop::QueuedInputSamples(), 0);
    GameLoop::ResumeInputs();
    Timer::Sleep(150);
    EXPECT_EQ(GameLoop::QueuedInputSamples(), 0) << "one pause is still held";
    GameLoop::ResumeInputs();
    EXPECT_TRUE(WaitForQueued(1, 1000));
}

TEST_F(InputThreadTest, ScopedPauseResumesWhenAnExceptionPasses) {
    try {
        // Unwinding destroys the guard before the handler is entered, so the count is back at 0
        // after the try block.
        GameLoop::ScopedInputPause pause;
        EXPECT_EQ(GameLoop::GetInputPauseCount(), 1);
        throw std::runtime_error("loading failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GameLoop::GetInputPauseCount(), 0);
}

TEST_F(InputThreadTest, StopJoinsTheThread) {
    GameLoop::StartInputThread();
    // The thread may not be running yet when the start call returns, so the test polls for up to a
    // second.
    int end = Timer::GetTicks() + 1000;
    while (!GameLoop::IsInputThreadRunning() && Timer::GetTicks() < end) Timer::Sleep(1);
    EXPECT_TRUE(GameLoop::IsInputThreadRunning());
    int before = Timer::GetTicks();
    GameLoop::StopInputThread();
    EXPECT_FALSE(GameLoop::IsInputThreadRunning()) << "joined, not abandoned";
    EXPECT_LT(Timer::GetTicks() - before, 500);
    GameLoop::StopInputThread();  // a second stop does nothing
}

TEST_F(InputThreadTest, StopWhilePausedEndsPromptly) {
    GameLoop::PauseInputs();
    GameLoop::StartInputThread();
    // Gives the thread time to settle into its pause. Stopping must then end it without waiting
    // for a resume.
    Timer::Sleep(20);
    int before = Timer::GetTicks();
    GameLoop::StopInputThread();
    EXPECT_LT(Timer::GetTicks() - before, 500);
    GameLoop::ResumeInputs();
}

TEST_F(InputThreadTest, ConsumingWhileTheThreadSamplesLosesNothing) {
    GameLoop::StartInputThread();
    // Below any tick count, so the first comparison passes. The loop takes faster than the thread
    // samples, which mixes queued samples with ones made on the spot; their times must still never
    // go back.
    int previousTime = -1, taken = 0;
    int end = Timer::GetTicks() + 400;
    while (Timer::GetTicks() < end) {
        InputSample sample;
        GameLoop::TakeInputSample(&sample);
        EXPECT_GE(sample.time, previousTime);
        previousTime = sample.time;
        ++taken;
    }
    EXPECT_GT(taken, 20);
}

using InputThreadDeathTest = InputThreadTest;

TEST_F(InputThreadDeathTest, ResumeWithoutPauseIsReported) {
    // This style runs the test binary anew for the child instead of carrying on from a fork, which
    // matters in a program that starts threads. The failing call happens only in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GameLoop::ResumeInputs(), "ResumeInputs without a matching PauseInputs");
}

}  // namespace
