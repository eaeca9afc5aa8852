/*
 * Makes SDL's sound checkable by two routes. DiskAudio steers the audio subsystem to the disk
 * driver and reads back the file it writes; MixCapture copies each mixed buffer into memory from
 * the audio thread, sharing its samples with the test under SDL's audio lock. Peak then measures
 * the loudness of a stretch of either.
 */
#include "support/DiskAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace TestEnvironment {
namespace {

const size_t CaptureReserve = 44100 * 2 * 120;  // two minutes, so the audio thread never allocates

}  // namespace

DiskAudio::DiskAudio(int delayMs) : file(dir.File("mixed.raw")) {
    // The driver is chosen from the environment when the subsystem starts, so these come before
    // the init.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        throw std::runtime_error(std::string("SDL audio did not start: ") + SDL_GetError());
}

DiskAudio::~DiskAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Later audio in this process runs silently and no longer writes to the file.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

std::vector<int16_t> DiskAudio::Samples() const {
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples;
    char bytes[2];
    while (in.read(bytes, 2)) {
        int16_t sample;
        memcpy(&sample, bytes, 2);  // the driver writes the machine's own order
        samples.push_back(sample);
    }
    return samples;
}

long DiskAudio::Bytes() const {
    struct stat info;
    return stat(file.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

MixCapture::MixCapture() {
    // Reserved before the hook is set, as Keep relies on the capacity from its first call.
    samples.reserve(CaptureReserve);
    Mix_SetPostMix(Keep, this);
}

MixCapture::~MixCapture() { Mix_SetPostMix(nullptr, nullptr); }

void MixCapture::Keep(void* capture, unsigned char* stream, int length) {
    std::vector<int16_t>& samples = static_cast<MixCapture*>(capture)->samples;
    // Limited to the free capacity, so resize never reallocates; once the reserve is full, further
    // sound is dropped.
    size_t count = std::min(static_cast<size_t>(length) / 2, samples.capacity() - samples.size());
    size_t at = samples.size();
    samples.resize(at + count);
    memcpy(samples.data() + at, stream, count * 2);
}

void MixCapture::Lock() { SDL_LockAudio(); }
void MixCapture::Unlock() { SDL_UnlockAudio(); }
// clear keeps the capacity, so Keep can go on without allocating.
void MixCapture::Restart() { samples.clear(); }

std::vector<int16_t> MixCapture::Samples() const {
    SDL_LockAudio();
    std::vector<int16_t> copy = samples;
    SDL_UnlockAudio();
    return copy;
}

int Peak(const std::vector<int16_t>& samples, size_t begin, size_t end, int channel) {
    int peak = 0;
    // Frame 10 of channel 1 is sample 21. An end past the data is cut, and an empty range gives 0.
    for (size_t i = begin * 2 + channel; i < std::min(end * 2, samples.size()); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

}  // namespace TestEnvironment
