/*
 * Drives the sound module against SDL's disk driver, so that what it mixes lands in a file whose
 * samples can be measured. The SoundTest fixture writes a test tone, fixes the settings and opens
 * the module; its tests then play effects or music and compare handles, SDL_mixer's own state and
 * the peaks of the stream. Time is mostly counted in bytes written, at four bytes a stereo frame.
 * The tests of curves and names need no device, and those named SoundOff check the closed state.
 * Settings, volumes, the music format and the environment are shared by the whole process, so
 * several tests put them back.
 */
#include "core/Sound.h"

#include "core/Config.h"
#include "core/ConsoleOutput.h"
#include "core/WavHeader.h"
#include "support/DiskAudio.h"
#include "support/ProgramDirectory.h"
#include "support/TestEnvironment.h"
#include "tools/lib/Wav.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using TestEnvironment::DiskAudio;
using TestEnvironment::MixCapture;
using TestEnvironment::Peak;
using TestEnvironment::ProgramDirectory;
using TestEnvironment::ScopedChdir;
using TestEnvironment::TempDir;

namespace {

// The first value is the volume and the last asks for looping; at volume 1 the mixer's channel
// volume is 127.
const SoundParams Full{1.0f, 0.0f, 1.0f, false};
const SoundParams Looping{1.0f, 0.0f, 1.0f, true};

// A WAV of a 1 kHz tone at half of full scale.
void WriteTone(const std::string& path, double seconds) {
    Wav::Sound tone;
    for (int i = 0; i < static_cast<int>(seconds * tone.rate); ++i)
        tone.samples.push_back(static_cast<int16_t>(16000 * sin(2 * M_PI * 1000.0 * i / tone.rate)));
    Wav::Write(path.c_str(), tone);
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Mix_Playing reads the channel unlocked, and a looping channel's count of bytes to play passes
// through 0 inside a mix: ask under the audio lock.
bool IsChannelPlaying(int channel) {
    SDL_LockAudio();
    bool playing = Mix_Playing(channel) != 0;
    SDL_UnlockAudio();
    return playing;
}

// Waits until the disk driver has written at least bytes (or 10 s pass).
void WaitForBytes(const DiskAudio& audio, long bytes) {
    // A timeout is not reported: the function just returns, so a caller has to check how much
    // audio it got. The limit counts the sleeps asked for, so the real wait can be longer.
    for (int waited = 0; waited < 10000 && audio.Bytes() < bytes; waited += 2) SDL_Delay(2);
}

// The sound module open on the disk driver, in a working directory holding test sounds, with
// a runnable tree of the build as the program directory (for the generated music).
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTone(dir.File("tone.wav"), 0.05);
        // The settings come before Sound::Open, which reads them: VolumeSettingsApplyAtOpen has to
        // close and reopen to see a change.
        Config::SetBool("Sound", true);
        Config::SetString("MasterVolume", nullptr);
        Config::SetFloat("SFXVolume", 100);
        Config::SetFloat("CDAudioFiles", 0);
        audio = std::make_unique<DiskAudio>();
        Sound::Open();
        // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs, so
        // Close has to cope with a module that did not open.
        ASSERT_TRUE(Sound::IsOpen()) << Console::GetLine(1);
    }
    void TearDown() override {
        // Close comes first, so the device is no longer writing when the object that looks after
        // its file goes.
        Sound::Close();
        audio.reset();
    }
    ProgramDirectory program{ProgramDirectory::RunnableTree};
    TempDir dir;
    // Members are built in order and destroyed in reverse: dir must stand above inside, which
    // needs its path, and so outlives it.
    ScopedChdir inside{dir.Path()};
    std::unique_ptr<DiskAudio> audio;
};

TEST_F(SoundTest, OpensTheDeviceInTheGamesFormat) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how many times the device has been opened, so 1 also shows that it was
    // not opened twice.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(format, AUDIO_S16SYS);
    EXPECT_EQ(channels, 2);
    // An argument of -1 asks for the number of channels without changing it.
    EXPECT_EQ(Mix_AllocateChannels(-1), Sound::MixerChannels);
}

