/*
 * Writes one known tone song as MOD and XM files, plays them through SDL_mixer, and measures the
 * captured sound; the tracker's own renderer is held to the same measurements. ToneSong makes the
 * song and ExpectToneSong judges its pitch, volume, panning and release, whichever way it was
 * played. The playback fixture shares two globals with the mixer's end-of-music hook, so they must
 * be set before the hook is installed and the hook removed before the capture goes. The remaining
 * tests cover the reverb send, songs a format cannot hold, and the marks in the file headers.
 */
#include "tools/lib/TrackerModule.h"

#include "core/Error.h"
#include "support/DiskAudio.h"
#include "support/TestEnvironment.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using TestEnvironment::DiskAudio;
using TestEnvironment::Peak;
using TestEnvironment::TempDir;

namespace {

const int Rate = 44100;
const double ToneHz = 220.0;
// Six ticks to a row, each 2.5 / 125 = 0.02 s long, which makes 0.12 s a row. It holds for songs
// that keep the default speed and tempo, as ToneSong does.
const double RowSeconds = 6 * 2.5 / 125;

// One sine instrument at ToneHz (at the reference rate), panned hard left: a note at row 0,
// quieter from row 16 and released at row 32, in a song of one pattern.
TrackerModule::Song ToneSong(int channels) {
    TrackerModule::Song song;
    song.title = "tone";
    song.channels = channels;
    TrackerModule::Instrument sine;
    sine.name = "sine";
    sine.panning = 0;
    // Four seconds of sine. The note is held for 32 rows, 3.84 s, so the sample does not run out
    // before the release and needs no loop.
    for (int i = 0; i < 4 * TrackerModule::ReferenceRate; ++i)
        sine.samples.push_back(static_cast<int16_t>(20000 * sin(2 * M_PI * ToneHz * i / TrackerModule::ReferenceRate)));
    song.instruments.push_back(sine);
    int pattern = song.AddPattern();
    TrackerModule::Cell& start = song.At(pattern, 0, 0);
    start.note = TrackerModule::NoteC4;
    // Cells count instruments from 1, so this is instruments[0].
    start.instrument = 1;
    start.volume = 64;
    // Just the volume is set: without a note in the cell the tone goes on, at 32 of 64.
    song.At(pattern, 16, 0).volume = 32;
    song.At(pattern, 32, 0).note = TrackerModule::NoteOff;
    song.order = {pattern};
    return song;
}

// A frame is one sample for each channel, so an index into stereo data is twice this. Row 2 begins
// 0.24 s in, about frame 10584.
size_t RowFrame(double row) { return static_cast<size_t>(row * RowSeconds * Rate); }

// The frequency of the left channel over frames [begin, end) from its rising zero crossings.
double MeasuredHz(const std::vector<int16_t>& stereo, size_t begin, size_t end) {
    // The left channel has the even samples. Over rows 2 to 14, 1.44 s, 220 Hz gives about 317
    // crossings; one more or less shifts the result by 0.7 Hz, well within the 2% allowed.
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    return crossings * static_cast<double>(Rate) / static_cast<double>(end - begin);
}

std::vector<int16_t> ToPcm(const std::vector<float>& rendered) {
    std::vector<int16_t> pcm;
    // Clamped before scaling, because a value beyond 32767 does not fit the 16-bit cast.
    for (float x : rendered) pcm.push_back(static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, x)) * 32767)));
    return pcm;
}

