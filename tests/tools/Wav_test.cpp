/*
 * Tests the WAV reader and writer, then uses the reader to judge the sound effects the build
 * generates. Ramp supplies samples that are written and read back, and the same files are then
 * given an extra chunk or damaged at fixed offsets of the 44-byte header. The second half loads
 * sounds from the build's data directory, which must have been made by then, and measures loop
 * seams, loudness, length and silence at the end.
 */
#include "tools/lib/Wav.h"

#include "core/Error.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TestEnvironment::TempDir;

namespace {

Wav::Sound Ramp(int channels, int frames) {
    Wav::Sound sound;
    sound.rate = 22050;
    sound.channels = channels;
    // Steps of 997 change both bytes from sample to sample, so swapped or dropped bytes show up.
    // In the longer ramps the value passes 32767 and the cast wraps it: sample 121 is 90637,
    // stored as 25101.
    for (int i = 0; i < frames * channels; ++i) sound.samples.push_back(static_cast<int16_t>(i * 997 - 30000));
    return sound;
}

TEST(WavFiles, ReadBackWhatWasWritten) {
    TempDir dir;
    for (int channels : {1, 2}) {
        Wav::Sound written = Ramp(channels, 61);
        std::string path = dir.File("ramp.wav");
        Wav::Write(path.c_str(), written);
        std::string bytes = dir.Read("ramp.wav");
        // 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header, then two bytes a
        // sample: 166 for mono, 288 for stereo.
        EXPECT_EQ(bytes.size(), 44 + written.samples.size() * 2);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        // The first sample, -30000, is 0x8AD0, so the byte at 44 is 0xD0.
        EXPECT_EQ(static_cast<unsigned char>(bytes[44]), static_cast<uint16_t>(written.samples[0]) & 0xff) << "least significant byte first";

        Wav::Sound read = Wav::Read(path.c_str());
        EXPECT_EQ(read.rate, 22050);
        EXPECT_EQ(read.channels, channels);
        EXPECT_EQ(read.samples, written.samples);
    }
}

TEST(WavFiles, ReaderPassesOverOtherChunks) {
    TempDir dir;
    std::string path = dir.File("tagged.wav");
    Wav::Write(path.c_str(), Ramp(1, 10));
    std::string bytes = dir.Read("tagged.wav");
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end. The chunk declares 3 bytes and takes 4; a reader that skips just 3 would look for the
    // next chunk one byte too early.
    std::string list("LIST\x03\0\0\0abc\0", 12);  // an odd size is padded to even
    // 36 is where the data chunk begins, so the new chunk sits between format and data.
    bytes.insert(36, list);
    dir.Write("tagged.wav", bytes);
    EXPECT_EQ(Wav::Read(path.c_str()).samples, Ramp(1, 10).samples);
}

struct Damage {
    // Also the test's name, so letters and digits alone will do.
    const char* what;
    size_t at;
    std::string bytes;  // written over the file at `at`; empty: the file is cut at `at`
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedWav : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedWav, IsRefusedWithAnError) {
    TempDir dir;
    std::string path = dir.File("bad.wav");
    // 200 samples, hence 400 bytes of data and 444 in the file. The offsets of the damages count
    // on the 44-byte header that Write makes.
    Wav::Write(path.c_str(), Ramp(2, 100));
    std::string bytes = dir.Read("bad.wav");
    const Damage& damage = GetParam();
    if (damage.bytes.empty()) bytes.resize(damage.at);
    else bytes.replace(damage.at, damage.bytes.size(), damage.bytes);
    dir.Write("bad.wav", bytes);
    EXPECT_THROW(Wav::Read(path.c_str()), Error);
}

// Two-byte fields: 20 is the format tag, 22 the channels, 34 the bits per sample. Sizes have four
// bytes, lowest first: the one at 40 becomes 0x100000, 1048576 bytes where 400 follow, and the one
// at 16 becomes 0x7fffffff. Writing "data" at 12 renames the format chunk, so data comes before a
// format is known. Strings with zero bytes are given their length.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedWav,
    ::testing::Values(Damage{"NotRiff", 0, "RIFX"}, Damage{"NotWave", 8, "AVI "},
                      Damage{"EightBit", 34, std::string("\x08\0", 2)}, Damage{"Compressed", 20, std::string("\x02\0", 2)},
                      Damage{"ThreeChannels", 22, std::string("\x03\0", 2)},
                      Damage{"DataLargerThanFile", 40, std::string("\0\0\x10\0", 4)},
                      Damage{"HugeFormatChunk", 16, std::string("\xff\xff\xff\x7f", 4)},
                      Damage{"DataBeforeFormat", 12, "data"}, Damage{"CutInData", 100, ""}, Damage{"CutInHeader", 30, ""},
                      Damage{"Empty", 0, ""}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.what); });

