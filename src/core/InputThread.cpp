#include "core/InputThread.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/Error.h"
#include "core/Timer.h"
#include "formats/Assert.h"

namespace GameLoop {
namespace {

constexpr int PollInterval = 16;
constexpr int MinStep = 1;
constexpr int MaxStep = 100;
constexpr int LongestSleep = 100;
constexpr int BusyRetryDelay = 1;

// The thread writes slots at w under ringLock; the main thread pops at r without a lock and
// writes at w itself (under ringLock) only when the ring is empty. Lock order: ringLock, then
// the input module's lock (BuildState may queue joystick presses).
std::mutex ringLock;
InputSample ring[InputRingSize];
std::atomic<int> ringWrite{0};
std::atomic<int> ringRead{0};
int lastSampleTime = 0;  // under ringLock
std::atomic<int> nextPoll{0};

std::atomic<int> pauseCount{0};
std::atomic<bool> stopRequested{false};
std::atomic<bool> threadRunning{false};
pthread_t thread;
bool threadStarted = false;  // main thread only

int Queued() { return (ringWrite.load() - ringRead.load() + InputRingSize) % InputRingSize; }

bool RingFull() { return Queued() == InputRingSize - 1; }

// Takes one sample into slot w; the caller holds ringLock.
void SampleNow() {
    int w = ringWrite.load();
    InputSample& slot = ring[w];
    slot.time = Timer::GetTicks();
    slot.step = ClampSampleStep(slot.time - lastSampleTime);
    slot.stepSeconds = slot.step * 0.001f;
    Input::BuildState(&slot.state, slot.stepSeconds);
    lastSampleTime = slot.time;
    nextPoll.store(slot.time + PollInterval);
    ringWrite.store((w + 1) % InputRingSize);
}

// Never spins: a full ring or a busy lock waits a millisecond before the next try.
void* InputThreadBody(void*) {
    while (!stopRequested.load()) {
        if (pauseCount.load() >= 1) {
            Timer::Sleep(LongestSleep);
            continue;
        }
        int wait = nextPoll.load() - Timer::GetTicks();
        if (wait > 0) {
            Timer::Sleep(std::min(wait, LongestSleep));
            continue;
        }
        if (!ringLock.try_lock()) {
            Timer::Sleep(BusyRetryDelay);
            continue;
        }
        bool full = RingFull();
        if (!full) SampleNow();
        ringLock.unlock();
        if (full) Timer::Sleep(BusyRetryDelay);
    }
    threadRunning.store(false);
    return nullptr;
}

}  // namespace

int ClampSampleStep(int d) { return std::clamp(d, MinStep, MaxStep); }

void StartInputThread() {
    if (threadStarted) return;
    stopRequested.store(false);
    threadRunning.store(true);  // from here until the thread's last step
    if (pthread_create(&thread, nullptr, InputThreadBody, nullptr) != 0) {
        threadRunning.store(false);
        throw Error("Can't create thread to poll input.");
    }
    threadStarted = true;
}

// Joined, never abandoned: the thread reads the input module, which closes right after.
// It sleeps at most 100 ms at a time, so it sees the flag within that.
void StopInputThread() {
    if (!threadStarted) return;
    stopRequested.store(true);
    pthread_join(thread, nullptr);
    threadStarted = false;
}

bool IsInputThreadRunning() { return threadRunning.load(); }

void TakeInputSample(InputSample* out) {
    while (Queued() == 0) {
        std::lock_guard<std::mutex> guard(ringLock);  // the thread holds it for one sample only
        if (Queued() == 0) SampleNow();
    }
    int r = ringRead.load();
    *out = ring[r];
    ringRead.store((r + 1) % InputRingSize);
}

int QueuedInputSamples() { return Queued(); }

void PauseInputs() { pauseCount.fetch_add(1); }

void ResumeInputs() {
    const int pauses = pauseCount.fetch_sub(1) - 1;
    KESTRUNE_ASSERT(pauses >= 0, "ResumeInputs without a matching PauseInputs: pair them, or use ScopedInputPause");
}

int GetInputPauseCount() { return pauseCount.load(); }

}  // namespace GameLoop
