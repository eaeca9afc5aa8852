#include "tools/lib/Wav.h"

#include "core/Error.h"
#include "core/Utility.h"


namespace Wav {
namespace {

const int MaxChannels = 2;
const int MaxRate = 192000;
const uint32_t MaxDataBytes = 64u << 20;  // minutes of audio; nothing we make comes near it
const int MaxChunks = 64;

uint32_t Tag(const char* text) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

long FileSize(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    long size = ftell(file);
    if (fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

struct Format {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

Format ReadFormat(FILE* file, uint32_t size, const char* path) {
    if (size < 16) throw Error("Bad format chunk in WAVE file '%s'.", path);
    Format format;
    uint16_t tag = Utility::ReadU16LE(file);
    format.channels = Utility::ReadU16LE(file);
    format.rate = static_cast<int>(Utility::ReadU32LE(file));
    Utility::ReadU32LE(file);  // bytes per second, implied by the rest
    Utility::ReadU16LE(file);  // block align, likewise
    format.bits = Utility::ReadU16LE(file);
    if (Utility::ReadPastEnd(file)) throw Error("WAVE file '%s' is truncated.", path);
    if (tag != 1 || format.bits != 16 || format.channels < 1 || format.channels > MaxChannels ||
        format.rate < 1 || format.rate > MaxRate)
        throw Error("WAVE file '%s' is not 16-bit PCM in one or two channels.", path);
    if (fseek(file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0)
        throw Error("WAVE file '%s' is truncated.", path);
    return format;
}

std::vector<int16_t> ReadSamples(FILE* file, uint32_t size, const Format& format, const char* path) {
    uint32_t frameBytes = 2u * static_cast<uint32_t>(format.channels);
    std::vector<int16_t> samples(size / frameBytes * format.channels);
    for (int16_t& sample : samples) sample = static_cast<int16_t>(Utility::ReadU16LE(file));
    if (Utility::ReadPastEnd(file)) throw Error("WAVE file '%s' is truncated.", path);
    return samples;
}

void WriteTag(FILE* file, const char* tag, int& written) {
    written += static_cast<int>(fwrite(tag, 1, 4, file));
}

}  // namespace

void Write(const char* path, const Sound& sound) {
    if (sound.channels < 1 || sound.channels > MaxChannels || sound.rate < 1 || sound.rate > MaxRate ||
        sound.samples.size() % sound.channels != 0 || sound.samples.size() * 2 > MaxDataBytes)
        throw Error("Can't write WAVE file '%s': bad sound layout.", path);
    Utility::FilePtr file(fopen(path, "wb"));
    if (!file) throw Error("Can't open file '%s' for output.", path);
    FILE* out = file.get();
    uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    int written = 0;
    WriteTag(out, "RIFF", written);
    written += Utility::WriteU32LE(out, 36 + dataBytes);
    WriteTag(out, "WAVE", written);
    WriteTag(out, "fmt ", written);
    written += Utility::WriteU32LE(out, 16);
    written += Utility::WriteU16LE(out, 1);
    written += Utility::WriteU16LE(out, static_cast<uint16_t>(sound.channels));
    written += Utility::WriteU32LE(out, static_cast<uint32_t>(sound.rate));
    written += Utility::WriteU32LE(out, static_cast<uint32_t>(sound.rate * sound.channels * 2));
    written += Utility::WriteU16LE(out, static_cast<uint16_t>(sound.channels * 2));
    written += Utility::WriteU16LE(out, 16);
    WriteTag(out, "data", written);
    written += Utility::WriteU32LE(out, dataBytes);
    for (int16_t sample : sound.samples) written += Utility::WriteU16LE(out, static_cast<uint16_t>(sample));
    if (written != static_cast<int>(44 + dataBytes) || fclose(file.release()) != 0)
        throw Error("Can't write WAVE file '%s'.", path);
}

Sound Read(const char* path) {
    Utility::FilePtr file(fopen(path, "rb"));
    if (!file) throw Error("Can't open file '%s' for input.", path);
    FILE* in = file.get();
    long fileSize = FileSize(in);
    uint32_t riff = Utility::ReadU32LE(in);
    Utility::ReadU32LE(in);  // RIFF size: the chunks are walked against the real file size
    uint32_t wave = Utility::ReadU32LE(in);
    if (Utility::ReadPastEnd(in) || riff != Tag("RIFF") || wave != Tag("WAVE"))
        throw Error("'%s' is not a WAVE file.", path);
    Format format;
    for (int chunk = 0; chunk < MaxChunks; ++chunk) {
        uint32_t id = Utility::ReadU32LE(in);
        uint32_t size = Utility::ReadU32LE(in);
        long left = fileSize - ftell(in);
        if (Utility::ReadPastEnd(in) || size > static_cast<unsigned long>(left))
            throw Error("WAVE file '%s' is truncated.", path);
        if (id == Tag("fmt ")) {
            format = ReadFormat(in, size, path);
        } else if (id == Tag("data")) {
            if (format.channels == 0) throw Error("WAVE file '%s' has data before its format.", path);
            if (size > MaxDataBytes) throw Error("WAVE file '%s' is too large.", path);
            Sound sound;
            sound.rate = format.rate;
            sound.channels = format.channels;
            sound.samples = ReadSamples(in, size, format, path);
            return sound;
        } else if (fseek(in, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
            throw Error("WAVE file '%s' is truncated.", path);
        }
    }
    throw Error("WAVE file '%s' has no data chunk.", path);
}

}  // namespace Wav
