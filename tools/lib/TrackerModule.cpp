/*
 * Turns a Song held in memory into a MOD file, an XM file or stereo PCM. Each writer checks the
 * whole song first and throws before it opens the output, then appends headers, patterns and
 * samples to a Bytes buffer that is saved in one go, so a rejected song leaves an older file
 * untouched. The checks also establish the ranges that let the writers index patterns, instruments
 * and the period table freely. The renderer shares only the Song: a tick clock starts rows and
 * steps releases, while each channel mixes its current voice and the one that voice replaced.
 */
#include "tools/lib/TrackerModule.h"

#include "core/Error.h"
#include "core/Utility.h"
#include "tools/lib/Synth.h"
#include "formats/Assert.h"

#include <algorithm>
#include <cmath>

namespace TrackerModule {
namespace {

// ProTracker's periods for C-1 to B-3 at finetune 0 (XM's C-3 to B-5).
const uint16_t ModPeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
// MOD's sample table has this fixed number of entries, so WriteMod fills the unused ones with
// blanks.
const int ModSampleSlots = 31;
// MOD stores a sample's length as a 16-bit count of two-byte words, which gives 131070 bytes at
// most.
const int ModMaxSampleBytes = 65535 * 2;
const int ModEffectVolume = 0xC;
const int ModEffectSpeed = 0xF;
const int XmMaxSampleBytes = 1 << 24;
const int XmInstrumentHeaderSize = 263;
const int XmSampleHeaderSize = 40;
const int XmSampleIs16Bit = 0x10;
const int XmEnvelopeOnWithSustain = 3;
const int XmVolumeColumnBase = 0x10;
// A release starts from this full level and loses the instrument's fadeout each tick.
const int FadeUnity = 32768;
const int DeclickSamples = 96;  // a cut note fades out over about 2 ms instead of clicking

// Bytes of a file being built, appended in the byte orders the formats use.
class Bytes {
public:
    // Keeps the low 8 bits only, so callers need not mask a value, but one out of range is cut
    // without notice.
    void U8(int value) { data.push_back(static_cast<uint8_t>(value)); }
    void U16LE(int value) { U8(value & 0xff); U8((value >> 8) & 0xff); }
    void U16BE(int value) { U8((value >> 8) & 0xff); U8(value & 0xff); }
    void U32LE(uint32_t value) {
        for (int i = 0; i < 4; ++i) U8(static_cast<int>((value >> (8 * i)) & 0xff));
    }
    // text cut or padded with zero bytes to width.
    void Text(const std::string& text, int width) {
        for (int i = 0; i < width; ++i) U8(i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : 0);
    }
    void Zeros(int count) { data.insert(data.end(), count, 0); }
    // Overwrites two bytes that were appended earlier; at must come from Size() taken before they
    // were written.
    void PatchU16LE(size_t at, int value) {
        data[at] = static_cast<uint8_t>(value & 0xff);
        data[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
    }
    size_t Size() const { return data.size(); }
    void Save(const char* path) const {
        Utility::FilePtr file(fopen(path, "wb"));
        if (!file) throw Error("Can't open file '%s' for output.", path);
        // A short write throws while file still owns the handle, so it is closed on the way out.
        // Otherwise release() hands it to fclose, which keeps it from being closed twice, and the
        // result is tested because buffered data may fail to reach the disk only then.
        size_t written = fwrite(data.data(), 1, data.size(), file.get());
        if (written != data.size() || fclose(file.release()) != 0) throw Error("Can't write file '%s'.", path);
    }

private:
    std::vector<uint8_t> data;
};

// The limits both formats share. The checks on order entries and cell counts come before anything
// is written, since a bad index would otherwise read outside the pattern list.
void CheckCommon(const Song& song, const char* path) {
    if (song.channels < 1 || song.channels > MaxChannels)
        throw Error("Song for '%s' has %d channels.", path, song.channels);
    if (song.instruments.empty() || song.instruments.size() > static_cast<size_t>(MaxInstruments))
        throw Error("Song for '%s' has %d instruments.", path, static_cast<int>(song.instruments.size()));
    if (song.patterns.empty() || song.patterns.size() > static_cast<size_t>(MaxPatterns))
        throw Error("Song for '%s' has %d patterns.", path, static_cast<int>(song.patterns.size()));
    if (song.order.empty() || song.order.size() > static_cast<size_t>(MaxOrder))
        throw Error("Song for '%s' has an order list of %d.", path, static_cast<int>(song.order.size()));
    // The two ranges must not meet: a MOD file sets both through the same effect, where a
    // parameter below 32 means speed and one from 32 up means tempo.
    if (song.speed < 1 || song.speed > 31 || song.tempo < 32 || song.tempo > 255)
        throw Error("Song for '%s' has speed %d and tempo %d.", path, song.speed, song.tempo);
    for (int index : song.order)
        if (index < 0 || index >= static_cast<int>(song.patterns.size()))
            throw Error("Song for '%s' orders a missing pattern %d.", path, index);
    for (const Pattern& pattern : song.patterns) {
        // Song::At finds a cell by row * channels + channel, so a pattern made for another channel
        // count would be read askew or past its end.
        if (pattern.cells.size() != static_cast<size_t>(Rows * song.channels))
            throw Error("Song for '%s' has a pattern of the wrong size.", path);
        for (const Cell& cell : pattern.cells) {
            // Notes are unsigned, so only the top needs a test: 97 is the note off and passes, 98
            // and above fail.
            bool badNote = cell.note > 96 && cell.note != NoteOff;
            // Instruments count from 1, so a number equal to the list's size is the last valid
            // one.
            if (badNote || cell.instrument > song.instruments.size() || cell.volume > 64 || cell.volume < -1)
                throw Error("Song for '%s' has a bad cell.", path);
        }
    }
}

// --- MOD ----------------------------------------------------------------------

void CheckMod(const Song& song, const char* path) {
    CheckCommon(song, path);
    // These are the counts WriteMod has a format tag for.
    if (song.channels != 4 && song.channels != 6 && song.channels != 8)
        throw Error("MOD file '%s' can't have %d channels.", path, song.channels);
    // Keeps WriteModPattern inside ModPeriods: NoteC3 (37) maps to entry 0 and NoteB5 (72) to
    // entry 35.
    for (const Pattern& pattern : song.patterns)
        for (const Cell& cell : pattern.cells)
            if (cell.note != NoNote && cell.note != NoteOff && (cell.note < NoteC3 || cell.note > NoteB5))
                throw Error("MOD file '%s' can't hold note %d.", path, cell.note);
    // The 2 counts the silent bytes ModSampleData puts in front.
    for (const Instrument& instrument : song.instruments)
        if (instrument.samples.size() + 2 > static_cast<size_t>(ModMaxSampleBytes))
            throw Error("MOD file '%s' can't hold instrument '%s' of %d samples.", path,
                        instrument.name.c_str(), static_cast<int>(instrument.samples.size()));
}

// A MOD sample's bytes: 8-bit, starting with the two silent bytes a one-shot sample repeats.
std::vector<int8_t> ModSampleData(const Instrument& instrument) {
    std::vector<int8_t> data(2, 0);
    // Adding 128 before the shift rounds to the nearest step: 1000 becomes 1128 >> 8 = 4. The
    // clamp is for the top end, where 32767 would round to 128 and wrap to a negative value.
    for (int16_t sample : instrument.samples)
        data.push_back(static_cast<int8_t>(std::clamp((sample + 128) >> 8, -128, 127)));
    // The length is stored in words, so an odd count gets one more silent byte.
    if (data.size() & 1) data.push_back(0);
    return data;
}

// Effect 0 with parameter 0 is an empty column; the code below takes effect != 0 to mean the
// column is in use.
struct ModEffect {
    int effect = 0;
    int parameter = 0;
};

// The effect column of a MOD cell: its volume, or the note cut that stands for a release.
ModEffect ModCellEffect(const Cell& cell) {
    // Tested before the volume, so a note off silences the channel even when its cell carries a
    // volume too.
    if (cell.note == NoteOff) return {ModEffectVolume, 0};
    if (cell.volume >= 0) return {ModEffectVolume, cell.volume};
    return {};
}

// MOD keeps speed and tempo in effects: they go into free effect slots of the first row played.
std::vector<ModEffect> ModStartEffects(const Song& song, const char* path) {
    std::vector<ModEffect> effects(song.channels);
    std::vector<int> wanted;
    // MOD players begin at speed 6 and tempo 125, so those values need no effect.
    if (song.speed != 6) wanted.push_back(song.speed);
    if (song.tempo != 125) wanted.push_back(song.tempo);
    for (int channel = 0; channel < song.channels && !wanted.empty(); ++channel) {
        // A cell with a volume or a note off has its only effect column taken, so the next channel
        // is tried. With speed 4, tempo 140 and a volume in channel 0, the tempo goes to channel 1
        // and the speed to channel 2.
        if (ModCellEffect(song.At(song.order[0], 0, channel)).effect != 0) continue;
        effects[channel] = {ModEffectSpeed, wanted.back()};
        wanted.pop_back();
    }
    if (!wanted.empty()) throw Error("MOD file '%s' has no free effect for its speed and tempo.", path);
    return effects;
}

// Packs each cell into four bytes, with the instrument number split between the first and third.
// Note 49 has period 428 (0x1AC), so with instrument 3 and volume 40 it becomes 01 AC 3C 28.
void WriteModPattern(Bytes& out, const Song& song, int index, const std::vector<ModEffect>& start) {
    for (int row = 0; row < Rows; ++row) {
        for (int channel = 0; channel < song.channels; ++channel) {
            const Cell& cell = song.At(index, row, channel);
            bool hasNote = cell.note != NoNote && cell.note != NoteOff;
            int period = hasNote ? ModPeriods[cell.note - NoteC3] : 0;
            int instrument = hasNote ? cell.instrument : 0;
            ModEffect effect = ModCellEffect(cell);
            // Overwrites an empty effect only, as ModStartEffects passed over the columns in use.
            // If the first pattern is ordered again its row 0 sets the same speed and tempo, which
            // changes nothing.
            if (row == 0 && index == song.order[0] && start[channel].effect != 0) effect = start[channel];
            out.U8((instrument & 0xf0) | ((period >> 8) & 0x0f));
            out.U8(period & 0xff);
            out.U8(((instrument & 0x0f) << 4) | effect.effect);
            out.U8(effect.parameter);
        }
    }
}

// --- XM -----------------------------------------------------------------------

void CheckXm(const Song& song, const char* path) {
    CheckCommon(song, path);
    if (song.channels % 2 != 0) throw Error("XM file '%s' can't have %d channels.", path, song.channels);
    // Samples are stored as 16 bits, so each takes two bytes of the limit.
    for (const Instrument& instrument : song.instruments)
        if (instrument.samples.size() * 2 > static_cast<size_t>(XmMaxSampleBytes))
            throw Error("XM file '%s' can't hold instrument '%s'.", path, instrument.name.c_str());
}

void WriteXmPattern(Bytes& out, const Song& song, int index) {
    // The pattern header's length, which counts this field itself: 4 + 1 + 2 + 2.
    out.U32LE(9);
    out.U8(0);
    out.U16LE(Rows);
    // The packed size is known only after the cells are out, so a zero holds its place and is
    // patched at the end. It fits 16 bits: 64 rows of 32 channels at 4 bytes a cell make 8192.
    size_t sizeAt = out.Size();
    out.U16LE(0);
    size_t begin = out.Size();
    for (int row = 0; row < Rows; ++row) {
        for (int channel = 0; channel < song.channels; ++channel) {
            const Cell& cell = song.At(index, row, channel);
            // The top bit marks a packed cell and the low bits tell which bytes follow, in the
            // order note, instrument, volume. An empty cell is the single byte 0x80; note 49 on
            // instrument 3 at volume 64 is 87 31 03 50.
            int flags = 0x80;
            if (cell.note != NoNote) flags |= 0x01;
            if (cell.instrument != 0) flags |= 0x02;
            if (cell.volume >= 0) flags |= 0x04;
            out.U8(flags);
            if (flags & 0x01) out.U8(cell.note);
            if (flags & 0x02) out.U8(cell.instrument);
            if (flags & 0x04) out.U8(XmVolumeColumnBase + cell.volume);
        }
    }
    out.PatchU16LE(sizeAt, static_cast<int>(out.Size() - begin));
}

// One instrument with one 16-bit sample for every note, and a sustained volume envelope so a
// note off starts the fadeout instead of cutting the note.
void WriteXmInstrument(Bytes& out, const Instrument& instrument) {
    // This size covers everything up to the sample header, its own four bytes included. The fields
    // below come to 241 bytes and the last Zeros fills the rest, so a field added or resized here
    // must change that 241 too.
    out.U32LE(XmInstrumentHeaderSize);
    out.Text(instrument.name, 22);
    out.U8(0);
    out.U16LE(1);
    out.U32LE(XmSampleHeaderSize);
    out.Zeros(96);                       // every note plays sample 0
    // Two points as tick and level pairs, full volume at tick 0 and at tick 1. The envelope itself
    // never changes the sound; it is held at point 0 until the note off lets the fadeout begin.
    const int envelope[4] = {0, 64, 1, 64};
    for (int value : envelope) out.U16LE(value);
    out.Zeros(48 - 8);
    out.Zeros(48);                       // no panning envelope
    out.U8(2);                           // volume points
    out.U8(0);                           // panning points
    out.U8(0);                           // volume sustain point
    out.Zeros(5);                        // loops and panning sustain
    out.U8(XmEnvelopeOnWithSustain);
    out.U8(0);                           // panning envelope off
    out.Zeros(4);                        // no auto-vibrato
    // The file's field takes at most 4095, so larger values are written as that.
    out.U16LE(std::clamp(instrument.fadeout, 0, 0xfff));
    out.Zeros(XmInstrumentHeaderSize - 241);

    // Length in bytes, then a loop start and loop length of zero.
    out.U32LE(static_cast<uint32_t>(instrument.samples.size() * 2));
    out.U32LE(0);
    out.U32LE(0);
    out.U8(std::clamp(instrument.volume, 0, 64));
    out.U8(0);                           // finetune
    out.U8(XmSampleIs16Bit);             // no loop
    out.U8(std::clamp(instrument.panning, 0, 255));
    out.U8(0);                           // relative note
    out.U8(0);
    out.Text(instrument.name, 22);
    // XM stores each sample as its difference from the one before, so 1000, 1500, 1200 go out as
    // 1000, 500, -300. A jump too big for 16 bits still works, because the reader's sum wraps the
    // same way: -30000 to 30000 is written as 60000 and adds back to 30000.
    int previous = 0;
    for (int16_t sample : instrument.samples) {
        out.U16LE((sample - previous) & 0xffff);
        previous = sample;
    }
}

// --- Rendering ----------------------------------------------------------------

struct Voice {
    // Null marks a voice that is silent or has ended. Otherwise it points into the song's
    // instrument list, which must stay unchanged while the song is rendered.
    const Instrument* instrument = nullptr;
    // Position counts the instrument's samples with a fraction, and step is how far it moves for
    // each output sample.
    double position = 0;
    double step = 0;
    float volume = 0;     // the channel volume, 0..1
    float fade = 1;       // the release, 1 until a note off
    bool released = false;
    float declick = 1;    // 1 normally; falling to 0 on a voice that was cut
    float left = 0;       // pan gains
    float right = 0;
};

// One playing note and one being cut. There is a single cut slot, so a third note that comes
// within the declick time replaces the voice still fading there. lastInstrument is 1-based, and 0
// until a cell has named one.
struct Channel {
    Voice voice;
    Voice cut;
    int lastInstrument = 0;
};

// The gains lie on a quarter circle, so left² + right² stays 1 and a sound keeps its power
// wherever it is panned: 0 gives 1 and 0, 128 gives about 0.71 each, 255 gives 0 and 1.
void PanGains(int panning, float& left, float& right) {
    float angle = static_cast<float>(std::clamp(panning, 0, 255)) / 255.0f * Synth::Pi * 0.5f;
    left = cosf(angle);
    right = sinf(angle);
}

void StartRow(const Song& song, int pattern, int row, std::vector<Channel>& channels, int rate) {
    for (int c = 0; c < song.channels; ++c) {
        const Cell& cell = song.At(pattern, row, c);
        Channel& channel = channels[c];
        // Remembered even without a note, for later notes that name no instrument.
        if (cell.instrument != 0) channel.lastInstrument = cell.instrument;
        // Only marks the voice; Fade lowers it from this tick on.
        if (cell.note == NoteOff) {
            channel.voice.released = true;
        } else if (cell.note != NoNote && channel.lastInstrument != 0) {
            const Instrument& instrument = song.instruments[channel.lastInstrument - 1];
            // The old voice moves to the cut slot with its position, volume and fade, so it goes
            // on from the same point while declick takes it to silence. This has to happen before
            // the voice is reset below.
            if (channel.voice.instrument != nullptr) {
                channel.cut = channel.voice;
                channel.cut.declick = 1;
            }
            channel.voice = Voice();
            channel.voice.instrument = &instrument;
            // Twelve notes up doubles the step. At 44100 Hz, NoteC4 moves 8363 / 44100 = 0.19
            // samples each time and the C above it 0.38.
            channel.voice.step = ReferenceRate * pow(2.0, (cell.note - NoteC4) / 12.0) / rate;
            channel.voice.volume = static_cast<float>(instrument.volume) / 64.0f;
            PanGains(instrument.panning, channel.voice.left, channel.voice.right);
        }
        // Comes after the note is set up so that a cell's volume replaces the instrument's own; in
        // a cell without a note it changes the voice already sounding.
        if (cell.volume >= 0) channel.voice.volume = static_cast<float>(cell.volume) / 64.0f;
    }
}

// A tick's step of every released note's fadeout.
void Fade(std::vector<Channel>& channels) {
    // Cut voices are left out, as declick ends them far sooner. With the default fadeout of 2048 a
    // note loses 1/16 a tick and ends on the sixteenth, 0.32 seconds at tempo 125. A fadeout of 0
    // lets it play to the end of its samples.
    for (Channel& channel : channels) {
        Voice& voice = channel.voice;
        if (voice.instrument == nullptr || !voice.released) continue;
        voice.fade -= static_cast<float>(voice.instrument->fadeout) / FadeUnity;
        if (voice.fade <= 0) voice.instrument = nullptr;
    }
}

// The voice's next output sample, or false once it has ended.
bool NextSample(Voice& voice, float& value) {
    if (voice.instrument == nullptr) return false;
    const std::vector<int16_t>& samples = voice.instrument->samples;
    size_t index = static_cast<size_t>(voice.position);
    // Interpolation reads the next sample too, so a voice ends on reaching its last one. Written
    // as index + 1, the test also holds for an empty instrument, where size() - 1 would wrap to a
    // huge number.
    if (index + 1 >= samples.size() || voice.declick <= 0) {
        voice.instrument = nullptr;
        return false;
    }
    // Blends two neighbours by the fraction: position 10.25 gives three quarters of sample 10 and
    // one quarter of sample 11.
    float t = static_cast<float>(voice.position - static_cast<double>(index));
    float a = samples[index] / 32768.0f;
    float b = samples[index + 1] / 32768.0f;
    value = (a + (b - a) * t) * voice.volume * voice.fade * voice.declick;
    voice.position += voice.step;
    return true;
}

void MixSample(Channel& channel, float& left, float& right, float& send) {
    for (Voice* voice : {&channel.voice, &channel.cut}) {
        const Instrument* instrument = voice->instrument;
        float value;
        if (!NextSample(*voice, value)) continue;
        // Only the cut voice falls, so a playing note keeps declick at 1. After about 96 output
        // samples NextSample finds it used up and frees the slot.
        if (voice == &channel.cut) voice->declick -= 1.0f / DeclickSamples;
        left += value * voice->left;
        right += value * voice->right;
        // The room's input is mono and taken before panning.
        send += value * instrument->reverb;
    }
}

}  // namespace

// The size comes from channels as it is now, so set that first; a pattern made for another count
// is refused by CheckCommon.
int Song::AddPattern() {
    Pattern pattern;
    pattern.cells.resize(static_cast<size_t>(Rows * channels));
    patterns.push_back(pattern);
    return static_cast<int>(patterns.size()) - 1;
}

Cell& Song::At(int pattern, int row, int channel) {
    // pattern must be an index that exists, such as one AddPattern returned; the assertion covers
    // the other two.
    KESTRUNE_ASSERT(row >= 0 && row < Rows && channel >= 0 && channel < channels, "cell outside the pattern");
    return patterns[pattern].cells[static_cast<size_t>(row * channels + channel)];
}

const Cell& Song::At(int pattern, int row, int channel) const {
    KESTRUNE_ASSERT(row >= 0 && row < Rows && channel >= 0 && channel < channels, "cell outside the pattern");
    return patterns[pattern].cells[static_cast<size_t>(row * channels + channel)];
}

double Seconds(const Song& song) {
    // One pattern at speed 6 and tempo 125 lasts 64 * 6 * 2.5 / 125 = 7.68 seconds.
    return static_cast<double>(song.order.size()) * Rows * song.speed * 2.5 / song.tempo;
}

void WriteMod(const char* path, const Song& song) {
    CheckMod(song, path);
    std::vector<ModEffect> start = ModStartEffects(song, path);
    Bytes out;
    out.Text(song.title, 20);
    // Samples are converted while the headers go out, since each header needs the converted
    // length, but their bytes wait here until the patterns have been written.
    std::vector<std::vector<int8_t>> data;
    for (int slot = 0; slot < ModSampleSlots; ++slot) {
        // An unused slot takes the same 30 bytes as a used one, with a repeat length of 1 as well.
        if (slot >= static_cast<int>(song.instruments.size())) {
            out.Zeros(22 + 2 + 1 + 1 + 2);
            out.U16BE(1);
            continue;
        }
        const Instrument& instrument = song.instruments[slot];
        data.push_back(ModSampleData(instrument));
        out.Text(instrument.name, 22);
        // In words; ModSampleData has made the byte count even.
        out.U16BE(static_cast<int>(data.back().size() / 2));
        out.U8(0);                                    // finetune
        out.U8(std::clamp(instrument.volume, 0, 64));
        out.U16BE(0);                                 // repeat offset
        out.U16BE(1);                                 // repeat length 1: play once
    }
    out.U8(static_cast<int>(song.order.size()));
    out.U8(127);
    // The table keeps its full 128 entries however short the song is.
    for (int i = 0; i < MaxOrder; ++i) out.U8(i < static_cast<int>(song.order.size()) ? song.order[i] : 0);
    out.Text(song.channels == 4 ? "M.K." : song.channels == 6 ? "6CHN" : "8CHN", 4);
    for (int index = 0; index < static_cast<int>(song.patterns.size()); ++index)
        WriteModPattern(out, song, index, start);
    for (const std::vector<int8_t>& bytes : data)
        for (int8_t byte : bytes) out.U8(static_cast<uint8_t>(byte));
    out.Save(path);
}

void WriteXm(const char* path, const Song& song) {
    CheckXm(song, path);
    Bytes out;
    out.Text("Extended Module: ", 17);
    out.Text(song.title, 20);
    out.U8(0x1a);
    out.Text("Kestrune", 20);
    out.U16LE(0x0104);
    // Header size counted from this field: 4 bytes, eight 16-bit values and the 256-entry order
    // table.
    out.U32LE(276);
    out.U16LE(static_cast<int>(song.order.size()));
    out.U16LE(0);                                     // restart position
    out.U16LE(song.channels);
    out.U16LE(static_cast<int>(song.patterns.size()));
    out.U16LE(static_cast<int>(song.instruments.size()));
    out.U16LE(1);                                     // linear frequencies
    out.U16LE(song.speed);
    out.U16LE(song.tempo);
    for (int i = 0; i < 256; ++i) out.U8(i < static_cast<int>(song.order.size()) ? song.order[i] : 0);
    // XM wants the patterns before the instruments, and each instrument directly followed by its
    // own sample data.
    for (int index = 0; index < static_cast<int>(song.patterns.size()); ++index) WriteXmPattern(out, song, index);
    for (const Instrument& instrument : song.instruments) WriteXmInstrument(out, instrument);
    out.Save(path);
}

std::vector<float> Render(const Song& song, int rate, float roomSize, float tailSeconds) {
    std::vector<Channel> channels(song.channels);
    Synth::Reverb room(static_cast<float>(rate), roomSize, 0.35f);
    // Kept as a fraction, because rounding would let the song drift from Seconds(): at 44100 Hz a
    // tick is 882 samples at tempo 125 but 787.5 at tempo 140.
    double samplesPerTick = rate * 2.5 / song.tempo;
    size_t songSamples = static_cast<size_t>(Seconds(song) * rate);
    // The tail only adds samples after the last row; voices and the room go on sounding through
    // it.
    size_t total = songSamples + static_cast<size_t>(tailSeconds * rate);
    std::vector<float> out(total * 2, 0.0f);
    double nextTick = 0;
    int tick = 0;
    size_t row = 0;
    size_t rowCount = song.order.size() * Rows;
    for (size_t i = 0; i < total; ++i) {
        // A loop rather than a single test, so that no tick is lost if ticks ever come closer
        // together than output samples.
        while (static_cast<double>(i) >= nextTick) {
            bool playing = row < rowCount;
            // A row's cells act on its first tick. row counts through the whole order list: 130 is
            // row 2 of the third ordered pattern.
            if (playing && tick == 0) StartRow(song, song.order[row / Rows], static_cast<int>(row % Rows), channels, rate);
            // Also runs once the rows are over, so notes released near the end finish their fade
            // in the tail.
            Fade(channels);
            if (playing && ++tick == song.speed) {
                tick = 0;
                ++row;
            }
            nextTick += samplesPerTick;
        }
        float left = 0, right = 0, send = 0;
        for (Channel& channel : channels) MixSample(channel, left, right, send);
        room.Process(send, left, right);
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
    return out;
}

}  // namespace TrackerModule
