/*
 * Tests the writing, reading and checking of WAV headers through real files in temporary
 * directories. Written turns a Header into the bytes of a file, the tests cut or patch those bytes
 * at fixed offsets, and ReadBack puts them on disk again and returns the reader's complaint, empty
 * on success. The mixer's check goes through a file in the same way but calls CheckForMixer
 * instead of Read.
 */
#include "core/WavHeader.h"

#include "support/TestEnvironment.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using TestEnvironment::TempDir;

namespace {

// The file's bytes as WavHeader::Write writes them for header, then dataBytes zero bytes.
std::string Written(const WavHeader::Header& header, size_t dataBytes) {
    // The directory has to last until the bytes are read back, which happens only after fclose has
    // flushed them.
    TempDir dir;
    FILE* file = fopen(dir.File("w.wav").c_str(), "wb");
    EXPECT_TRUE(WavHeader::Write(file, header));
    for (size_t i = 0; i < dataBytes; ++i) fputc(0, file);
    fclose(file);
    return dir.Read("w.wav");
}

// Reads bytes as a file; the problem, or "" with *header filled.
std::string ReadBack(const std::string& bytes, WavHeader::Header* header, long* dataAt = nullptr) {
    TempDir dir;
    dir.Write("r.wav", bytes);
    FILE* file = fopen(dir.File("r.wav").c_str(), "rb");
    std::string problem;
    const bool read = WavHeader::Read(file, header, &problem);
    // Taken before the close: the position where Read stopped shows whether a caller can go
    // straight on to the samples.
    if (dataAt != nullptr) *dataAt = ftell(file);
    fclose(file);
    return read ? "" : problem;
}

TEST(WavHeader, ReadsBackWhatWasWritten) {
    WavHeader::Header written;
    written.encoding = 2;
    written.channels = 2;
    written.rate = 11025;
    written.bitsPerSample = 4;
    written.dataBytes = 6;
    const std::string bytes = Written(written, 6);
    ASSERT_EQ(bytes.size(), 50u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The 8 bytes of tag and size do not count themselves: 50 - 8 = 42.
    EXPECT_EQ(bytes[4], 42) << "the RIFF size counts what follows it";
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");

    WavHeader::Header read;
    long dataAt = 0;
    EXPECT_EQ(ReadBack(bytes, &read, &dataAt), "");
    EXPECT_EQ(read.encoding, 2);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.rate, 11025u);
    EXPECT_EQ(read.bitsPerSample, 4);
    EXPECT_EQ(read.dataBytes, 6u);
    EXPECT_EQ(dataAt, 44) << "left at the data";
}

TEST(WavHeader, OtherChunksAndLongerFormatChunksArePassedOver) {
    WavHeader::Header written;
    written.dataBytes = 2;
    std::string bytes = Written(written, 2);
    // The format chunk's contents run from 20 to 36, so this goes in right behind them. It holds 8
    // bytes of tag and size, 3 of content and 1 of padding; the length 12 is spelled out because
    // the literal contains zero bytes.
    bytes.insert(36, std::string("LIST\x03\0\0\0abc\0", 12));  // an odd size is padded to even
    bytes[16] = 18;                                             // a format chunk with 2 bytes more
    // Inserted at the same offset after LIST, so these two bytes land before it and complete the
    // format chunk's 18. The data then starts at 44 + 12 + 2 = 58.
    bytes.insert(36, std::string("\0\0", 2));
    WavHeader::Header read;
    long dataAt = 0;
    EXPECT_EQ(ReadBack(bytes, &read, &dataAt), "");
    EXPECT_EQ(read.dataBytes, 2u);
    EXPECT_EQ(dataAt, 58);
}

TEST(WavHeader, HeadersThatCannotBeReadSayWhy) {
    WavHeader::Header plain;
    plain.dataBytes = 4;
    // The cases cut at these offsets: 12 the format chunk, 16 its size, 20 its contents, 36 the
    // data chunk, 40 its size, 44 the samples. With 4 bytes of samples, a size of 5 is the
    // smallest that runs past the end.
    const std::string good = Written(plain, 4);
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "not a WAV file"},
        {"not RIFF", "RIFX" + good.substr(4), "not a WAV file"},
        {"only the RIFF header", good.substr(0, 12), "no format chunk"},
        {"no data chunk", good.substr(0, 36), "no data chunk"},
        {"data before the format", good.substr(0, 12) + good.substr(36), "data before its format"},
        {"a data size past the end", good.substr(0, 40) + std::string("\x05\0\0\0", 4) + good.substr(44),
         "a data size past the end of the file"},
        {"a format chunk past the end", good.substr(0, 16) + std::string("\xff\xff\xff\x7f", 4) + good.substr(20),
         "a chunk size past the end of the file"},
        {"a format chunk of 14 bytes", good.substr(0, 16) + std::string("\x0e\0\0\0", 4) + good.substr(20, 14) +
                                           good.substr(36),
         "a format chunk cut short"},
    };
    for (const auto& c : cases) {
        WavHeader::Header read;
        EXPECT_EQ(ReadBack(c.bytes, &read), c.problem) << c.name;
    }
}

TEST(WavHeader, TheMixerGetsOnlyChannelsAndRatesItCanTake) {
    // Both ends of the rate range are allowed: 1000 and 192000 pass, 999 and 192001 do not.
    const struct {
        int channels;
        uint32_t rate;
        const char* problem;  // "": fit for the mixer
    } cases[] = {
        {1, 1000, ""},     {2, 192000, ""},  {6, 44100, ""}, {0, 44100, "0 channels"},
        {1, 999, "a rate of 999 Hz"}, {1, 192001, "a rate of 192001 Hz"}, {1, 0, "a rate of 0 Hz"},
    };
    for (const auto& c : cases) {
        WavHeader::Header header;
        header.channels = c.channels;
        header.rate = c.rate;
        // Matches the 4 bytes that Written appends, so a refusal comes from the channels or the
        // rate and not from the data size.
        header.dataBytes = 4;
        TempDir dir;
        dir.Write("m.wav", Written(header, 4));
        FILE* file = fopen(dir.File("m.wav").c_str(), "rb");
        std::string problem;
        EXPECT_EQ(WavHeader::CheckForMixer(file, &problem), c.problem[0] == '\0') << c.channels << " " << c.rate;
        EXPECT_EQ(problem, c.problem) << c.channels << " " << c.rate;
        fclose(file);
    }
}

}  // namespace