TEST(WavFiles, MissingFileIsAnError) { EXPECT_THROW(Wav::Read("/nonexistent/none.wav"), Error); }

// --- The generated sound effects -------------------------------------------------------------

Wav::Sound Generated(const char* name) {
    return Wav::Read((TestEnvironment::BuildDir() + "/data/" + name).c_str());
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end) {
    double sum = 0;
    // Summed as doubles, since the squares of a second of loud samples go far beyond an int. The
    // range must not be empty, as its length divides the sum.
    for (size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

class DragLoop : public ::testing::TestWithParam<const char*> {};

// The drag sounds loop for whole runs: the jump from the last sample back to the first must be
// no bigger than the loop's ordinary steps, and neither end may fade.
TEST_P(DragLoop, LoopsWithoutASeam) {
    Wav::Sound sound = Generated(GetParam());
    ASSERT_EQ(sound.channels, 1);
    ASSERT_EQ(sound.rate, 44100);
    const std::vector<int16_t>& x = sound.samples;
    // At least a second, which also keeps the indices counted back from the end valid.
    ASSERT_GE(x.size(), 44100u);
    std::vector<int> steps;
    for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The 99th percentile, not the largest step, so a few rare jumps cannot excuse a click at the
    // seam. With 44100 samples there are 44099 steps and this is number 43658 in rising order.
    int ordinary = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(x.front() - x.back()), ordinary);
    double whole = Rms(x, 0, x.size());
    EXPECT_GT(whole, 1000.0);
    // 882 samples are 20 ms. A fade at either end would pull its level well below that of the
    // whole loop.
    EXPECT_GT(Rms(x, 0, 882), 0.4 * whole);
    EXPECT_GT(Rms(x, x.size() - 882, x.size()), 0.4 * whole);
}

INSTANTIATE_TEST_SUITE_P(Sounds, DragLoop, ::testing::Values("snowdrag.wav", "icedrag.wav", "airdrag.wav"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain a dot, so "snowdrag.wav" becomes
                             // "snowdrag". Each name needs a dot, or strchr finds nothing to end
                             // at.
                             return std::string(info.param, strchr(info.param, '.'));
                         });

struct OneShot {
    const char* name;
    double longestSeconds;
};

void PrintTo(const OneShot& shot, std::ostream* out) { *out << shot.name; }

class OneShotSound : public ::testing::TestWithParam<OneShot> {};

// Chimes and the thump start at once and end in silence, short enough for what plays them.
TEST_P(OneShotSound, StartsAtOnceAndEndsSilent) {
    Wav::Sound sound = Generated(GetParam().name);
    ASSERT_EQ(sound.channels, 1);
    ASSERT_EQ(sound.rate, 44100);
    const std::vector<int16_t>& x = sound.samples;
    EXPECT_LE(x.size() / 44100.0, GetParam().longestSeconds);
    int peak = 0;
    for (int16_t v : x) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 16000);
    EXPECT_GT(Rms(x, 0, 441), 1000.0) << "sounds within 10 ms";
    int tail = 0;
    for (size_t i = x.size() - 441; i < x.size(); ++i) tail = std::max(tail, std::abs(static_cast<int>(x[i])));
    // About 1% of full scale over the last 10 ms, low enough that stopping there makes no click.
    EXPECT_LT(tail, 330);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, OneShotSound,
    ::testing::Values(OneShot{"ding.wav", 0.6}, OneShot{"ding1.wav", 0.4}, OneShot{"ding2.wav", 1.0},
                      OneShot{"ding3.wav", 1.2}, OneShot{"ding4.wav", 1.5}, OneShot{"deedoodeedoo.wav", 1.2},
                      OneShot{"doodooding.wav", 1.2}, OneShot{"ching0.wav", 0.8}, OneShot{"rewind.wav", 0.8},
                      OneShot{"snowbump.wav", 0.6}),
    [](const ::testing::TestParamInfo<OneShot>& info) {
        return std::string(info.param.name, strchr(info.param.name, '.'));
    });

}  // namespace