// What the tone song should sound like, wherever it was played: the pitch, the halved volume
// from row 16, silence after the release, on the left (all of it, unless the player pans by
// channel as MOD players do, left and right with some of each in the other).
void ExpectToneSong(const std::vector<int16_t>& stereo, bool pansByInstrument) {
    // The windows below reach up to row 48, so shorter audio has to stop here before it is read
    // past its end.
    ASSERT_GT(stereo.size(), RowFrame(48) * 2);
    EXPECT_NEAR(MeasuredHz(stereo, RowFrame(2), RowFrame(14)), ToneHz, ToneHz * 0.02);
    // The windows stay two rows clear of the changes at rows 0, 16 and 32, so that a volume ramp
    // does not enter the peaks. The last one starts twelve rows after the release, 1.44 s, to let
    // the note fade.
    int loud = Peak(stereo, RowFrame(2), RowFrame(14), 0);
    int quiet = Peak(stereo, RowFrame(18), RowFrame(30), 0);
    EXPECT_GT(loud, 2000);
    EXPECT_NEAR(static_cast<double>(quiet) / loud, 0.5, 0.08);
    int right = Peak(stereo, RowFrame(2), RowFrame(30), 1);
    if (pansByInstrument) EXPECT_LT(right, loud / 10) << "panned hard left";
    else EXPECT_LT(right, loud / 2) << "on a left channel";
    EXPECT_LT(Peak(stereo, RowFrame(44), RowFrame(48), 0), loud / 50) << "released";
}

// A global, since SDL_mixer's hook is a plain function without a user pointer.
const TestEnvironment::MixCapture* playing = nullptr;
// Atomic because the hook runs on the audio thread while the test polls from its own. -1 means
// that the music has not ended.
std::atomic<long> framesAtEnd{-1};

void RememberEnd() { framesAtEnd = static_cast<long>(playing->Frames()); }

// Plays a music file through SDL_mixer on the disk driver until it ends (or 20 s pass), keeping
// what was mixed from its first sample on.
class MixerPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Mix_OpenAudio(Rate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        capture = std::make_unique<TestEnvironment::MixCapture>();
        // Both globals are set before the hook goes in, as the hook reads through playing.
        playing = capture.get();
        framesAtEnd = -1;
        Mix_HookMusicFinished(RememberEnd);
    }
    void TearDown() override {
        // The hook goes first: it must not run once the capture that playing points to is gone.
        // The device closes last.
        Mix_HookMusicFinished(nullptr);
        capture.reset();
        Mix_CloseAudio();
    }
    // Seconds of audio mixed before the music ended; -1 when it would not load or never ended.
    double PlayToEnd(const std::string& path) {
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used where a value is
        // returned, hence the explicit return.
        if (music == nullptr) return -1;
        capture->StartWith([music] { EXPECT_EQ(Mix_PlayMusic(music, 0), 0); });
        for (int waited = 0; waited < 20000 && framesAtEnd < 0; waited += 5) SDL_Delay(5);
        Mix_FreeMusic(music);
        return framesAtEnd < 0 ? -1 : static_cast<double>(framesAtEnd) / Rate;
    }
    // Built with the fixture, so it is in place before SetUp opens the mixer, and destroyed after
    // TearDown has closed it.
    DiskAudio audio;
    std::unique_ptr<TestEnvironment::MixCapture> capture;
    TempDir dir;
};

struct Writer {
    const char* name;
    const char* file;
    void (*write)(const char*, const TrackerModule::Song&);
    int channels;
    bool pansByInstrument;
};

// googletest finds this by the argument's type and shows the file name for a parameter, not its
// raw bytes.
void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.file; }

class TrackerFiles : public MixerPlayback, public ::testing::WithParamInterface<Writer> {};

TEST_P(TrackerFiles, PlayInTheMixerAsWritten) {
    TrackerModule::Song song = ToneSong(GetParam().channels);
    std::string path = dir.File(GetParam().file);
    GetParam().write(path.c_str(), song);

    double seconds = PlayToEnd(path);
    EXPECT_NEAR(seconds, TrackerModule::Seconds(song), 0.1);
    ExpectToneSong(capture->Samples(), GetParam().pansByInstrument);
}