TEST_F(SoundTest, PlayGivesTheChannelPlusOne) {
    SoundHandle handle = Sound::Play("tone.wav", Full);
    // Mixer channels count from 0, so the added one leaves 0 free to mean that nothing was played.
    ASSERT_GE(handle, 1);
    EXPECT_TRUE(IsChannelPlaying(handle - 1));
    EXPECT_EQ(Sound::Play("missing.wav", Full), 0);
    // Taking one from handle 0 gives channel -1, which SDL_mixer reads as all channels; stopping
    // it unchecked would silence the tone, which is tested again below.
    Sound::StopChannel(0);  // no sound: nothing happens
    Sound::StopChannel(-7);
    Sound::StopChannel(Sound::MixerChannels + 1);
    EXPECT_TRUE(IsChannelPlaying(handle - 1));
}

TEST_F(SoundTest, OnlyPlainFileNamesArePlayed) {
    TempDir other;
    WriteTone(other.File("outside.wav"), 0.05);
    mkdir("sub", 0775);
    WriteTone(dir.File("sub/inside.wav"), 0.05);
    // The first and third names lead to files that exist, so a 0 for them means the name was
    // refused and not that the file was missing.
    for (std::string name : {other.File("outside.wav"), std::string("../") + "outside.wav", std::string("sub/inside.wav"),
                             std::string("sub\\inside.wav"), std::string(".."), std::string("")})
        EXPECT_EQ(Sound::Play(name.c_str(), Full), 0) << name;
    EXPECT_NE(std::string(Console::GetLine(1)).find("is not a file name of the data directory"), std::string::npos);
}

TEST_F(SoundTest, LoadsEachFileOnceForRepeatedPlays) {
    ASSERT_NE(Sound::Play("tone.wav", Full), 0);
    // With the file gone, a second play can succeed only from memory. The unplayed other.wav is
    // the counterpart: deleted before its first play, it has to fail.
    ASSERT_EQ(unlink("tone.wav"), 0);
    EXPECT_NE(Sound::Play("tone.wav", Full), 0) << "played from the cache";
    WriteTone(dir.File("other.wav"), 0.05);
    ASSERT_EQ(unlink("other.wav"), 0);
    EXPECT_EQ(Sound::Play("other.wav", Full), 0) << "never loaded, now gone";
}

// The mixed stream (the disk driver's file) holds a looping effect until it is stopped, and
// nothing of it afterwards.
TEST_F(SoundTest, LoopingSoundPlaysUntilStopped) {
    SoundHandle handle = Sound::Play("tone.wav", Looping);
    ASSERT_NE(handle, 0);
    long start = audio->Bytes();
    WaitForBytes(*audio, start + 44100 * 4 * 2);  // two seconds of a 50 ms sound
    EXPECT_TRUE(IsChannelPlaying(handle - 1));
    std::vector<int16_t> mixed = audio->Samples();
    // Samples are interleaved left and right, so two make a frame.
    size_t frames = mixed.size() / 2;
    ASSERT_GT(frames, 44100u);
    // The last 4410 frames are 100 ms, two rounds of the tone. Its peak is near 15875, so 10000
    // leaves room while still ruling out silence.
    EXPECT_GT(Peak(mixed, frames - 4410, frames, 0), 10000) << "still sounding after many loops";
    EXPECT_GT(Peak(mixed, frames - 4410, frames, 1), 10000);

    Sound::StopChannel(handle);
    EXPECT_FALSE(IsChannelPlaying(handle - 1));
    // 16384 bytes are 4096 frames, about 93 ms. The search for silence starts after them, since
    // sound mixed before the stop may still reach the file there.
    long stopped = audio->Bytes() + 16384;  // what the driver had mixed but not yet written
    WaitForBytes(*audio, stopped + 44100 * 4);
    std::vector<int16_t> after = audio->Samples();
    EXPECT_EQ(Peak(after, static_cast<size_t>(stopped / 4), after.size() / 2, 0), 0);
}

