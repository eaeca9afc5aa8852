/*
 * Turns a Sound into a 16-bit PCM WAVE file and back, leaving the header to WavHeader and moving
 * the samples one by one in little-endian order. Both directions hold to the same limits on
 * channels, rate and data size. Each checks them before it touches any samples, and every failure
 * leaves as an Error.
 */
#include "tools/lib/Wav.h"

#include "core/Error.h"
#include "core/Utility.h"
#include "core/WavHeader.h"

#include <string>

namespace Wav {
namespace {

const int MaxChannels = 2;
const int MaxRate = 192000;
const uint32_t MaxDataBytes = 64u << 20;  // minutes of audio; nothing we make comes near it

std::vector<int16_t> ReadSamples(FILE* file, uint32_t size, int channels, const char* path) {
    uint32_t frameBytes = 2u * static_cast<uint32_t>(channels);
    // Whole frames only: 7 bytes of stereo give 7 / 4 = 1 frame, so 2 samples, and the odd 3 bytes
    // are left unread.
    std::vector<int16_t> samples(size / frameBytes * channels);
    for (int16_t& sample : samples) sample = static_cast<int16_t>(Utility::ReadU16LE(file));
    // One check after the loop covers all the reads; the samples are dropped with the throw.
    if (Utility::ReadPastEnd(file)) throw Error("WAVE file '%s' is truncated.", path);
    return samples;
}

}  // namespace

void Write(const char* path, const Sound& sound) {
    // The channel range is tested first because the modulo below would divide by zero. All this
    // precedes fopen, whose "wb" empties an existing file.
    if (sound.channels < 1 || sound.channels > MaxChannels || sound.rate < 1 || sound.rate > MaxRate ||
        sound.samples.size() % sound.channels != 0 || sound.samples.size() * 2 > MaxDataBytes)
        throw Error("Can't write WAVE file '%s': bad sound layout.", path);
    Utility::FilePtr file(fopen(path, "wb"));
    if (!file) throw Error("Can't open file '%s' for output.", path);
    FILE* out = file.get();
    WavHeader::Header header;
    header.channels = sound.channels;
    header.rate = static_cast<uint32_t>(sound.rate);
    header.bitsPerSample = 16;
    header.dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    bool written = WavHeader::Write(out, header);
    // The write stands left of && so that an earlier failure stays recorded.
    for (int16_t sample : sound.samples) written = Utility::WriteU16LE(out, static_cast<uint16_t>(sample)) == 2 && written;
    // fclose flushes buffered samples, so its result counts too; release() keeps FilePtr from
    // closing the file again.
    if (!written || fclose(file.release()) != 0) throw Error("Can't write WAVE file '%s'.", path);
}

Sound Read(const char* path) {
    Utility::FilePtr file(fopen(path, "rb"));
    if (!file) throw Error("Can't open file '%s' for input.", path);
    WavHeader::Header header;
    std::string problem;
    if (!WavHeader::Read(file.get(), &header, &problem)) throw Error("WAVE file '%s' refused: %s.", path, problem.c_str());
    if (header.encoding != WavHeader::EncodingPcm || header.bitsPerSample != 16 || header.channels < 1 ||
        header.channels > MaxChannels || header.rate < 1 || header.rate > static_cast<uint32_t>(MaxRate))
        throw Error("WAVE file '%s' is not 16-bit PCM in one or two channels.", path);
    // Checked before ReadSamples sizes its buffer from this number, which comes from the file.
    if (header.dataBytes > MaxDataBytes) throw Error("WAVE file '%s' is too large.", path);
    Sound sound;
    sound.rate = static_cast<int>(header.rate);
    sound.channels = header.channels;
    sound.samples = ReadSamples(file.get(), header.dataBytes, header.channels, path);
    return sound;
}

}  // namespace Wav
