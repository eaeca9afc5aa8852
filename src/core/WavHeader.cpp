/*
 * Parses and writes RIFF WAVE headers on an open FILE through Utility's little-endian readers and
 * writers. Read measures the file, checks the two outer tags, then walks the chunks, filling the
 * caller's Header from the format chunk and stopping at the data chunk; CheckForMixer puts limits
 * on the result. The readers report trouble through the stream's sticky flags, so those are tested
 * before a seek can clear them. Failed checks return false with a phrase in *problem.
 */
#include "core/WavHeader.h"

#include "core/Utility.h"

namespace WavHeader {
namespace {

constexpr uint32_t FormatChunkBytes = 16;  // the PCM fields; other encodings add more
constexpr uint32_t HeaderBytes = 44;

// Packs the characters lowest byte first, the order ReadU32LE gives, so tags compare as integers:
// "RIFF" becomes 0x46464952.
uint32_t Tag(const char* text) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

bool Fail(std::string* problem, const char* text) {
    *problem = text;
    return false;
}

// Leaves the file at its start, where Read expects the RIFF tag; -1 stands for a failure of any of
// the three calls.
long SizeOf(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = ftell(file);
    return fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

// The format chunk's fields; the file is left after the chunk (and its pad byte).
bool ReadFormat(FILE* file, uint32_t size, Header* header) {
    if (size < FormatChunkBytes) return false;
    header->encoding = Utility::ReadU16LE(file);
    header->channels = Utility::ReadU16LE(file);
    header->rate = Utility::ReadU32LE(file);
    // The two discarded reads still have to happen: they move the file on to bitsPerSample.
    Utility::ReadU32LE(file);  // bytes per second, implied by the rest
    Utility::ReadU16LE(file);  // block align, likewise
    header->bitsPerSample = Utility::ReadU16LE(file);
    // Tested before the seek below, which would clear the end-of-file flag.
    if (Utility::ReadPastEnd(file)) return false;
    // Skips what a longer chunk holds after its 16 bytes, plus the pad: size 18 skips 2, size 17
    // skips 1 + 1.
    return fseek(file, static_cast<long>(size - FormatChunkBytes + (size & 1)), SEEK_CUR) == 0;
}

int WriteTag(FILE* file, const char* tag) { return static_cast<int>(fwrite(tag, 1, 4, file)); }

}  // namespace

bool Read(FILE* file, Header* header, std::string* problem) {
    const long fileSize = SizeOf(file);
    if (fileSize < 0) return Fail(problem, "a file that can't be read");
    const uint32_t riff = Utility::ReadU32LE(file);
    Utility::ReadU32LE(file);  // the RIFF size: the chunks are walked against the real file size
    const uint32_t wave = Utility::ReadU32LE(file);
    if (Utility::ReadPastEnd(file) || riff != Tag("RIFF") || wave != Tag("WAVE")) return Fail(problem, "not a WAV file");
    bool formatRead = false;
    // Every chunk takes at least its 8 header bytes and none reaches past the end, so this ends.
    for (;;) {
        const uint32_t id = Utility::ReadU32LE(file);
        const uint32_t size = Utility::ReadU32LE(file);
        if (Utility::ReadPastEnd(file)) return Fail(problem, formatRead ? "no data chunk" : "no format chunk");
        const bool isData = id == Tag("data");
        // The 8 header bytes were just read, so ftell lies within the file and the difference is
        // not negative. With 1000 bytes left, a size of 1000 passes and 1001 fails.
        if (size > static_cast<unsigned long>(fileSize - ftell(file)))
            return Fail(problem, isData ? "a data size past the end of the file" : "a chunk size past the end of the file");
        if (isData) {
            if (!formatRead) return Fail(problem, "data before its format");
            header->dataBytes = size;
            return true;
        }
        if (id == Tag("fmt ")) {
            if (!ReadFormat(file, size, header)) return Fail(problem, "a format chunk cut short");
            formatRead = true;
        } else if (fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
            return Fail(problem, "a chunk size past the end of the file");
        }
    }
}

bool Write(FILE* file, const Header& header) {
    // Bits round up to whole bytes: 2 channels of 12 bits give 2 * ((12 + 7) / 8) = 4.
    const uint32_t blockAlign = static_cast<uint32_t>(header.channels * ((header.bitsPerSample + 7) / 8));
    int written = WriteTag(file, "RIFF");
    // The RIFF size leaves out its own tag and size field: 1000 data bytes give 44 - 8 + 1000 =
    // 1036.
    written += Utility::WriteU32LE(file, HeaderBytes - 8 + header.dataBytes);
    written += WriteTag(file, "WAVE");
    written += WriteTag(file, "fmt ");
    written += Utility::WriteU32LE(file, FormatChunkBytes);
    written += Utility::WriteU16LE(file, static_cast<uint16_t>(header.encoding));
    written += Utility::WriteU16LE(file, static_cast<uint16_t>(header.channels));
    written += Utility::WriteU32LE(file, header.rate);
    written += Utility::WriteU32LE(file, header.rate * blockAlign);
    written += Utility::WriteU16LE(file, static_cast<uint16_t>(blockAlign));
    written += Utility::WriteU16LE(file, static_cast<uint16_t>(header.bitsPerSample));
    written += WriteTag(file, "data");
    written += Utility::WriteU32LE(file, header.dataBytes);
    // The writers return byte counts, so one short write makes the sum miss 44.
    return written == static_cast<int>(HeaderBytes);
}

bool CheckForMixer(FILE* file, std::string* problem) {
    Header header;
    if (!Read(file, &header, problem)) return false;
    if (header.channels == 0) return Fail(problem, "0 channels");
    if (header.rate < MinMixerRate || header.rate > MaxMixerRate) {
        *problem = "a rate of " + std::to_string(header.rate) + " Hz";
        return false;
    }
    return true;
}

}  // namespace WavHeader