TEST_F(SoundTest, FourPlayersDragSoundsAndTheirEffectsAllGetChannels) {
    const char* drags[3] = {"snowdrag", "icedrag", "airdrag"};
    std::set<SoundHandle> handles;
    for (int player = 0; player < 4; ++player)
        for (const char* drag : drags) {
            std::string name = std::string(drag) + std::to_string(player) + ".wav";
            WriteTone(dir.File(name), 0.5);
            handles.insert(Sound::Play(name.c_str(), Looping));
        }
    for (int shot = 0; shot < 8; ++shot) handles.insert(Sound::Play("tone.wav", Full));
    // The set holds a failed play as 0 and merges repeated handles, so 12 looping drags and 8
    // shots give 20 entries only if each got a channel of its own.
    EXPECT_EQ(handles.count(0), 0u);
    EXPECT_EQ(handles.size(), 20u);
}

// A WAV file of that header and dataBytes bytes of silence, or of raw bytes.
void WriteWav(const std::string& path, const WavHeader::Header& header, size_t dataBytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WavHeader::Write(file, header));
    // Eight-bit WAV samples are unsigned, with silence at 0x80, while 16-bit ones are signed
    // around 0. The count is separate from header.dataBytes so that a header can claim more than
    // the file holds, as long.wav does with 0xFFFFFFFF against 4 bytes.
    for (size_t i = 0; i < dataBytes; ++i) fputc(header.bitsPerSample == 8 ? 0x80 : 0, file);
    fclose(file);
}

WavHeader::Header EightBitHeader(uint32_t rate, int channels, uint32_t dataBytes) {
    WavHeader::Header header;
    header.channels = channels;
    header.rate = rate;
    header.bitsPerSample = 8;
    header.dataBytes = dataBytes;
    return header;
}

// SDL's WAV loader crashes on the first two and asks for 4 GB on the third and fourth; ours
// refuses them with a console line, and an ordinary 8-bit WAV still plays.
TEST_F(SoundTest, WavHeadersTheMixerWouldTrustAreRefused) {
    const struct {
        const char* file;
        void (*write)(const std::string& path);
        const char* refusal;  // null: plays
    } cases[] = {
        {"zero.wav", [](const std::string& path) { WriteWav(path, EightBitHeader(22050, 0, 1), 1); }, "0 channels"},
        {"fast.wav", [](const std::string& path) { WriteWav(path, EightBitHeader(1u << 30, 1, 1), 1); },
         "a rate of 1073741824 Hz"},
        {"riff.wav", [](const std::string& path) { TestEnvironment::ReplaceFile(path, "RIFF\xff\xff\xff\xffWAVE"); },
         "no format chunk"},
        {"long.wav", [](const std::string& path) { WriteWav(path, EightBitHeader(22050, 1, 0xFFFFFFFFu), 4); },
         "a data size past the end of the file"},
        {"plain.wav", [](const std::string& path) { WriteWav(path, EightBitHeader(22050, 1, 2205), 2205); }, nullptr},
    };
    for (const auto& c : cases) {
        c.write(dir.File(c.file));
        const SoundHandle handle = Sound::Play(c.file, Full);
        if (c.refusal == nullptr) {
            EXPECT_NE(handle, 0) << c.file << ": " << Console::GetLine(1);
            continue;
        }
        EXPECT_EQ(handle, 0) << c.file;
        // The whole line is compared, as in "Sound 'zero.wav' refused: 0 channels.", so a file
        // turned down for another reason fails the test.
        EXPECT_EQ(std::string(Console::GetLine(1)), "Sound '" + std::string(c.file) + "' refused: " + c.refusal + ".");
    }
}

// The curve is not linear: half volume gives 47, not 64. Values outside 0 to 1 are clamped, and
// the top is 127, one below SDL_mixer's maximum of 128.
TEST(SoundCurves, ChannelVolumeFollowsThePerceptualCurve) {
    const struct {
        float volume;
        int mixer;
    } table[] = {{0.0f, 0}, {0.0005f, 0}, {0.001f, 0}, {0.1f, 7}, {0.5f, 47}, {0.9f, 107}, {1.0f, 127}, {2.0f, 127}, {-1.0f, 0}};
    for (const auto& row : table) EXPECT_EQ(Sound::ChannelVolume(row.volume), row.mixer) << "volume " << row.volume;
}

