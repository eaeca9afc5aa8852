#pragma once
// The input-sampling thread and the ring of input samples that the frames tick: every 16 ms the
// thread builds the next sample from the input module's state.

#include "core/Input.h"

namespace GameLoop {

constexpr int InputRingSize = 16;  // holds at most 15 samples

// Starts the sampling thread; throws "Can't create thread to poll input." when it cannot.
void StartInputThread();
// Sets the stop flag and joins the thread; nothing when it is not running.
void StopInputThread();
// From StartInputThread until the thread has ended.
bool IsInputThreadRunning();
// Pops the oldest queued sample into out; on an empty ring samples input now first.
void TakeInputSample(InputSample* out);
// Samples waiting in the ring (0..15).
int QueuedInputSamples();
// While paused at least once the thread takes no samples. Resume without a matching pause
// is a programming error and aborts.
void PauseInputs();
void ResumeInputs();
int GetInputPauseCount();
// The step of a sample taken d ms after the previous one: 1..100.
int ClampSampleStep(int d);

// Pauses the input thread for its scope, so an exception still resumes it.
class ScopedInputPause {
public:
    ScopedInputPause() { PauseInputs(); }
    ~ScopedInputPause() { ResumeInputs(); }
    ScopedInputPause(const ScopedInputPause&) = delete;
    ScopedInputPause& operator=(const ScopedInputPause&) = delete;
};

}  // namespace GameLoop