INSTANTIATE_TEST_SUITE_P(Formats, TrackerFiles,
                         ::testing::Values(Writer{"Mod4", "tone.mod", TrackerModule::WriteMod, 4, false},
                                           Writer{"Mod8", "tone8.mod", TrackerModule::WriteMod, 8, false},
                                           Writer{"Xm", "tone.XM", TrackerModule::WriteXm, 8, true}),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

TEST(TrackerRender, SoundsAsTheTrackerPlaysIt) {
    TrackerModule::Song song = ToneSong(8);
    std::vector<float> rendered = TrackerModule::Render(song, Rate, 0.5f, 1.5f);
    // The last argument of Render is a tail in seconds after the song's end. The frames are cut to
    // a whole number before doubling for stereo, so the size is even.
    EXPECT_EQ(rendered.size(), 2 * static_cast<size_t>((TrackerModule::Seconds(song) + 1.5) * Rate));
    ExpectToneSong(ToPcm(rendered), true);
}

TEST(TrackerRender, SendsOnlyTheInstrumentsShareIntoTheRoom) {
    TrackerModule::Song song = ToneSong(8);
    // The release moves from row 32 to row 20. By rows 28 to 32 the dry note has long faded, and
    // what still sounds there is the room.
    song.At(0, 32, 0).note = TrackerModule::NoNote;
    song.At(0, 20, 0).note = TrackerModule::NoteOff;
    std::vector<int16_t> dry = ToPcm(TrackerModule::Render(song, Rate, 0.8f, 0));
    song.instruments[0].reverb = 0.5f;
    std::vector<int16_t> wet = ToPcm(TrackerModule::Render(song, Rate, 0.8f, 0));
    // The right channel is the one to look at: the instrument is panned hard left, so sound there
    // comes from the reverb.
    EXPECT_LT(Peak(dry, RowFrame(28), RowFrame(32), 1), 10);
    EXPECT_GT(Peak(wet, RowFrame(28), RowFrame(32), 1), 100) << "the room rings on both sides";
}

TEST(TrackerWriters, RefuseWhatTheFormatCannotHold) {
    TempDir dir;
    std::string path = dir.File("bad");
    TrackerModule::Song lowNote = ToneSong(4);
    // One semitone below what a MOD takes. The XM write after it must succeed with the same song;
    // an exception there would fail the test.
    lowNote.At(0, 0, 0).note = TrackerModule::NoteC3 - 1;
    EXPECT_THROW(TrackerModule::WriteMod(path.c_str(), lowNote), Error);
    TrackerModule::WriteXm(path.c_str(), lowNote);

    TrackerModule::Song oddChannels = ToneSong(5);
    EXPECT_THROW(TrackerModule::WriteXm(path.c_str(), oddChannels), Error);
    EXPECT_THROW(TrackerModule::WriteMod(path.c_str(), oddChannels), Error);

    TrackerModule::Song missingPattern = ToneSong(8);
    // The song has one pattern, number 0, so 3 names none.
    missingPattern.order.push_back(3);
    EXPECT_THROW(TrackerModule::WriteXm(path.c_str(), missingPattern), Error);

    TrackerModule::Song slow = ToneSong(4);
    slow.tempo = 90;
    slow.speed = 5;
    // A MOD has no volume column: a set volume uses up the cell's one effect. With channel 0's
    // note at volume 64, all four cells of the first row are taken, and speed 5 and tempo 90 have
    // nowhere to go.
    slow.At(0, 0, 1).volume = 10;
    slow.At(0, 0, 2).volume = 10;
    slow.At(0, 0, 3).volume = 10;
    EXPECT_THROW(TrackerModule::WriteMod(path.c_str(), slow), Error) << "no free effects for speed and tempo";
}

TEST(TrackerWriters, MarkTheirFormats) {
    TempDir dir;
    TrackerModule::Song song = ToneSong(8);
    TrackerModule::WriteMod(dir.File("a.mod").c_str(), song);
    TrackerModule::WriteXm(dir.File("a.XM").c_str(), song);
    // The tag follows the 20-byte title, 31 instrument headers of 30 bytes, two single bytes and
    // the 128-byte order table: 20 + 930 + 2 + 128 = 1080.
    EXPECT_EQ(dir.Read("a.mod").substr(1080, 4), "8CHN");
    EXPECT_EQ(dir.Read("a.XM").substr(0, 17), "Extended Module: ");
    EXPECT_EQ(dir.Read("a.XM").substr(17, 4), "tone");
}

}  // namespace