// That 50 gives 63 and not 64 fits a step through a 0 to 255 scale: 127.5 is cut to 127, and 127 *
// 128 / 255 = 63.7 to 63. On that scale 101% is 257, which a byte would hold as 1, close to
// silence. NAN fails every ordered comparison, so it needs its own way to 0.
TEST(SoundCurves, PercentSettingsClampInsteadOfWrapping) {
    const struct {
        float percent;
        int mixer;
    } table[] = {{100, 128}, {0, 0}, {101, 128}, {255, 128}, {80, 102}, {70, 89}, {50, 63}, {-3, 0}, {NAN, 0}};
    for (const auto& row : table) EXPECT_EQ(Sound::MixerVolumeOfPercent(row.percent), row.mixer) << row.percent << "%";
}

TEST_F(SoundTest, ChannelVolumeReachesTheMixer) {
    SoundHandle handle = Sound::Play("tone.wav", Looping);
    // A volume of -1 makes Mix_Volume report the current value and leave it alone.
    EXPECT_EQ(Mix_Volume(handle - 1, -1), 127);
    Sound::SetChannelVolume(handle, SoundParams{0.5f, 0, 1, true});
    EXPECT_EQ(Mix_Volume(handle - 1, -1), 47);
    Sound::SetChannelVolume(handle, SoundParams{0.0005f, 0, 1, true});
    EXPECT_EQ(Mix_Volume(handle - 1, -1), 0);
    Sound::StopChannel(handle);

    // The next effect lands on the same channel and must not inherit the silence.
    SoundHandle next = Sound::Play("tone.wav", SoundParams{0.9f, 0, 1, false});
    EXPECT_EQ(next, handle);
    EXPECT_EQ(Mix_Volume(next - 1, -1), 107);
}

// The peak of a tone effect mixed at the current volumes.
int EffectPeak() {
    MixCapture capture;
    SoundHandle handle = 0;
    capture.StartWith([&handle] { handle = Sound::Play("tone.wav", Full); });
    // Waiting for 4410 frames makes sure the 2205 measured below, as long as the 50 ms tone, have
    // been captured.
    for (int waited = 0; waited < 5000 && capture.Frames() < 4410; waited += 2) SDL_Delay(2);
    Sound::StopChannel(handle);
    return Peak(capture.Samples(), 0, 2205, 0);
}

TEST_F(SoundTest, EffectsAndMasterVolumesScaleEveryEffect) {
    int full = EffectPeak();
    // The channel volume of 127 out of 128 brings the tone's 16000 down to 15875. Setting 128 of
    // 255 then halves it, and doing so for both volumes leaves a quarter, about 3970.
    EXPECT_NEAR(full, 16000 * 127 / 128, 300);
    Sound::SetSFXVolume(128);
    EXPECT_NEAR(EffectPeak(), full / 2, 300);
    Sound::SetMasterVolume(128);
    EXPECT_NEAR(EffectPeak(), full / 4, 300);
    Sound::SetSFXVolume(1000);
    Sound::SetMasterVolume(255);
    EXPECT_NEAR(EffectPeak(), full, 300) << "values above 255 clamp";
}

TEST_F(SoundTest, MusicVolumeIsScaledByMaster) {
    Sound::SetMusicVolume(255);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    Sound::SetMusicVolume(178);
    EXPECT_EQ(Mix_VolumeMusic(-1), 89);
    // The master volume acts on the music at once, with no new call to SetMusicVolume.
    Sound::SetMasterVolume(0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
}

TEST_F(SoundTest, VolumeSettingsApplyAtOpen) {
    Sound::Close();
    Config::SetFloat("MasterVolume", 101);
    // The music is expected at full volume below, so this also shows that the effects volume does
    // not touch it.
    Config::SetFloat("SFXVolume", 50);
    Sound::Open();
    Sound::SetMusicVolume(255);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128) << "101% is full, not silence";
    Config::SetString("MasterVolume", nullptr);
}

