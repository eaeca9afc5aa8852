#pragma once
// The header of RIFF WAVE files: the format chunk's fields and the size of the sample data.
// The game checks its sound effects with it before SDL_mixer sees them, as SDL's own loader
// trusts what a header says; the build-time sound generator writes and reads its files through it.

#include <cstdint>
#include <cstdio>
#include <string>

namespace WavHeader {

constexpr int EncodingPcm = 1;
// The rates SDL_mixer is given; nothing real lies outside them.
constexpr uint32_t MinMixerRate = 1000;
constexpr uint32_t MaxMixerRate = 192000;

struct Header {
    int encoding = EncodingPcm;  // the format tag
    int channels = 1;
    uint32_t rate = 44100;  // frames per second
    int bitsPerSample = 16;
    uint32_t dataBytes = 0;  // of the data chunk
};

// Reads the header of a WAVE file from its start. Its chunks are walked against the file's real
// size (others skipped, odd sizes padded) up to the data chunk, whose first byte the file is left
// at. False with *problem ("not a WAV file", "no format chunk", "a data size past the end of the
// file" and the like) when the header cannot be read or a chunk reaches past the file's end.
bool Read(FILE* file, Header* header, std::string* problem);
// Writes the 44-byte header of a file with one format chunk and one data chunk; bytes per second
// and block align follow from the fields. The caller writes the data. False on a failed write.
bool Write(FILE* file, const Header& header);

// Read, and then what SDL_mixer must not be given: 0 channels or a rate outside
// MinMixerRate..MaxMixerRate. False with *problem ("0 channels", "a rate of 1073741824 Hz").
// Any other WAV file is SDL_mixer's to load.
bool CheckForMixer(FILE* file, std::string* problem);

}  // namespace WavHeader
