#pragma once
// RIFF WAVE files of 16-bit PCM: the writer the sound generator uses and the reader that
// checks what it wrote, both over the game's header module (core/WavHeader.h). The game itself
// loads WAV files through SDL_mixer.

#include <cstdint>
#include <vector>

namespace Wav {

struct Sound {
    int rate = 44100;              // frames per second
    int channels = 1;              // 1 or 2
    std::vector<int16_t> samples;  // interleaved frames
};

// Writes sound as a 16-bit PCM WAVE file; throws Error naming the file on any failure.
void Write(const char* path, const Sound& sound);

// Reads a 16-bit PCM WAVE file (other chunks are skipped); throws Error naming the file
// when it is missing, truncated or of another kind.
Sound Read(const char* path);

}  // namespace Wav