TEST(SoundNames, MusicFilesByKind) {
    const struct {
        int kind;
        const char* name;
    } table[] = {{0, "PROGDIR:musicsogg/track03.ogg"}, {1, "PROGDIR:musicsmod/track03.mod"},
                 {2, "PROGDIR:musicsxm/track03.XM"}, {3, ""}, {-1, ""}};
    for (const auto& row : table) {
        Sound::SetMusicFormat(row.kind);
        // Track numbers are padded to two digits, and a kind outside 0 to 2 gives an empty name.
        EXPECT_EQ(Sound::MusicFileName(3), row.name);
    }
    Sound::SetMusicFormat(0);
    EXPECT_EQ(Sound::MusicFileName(12), "PROGDIR:musicsogg/track12.ogg");
    EXPECT_EQ(Sound::GetMusicTrackCount(), 14);
    EXPECT_STREQ(Sound::GetCDAudioPath(), "");
}

class MusicKind : public SoundTest, public ::testing::WithParamInterface<int> {};

// A generated track plays in each kind the game can play, until it ends by itself.
TEST_P(MusicKind, StateIsPlayingUntilTheTrackEnds) {
    // The parameter is the music kind; the tracks come from the program directory that the fixture
    // sets up.
    Sound::SetMusicFormat(GetParam());
    Sound::SetMusicVolume(255);
    Sound::PlayMusicTrack(1);
    EXPECT_EQ(Sound::MusicState(), Sound::MusicPlaying);
    long start = audio->Bytes();
    WaitForBytes(*audio, start + 44100 * 4 * 3);
    std::vector<int16_t> mixed = audio->Samples();
    // Dividing by 4 turns the byte position into a frame, and 44100 more skips the first second
    // after the start.
    EXPECT_GT(Peak(mixed, static_cast<size_t>(start / 4) + 44100, mixed.size() / 2, 0), 2000) << "the music is in the mix";
    for (int waited = 0; waited < 60000 && Sound::MusicState() == Sound::MusicPlaying; waited += 5) SDL_Delay(5);
    EXPECT_EQ(Sound::MusicState(), Sound::MusicStopped);
    EXPECT_GT(audio->Bytes() - start, 44100L * 4 * 30) << "a track lasts well over half a minute";
}

// GoogleTest puts these into the test names, so they must be unique and purely alphanumeric.
std::string KindName(const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "Ogg" : info.param == 1 ? "Mod" : "Xm"; }

INSTANTIATE_TEST_SUITE_P(Kinds, MusicKind, ::testing::Values(0, 1, 2), KindName);

TEST_F(SoundTest, MissingTrackIsSkippedSilently) {
    // Track 1 is started first, so the stopped state shows that asking for a missing track ends
    // the music already playing.
    Sound::PlayMusicTrack(1);
    Sound::PlayMusicTrack(Sound::MusicTrackCount);
    EXPECT_EQ(Sound::MusicState(), Sound::MusicStopped);
}

TEST(SoundOff, OpensNoAudioAtAll) {
    // The disk driver is set up although sound is off, so that an opened device would leave a file
    // to find.
    DiskAudio audio;
    Config::SetBool("Sound", false);
    Sound::Open();
    EXPECT_FALSE(Sound::IsOpen());
    EXPECT_EQ(Sound::Play("tone.wav", Full), 0);
    EXPECT_EQ(Sound::MusicState(), Sound::MusicDisabled);
    Sound::PlayMusicTrack(1);
    Sound::SetMasterVolume(100);
    Sound::Close();
    EXPECT_FALSE(Exists(audio.File())) << "the device was never opened";
    Config::SetBool("Sound", true);
}

TEST(SoundOff, DeviceThatWillNotOpenLeavesSoundClosed) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Config::SetBool("Sound", true);
    Sound::Open();
    EXPECT_FALSE(Sound::IsOpen());
    // rfind from position 0 tests only for a prefix, as the error text that follows is SDL's own.
    EXPECT_EQ(std::string(Console::GetLine(1)).rfind("Mix_OpenAudio returned -1, ", 0), 0u) << Console::GetLine(1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // forget the failed driver
    // SDL's dummy driver needs no hardware, so later tests in the process do not inherit the
    // broken name.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
