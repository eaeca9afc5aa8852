#pragma once
// Audio output the tests can check: SDL's disk driver writing the mixed stream to a file, and a
// capture of what SDL_mixer mixes from a chosen moment on.

#include "support/TestEnvironment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestEnvironment {

// While an object lives, the audio subsystem runs on the disk driver into File().
class DiskAudio {
public:
    // delayMs is the driver's wait per buffer: 0 mixes as fast as it can.
    explicit DiskAudio(int delayMs = 0);
    ~DiskAudio();
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    const std::string& File() const { return file; }
    // The 16-bit samples written so far, in the machine's byte order.
    std::vector<int16_t> Samples() const;
    long Bytes() const;

private:
    TempDir dir;
    std::string file;
};

// Keeps SDL_mixer's final mix (interleaved stereo 16-bit) through its post-mix hook while the
// object lives; the mixer must be open. One capture at a time.
class MixCapture {
public:
    MixCapture();
    ~MixCapture();
    MixCapture(const MixCapture&) = delete;
    MixCapture& operator=(const MixCapture&) = delete;

    // Runs start under the audio lock and keeps only what is mixed after it, so the capture
    // begins exactly where start took effect (a music's first sample, say).
    template <typename Function>
    void StartWith(Function start) {
        Lock();
        start();
        Restart();
        Unlock();
    }
    // Frames kept so far; safe to call from a mixer hook (the audio thread).
    size_t Frames() const { return samples.size() / 2; }
    // A copy of what was kept, taken under the audio lock.
    std::vector<int16_t> Samples() const;

private:
    static void Keep(void* capture, unsigned char* stream, int length);
    static void Lock();
    static void Unlock();
    void Restart();

    std::vector<int16_t> samples;
};

// The largest magnitude in frames [begin, end) of one channel of interleaved stereo.
int Peak(const std::vector<int16_t>& samples, size_t begin, size_t end, int channel);

}  // namespace TestEnvironment
