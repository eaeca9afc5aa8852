// Composes one of the demo music tracks and writes it in the three kinds the game plays: Ogg
// Vorbis (our own rendering of the song, encoded with libvorbis), MOD and XM.
// Usage: make_music TRACK OGG MOD XM
//
// Every track is the same kind of song: six sections of four bars (intro, verse, chorus, break,
// chorus, outro) over eight channels, built from a style (key, tempo, chords, grooves) and a seed.
// Melodies follow the chords: chord tones on the strong beats, steps of the scale between them,
// a phrase answered by a variation of itself that comes home to the chord.

#include "core/Error.h"
#include "core/Utility.h"
#include "tools/lib/Synth.h"
#include "tools/lib/TrackerModule.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <vorbis/vorbisenc.h>

namespace {

using Synth::Buffer;
using TrackerModule::Song;

const int OutputRate = 44100;
const int RowsPerBar = 16;
const int Bars = TrackerModule::Rows / RowsPerBar;
const int MelodicRefNote = 61;  // a melodic sample plays its own pitch at C-5, twice the reference rate
const float RoomSize = 0.55f;
const float TailSeconds = 3.0f;
const float OggQuality = 0.35f;
const float OggPeak = 0.9f;

// --- Scales and styles ---------------------------------------------------------

const int Major[7] = {0, 2, 4, 5, 7, 9, 11};
const int Minor[7] = {0, 2, 3, 5, 7, 8, 10};
const int Dorian[7] = {0, 2, 3, 5, 7, 9, 10};
const int Mixolydian[7] = {0, 2, 4, 5, 7, 9, 10};
const int Lydian[7] = {0, 2, 4, 6, 7, 9, 11};

enum InstrumentId { Bass = 1, Keys, Pad, Pluck, Bell, Flute, Kick, Snare, ClosedHat, OpenHat, InstrumentCount };

// MOD players pan channels left, right, right, left, ...: the heavy parts are spread over both.
enum ChannelId { BassChannel, KickChannel, HatChannel, SnareChannel, ChordLow, ChordHigh, MelodyChannel, ArpChannel, ChannelCount };

// Drum and accompaniment lines are written as text, a character a row: '.' nothing, a digit
// 1-9 a hit at that volume (7 per step). Bass lines use 'R' root, '5' fifth, 'O' octave;
// arpeggios the digits 0-5 for the chord's tones from the bottom; melodies 'n' for a note. In
// bass and melody lines '-' releases the note.
struct Style {
    const char* title;
    uint32_t seed;
    int tempo;            // beats per minute, four rows to the beat
    int tonic;            // MIDI note of the key's tonic in the bass's octave
    const int* scale;
    int verse[Bars];      // the chord of each bar as a degree of the scale (0 the tonic)
    int chorus[Bars];
    const char* kick;     // a bar each
    const char* snare;
    const char* hat;
    const char* bass;
    const char* arp;
    const char* comp;     // when the chords are struck in verses
    const char* verseRhythm;   // two bars of melody rhythm
    const char* chorusRhythm;
    int lead;             // the melody's instrument
    int chords;           // the verses' chord instrument
};

const Style Styles[] = {
    {"Powder Morning", 0x51a7u, 112, 38, Major, {0, 4, 5, 3}, {3, 4, 2, 5},
     "8...8...8...8...", "....8.......8...", "..5...5...5...55", "R.R.O.R.R.R.O.5.",
     "0123432101234321", "7.....5...6.....",
     "n...n.n.n...-...n.n.n...n.......", "n.n.n...n.n.n.n.n...n...n.......", Bell, Keys},
    {"Chairlift Drift", 0x2c4fu, 92, 45, Minor, {0, 5, 2, 6}, {3, 0, 5, 6},
     "8.....6...8.....", "....7.......7...", "4.2.4.2.4.2.4.23", "R.....R...5.....",
     "0.1.2.1.3.2.1.2.", "7.......6...5...",
     "n.....n.n...n...n.......-.......", "n...n.n.n...n...n.n.n.n.n.......", Flute, Keys},
    {"Treeline Rush", 0x7e11u, 126, 40, Dorian, {0, 3, 0, 6}, {2, 3, 6, 0},
     "8...8...8...8.6.", "....8.......8..5", "5353535353535353", "R.RO.RR.R.RO.R5.",
     "0240240240240242", "7..5..7.....6...",
     "n.n.n...n...n...n.n.n.n.n...-...", "n.n.n.n.n...n...n.n.n.n.n.......", Bell, Keys},
    {"Blue Ice Glide", 0x1ce9u, 104, 41, Lydian, {0, 1, 5, 4}, {2, 5, 1, 4},
     "8.......8.6.....", "........8.......", "3.3.5.3.3.3.5.3.", "R.......R...5...",
     "0.2.4.2.1.3.5.3.", "6...............",
     "n.......n...n...n.......-.......", "n...n...n.n.n...n.......n...n...", Bell, Pad},
    {"Summit Glow", 0x4b3du, 100, 43, Mixolydian, {0, 6, 3, 0}, {3, 0, 4, 6},
     "8...6...8..6.6..", "....8.......8...", "5.3.5.3.5.3.5.3.", "R...R.5.R...O.5.",
     "0123012301230123", "7...5.....6.....",
     "n...n...n.n.n...n.......-.......", "n.n.n...n...n.n.n...n...n.......", Flute, Keys},
    {"Last Run Home", 0x6d02u, 118, 36, Minor, {0, 3, 6, 2}, {5, 6, 4, 0},
     "8...8...8...8...", "....8..5....8...", "..5...5...5...5.", "RORORORORORORORO",
     "0123012301230123", "6...............",
     "n...n.n.n.......n...n.n.n...-...", "n.n.n.n.n...n...n.n.n.n.n.......", Bell, Pad},
};
const int TrackCount = sizeof Styles / sizeof Styles[0];

// --- Instruments -----------------------------------------------------------------

float RateForRefNote(int refNote) {
    return static_cast<float>(TrackerModule::ReferenceRate * pow(2.0, (refNote - TrackerModule::NoteC4) / 12.0));
}

Buffer Silence(float rate, float seconds) { return Buffer(static_cast<size_t>(rate * seconds), 0.0f); }

// A struck tone of seconds, its partials started over attack seconds, faded over its last fade.
Buffer Struck(float rate, float hz, const std::vector<Synth::Partial>& partials, float seconds, float attack, float fade) {
    Buffer out = Silence(rate, seconds);
    Synth::AddPartials(out, rate, 0, hz, partials.data(), static_cast<int>(partials.size()), 1.0f, attack);
    Synth::FadeOut(out, rate, fade);
    return out;
}

// A plucked synth bass: a saw whose upper partials die first, like a closing filter.
Buffer MakeBass(float rate, float hz) {
    std::vector<Synth::Partial> partials;
    for (int k = 1; k <= 40; ++k)
        partials.push_back({static_cast<float>(k), 1.0f / k, 1.1f / (1.0f + 0.45f * (k - 1))});
    return Struck(rate, hz, partials, 1.8f, 0.004f, 0.15f);
}

// An electric piano: a warm fundamental with a short bright tine at the start.
Buffer MakeKeys(float rate, float hz) {
    return Struck(rate, hz,
                  {{1, 1.0f, 1.6f}, {2, 0.32f, 0.8f}, {3, 0.12f, 0.45f}, {4, 0.05f, 0.3f}, {7.1f, 0.08f, 0.06f}, {11, 0.1f, 0.025f}},
                  2.4f, 0.002f, 0.3f);
}

// A soft pad: three slightly detuned saws, rounded off, swelling in and fading.
Buffer MakePad(float rate, float hz) {
    Buffer out = Silence(rate, 3.2f);
    std::vector<Synth::Partial> partials;
    for (int k = 1; k <= 24; ++k) partials.push_back({static_cast<float>(k), powf(static_cast<float>(k), -1.4f), 0.0f});
    for (float detune : {-0.09f, 0.0f, 0.08f})
        Synth::AddPartials(out, rate, 0, hz * powf(2.0f, detune / 12.0f), partials.data(),
                           static_cast<int>(partials.size()), 0.33f, 0.35f);
    Synth::Biquad soften = Synth::Lowpass(2400.0f, 0.7f, rate);
    for (float& x : out) x = soften.Process(x);
    Synth::FadeOut(out, rate, 1.2f);
    return out;
}

// A plucked string (Karplus-Strong): a burst of noise round a delay line that dulls each pass.
Buffer MakePluck(float rate, float hz) {
    Buffer out = Silence(rate, 1.6f);
    Synth::Noise noise(0x9113u);
    float delay = rate / hz - 0.5f;  // the averaging adds half a sample
    int burst = static_cast<int>(delay);
    Synth::OnePole colour(3500.0f, rate);
    for (size_t n = 0; n < out.size(); ++n) {
        float excitation = static_cast<int>(n) < burst ? colour.Process(noise.White()) : 0.0f;
        float back = static_cast<float>(n) - delay;  // at most n - 1.5, so every read is written
        float looped = 0;
        if (back >= 1.0f) {
            int i = static_cast<int>(back);
            float t = back - static_cast<float>(i);
            float now = out[i] + (out[i + 1] - out[i]) * t;
            float before = out[i - 1] + (out[i] - out[i - 1]) * t;
            looped = 0.4985f * (now + before);
        }
        out[n] = excitation + looped;
    }
    Synth::FadeOut(out, rate, 0.3f);
    return out;
}

// A bell with a vibraphone's mellow body.
Buffer MakeBell(float rate, float hz) {
    return Struck(rate, hz,
                  {{1, 1.0f, 1.3f}, {2, 0.3f, 0.8f}, {3, 0.16f, 0.5f}, {4.0f, 0.22f, 0.35f}, {5.43f, 0.07f, 0.2f}, {6.8f, 0.05f, 0.12f}},
                  2.0f, 0.002f, 0.3f);
}

// A breathy flute: a few harmonics with a slow vibrato and some air.
Buffer MakeFlute(float rate, float hz) {
    Buffer out = Silence(rate, 2.2f);
    Synth::Noise noise(0x3a5u);
    Synth::Biquad air = Synth::Bandpass(hz * 2.0f, 1.5f, rate);
    double phase = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        float t = static_cast<float>(n) / rate;
        float vibratoDepth = std::min(1.0f, std::max(0.0f, (t - 0.25f) * 2.0f)) * 0.004f;
        float f = hz * (1.0f + vibratoDepth * sinf(2.0f * Synth::Pi * 5.2f * t));
        phase += 2.0 * M_PI * f / rate;
        float tone = sinf(static_cast<float>(phase)) + 0.25f * sinf(static_cast<float>(2 * phase)) +
                     0.08f * sinf(static_cast<float>(3 * phase));
        float envelope = std::min(1.0f, t / 0.06f) * expf(-t / 2.5f);
        out[n] = envelope * (tone + 0.35f * air.Process(noise.White()));
    }
    Synth::FadeOut(out, rate, 0.4f);
    return out;
}

Buffer MakeKick(float rate, float) {
    Buffer out = Silence(rate, 0.45f);
    Synth::Noise noise(0x4b1cu);
    double phase = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        float t = static_cast<float>(n) / rate;
        float f = 46.0f + 120.0f * expf(-t / 0.03f);
        phase += 2.0 * M_PI * f / rate;
        out[n] = sinf(static_cast<float>(phase)) * expf(-t / 0.2f) + 0.3f * noise.White() * expf(-t / 0.003f);
    }
    Synth::FadeOut(out, rate, 0.05f);
    return out;
}

Buffer MakeSnare(float rate, float) {
    Buffer out = Silence(rate, 0.35f);
    Synth::Noise noise(0x5a4eu);
    Synth::Biquad body = Synth::Bandpass(2200.0f, 0.6f, rate);
    for (size_t n = 0; n < out.size(); ++n) {
        float t = static_cast<float>(n) / rate;
        float tone = (sinf(2 * Synth::Pi * 185 * t) + 0.5f * sinf(2 * Synth::Pi * 330 * t)) * expf(-t / 0.05f);
        out[n] = 0.6f * tone + 1.4f * body.Process(noise.White()) * expf(-t / 0.15f);
    }
    Synth::FadeOut(out, rate, 0.05f);
    return out;
}

// Hats are made at a high note's rate, so their noise reaches the top of the audible range.
Buffer MakeHat(float rate, float decay) {
    Buffer out = Silence(rate, decay * 4.0f);
    Synth::Noise noise(0x4a7u);
    Synth::Biquad high = Synth::Highpass(7000.0f, 0.7f, rate);
    Synth::Biquad shine = Synth::Bandpass(10000.0f, 1.2f, rate);
    for (size_t n = 0; n < out.size(); ++n) {
        float t = static_cast<float>(n) / rate;
        float x = noise.White();
        out[n] = (high.Process(x) + 0.8f * shine.Process(x)) * expf(-t / decay);
    }
    Synth::FadeOut(out, rate, decay);
    return out;
}

Buffer MakeClosedHat(float rate, float) { return MakeHat(rate, 0.03f); }
Buffer MakeOpenHat(float rate, float) { return MakeHat(rate, 0.16f); }

struct InstrumentSpec {
    const char* name;
    int refNote;      // the note at which the sample plays at its own rate
    int contentMidi;  // the pitch the sample holds (melodic instruments)
    int volume;
    int panning;
    float reverb;
    int fadeout;
    Buffer (*make)(float rate, float hz);
};

// In InstrumentId order.
const InstrumentSpec Instruments[InstrumentCount - 1] = {
    {"bass", MelodicRefNote, 48, 64, 128, 0.0f, 2048, MakeBass},
    {"keys", MelodicRefNote, 72, 64, 104, 0.25f, 1024, MakeKeys},
    {"pad", MelodicRefNote, 72, 64, 128, 0.35f, 512, MakePad},
    {"pluck", MelodicRefNote, 72, 64, 168, 0.3f, 1024, MakePluck},
    {"bell", MelodicRefNote, 84, 64, 96, 0.3f, 1024, MakeBell},
    {"flute", MelodicRefNote, 84, 64, 112, 0.3f, 1024, MakeFlute},
    {"kick", MelodicRefNote, 0, 64, 128, 0.0f, 4096, MakeKick},
    {"snare", MelodicRefNote, 0, 64, 120, 0.15f, 4096, MakeSnare},
    {"closed hat", 72, 0, 64, 160, 0.05f, 4096, MakeClosedHat},
    {"open hat", 72, 0, 64, 160, 0.1f, 4096, MakeOpenHat},
};

const InstrumentSpec& Spec(int id) { return Instruments[id - 1]; }

TrackerModule::Instrument BuildInstrument(const InstrumentSpec& spec) {
    float rate = RateForRefNote(spec.refNote);
    Buffer sound = spec.make(rate, spec.contentMidi > 0 ? Synth::NoteHz(static_cast<float>(spec.contentMidi)) : 0.0f);
    Synth::Normalize(sound, 0.95f);
    TrackerModule::Instrument instrument;
    instrument.name = spec.name;
    instrument.samples = Synth::ToPcm16(sound);
    instrument.volume = spec.volume;
    instrument.panning = spec.panning;
    instrument.reverb = spec.reverb;
    instrument.fadeout = spec.fadeout;
    return instrument;
}

// --- Writing notes into patterns ------------------------------------------------------

class Composer {
public:
    Composer(const Style& style, Song& song) : style(style), song(song), noise(style.seed) {}

    void Compose();

private:
    enum Section { Intro, Verse, Chorus, Break, Chorus2, Outro };

    // MIDI note of a scale degree counted from the tonic (any integer).
    int DegreeNote(int degree, int base) const {
        int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
        return base + 12 * octave + style.scale[degree - 7 * octave];
    }
    // Whether a scale degree is the root, third or fifth of the chord built on degree chord.
    static bool IsChordTone(int degree, int chord) {
        int interval = ((degree - chord) % 7 + 7) % 7;
        return interval == 0 || interval == 2 || interval == 4;
    }
    // The melody's tonic: two octaves over the bass, kept clear of the lead instruments' floor.
    int MelodyBase() const { return style.tonic + (style.tonic < 40 ? 36 : 24); }

    void Note(int pattern, int row, int channel, int instrument, int midi, int volume);
    void Hit(int pattern, int row, int channel, int instrument, int volume);
    void Release(int pattern, int row, int channel) { song.At(pattern, row, channel).note = TrackerModule::NoteOff; }
    int Humanize(int volume) { return std::clamp(volume + noise.Below(7) - 3, 1, 64); }

    void Drums(int pattern, int bar, const char* kick, const char* snare, const char* hat, float level);
    void Fill(int pattern, int bar);
    void BassLine(int pattern, int bar, int chord, const char* line, int volume);
    void ChordVoices(int pattern, int bar, int chord, int instrument, const char* rhythm, int volume);
    void Arpeggio(int pattern, int bar, int chord, int volume);
    void Melody(int pattern, const int* chords, const char* rhythm, int instrument, int lift, int volume, uint32_t seed);

    int AddSection(Section section);

    const Style& style;
    Song& song;
    Synth::Noise noise;
    int voiceLow = 0;
    int voiceHigh = 0;
};

void Composer::Note(int pattern, int row, int channel, int instrument, int midi, int volume) {
    const InstrumentSpec& spec = Spec(instrument);
    int note = spec.refNote + midi - spec.contentMidi;
    if (note < TrackerModule::NoteC3 || note > TrackerModule::NoteB5)
        throw Error("Note %d of the %s is out of the tracker's range.", midi, spec.name);
    TrackerModule::Cell& cell = song.At(pattern, row, channel);
    cell.note = static_cast<uint8_t>(note);
    cell.instrument = static_cast<uint8_t>(instrument);
    cell.volume = static_cast<int8_t>(std::clamp(volume, 0, 64));
}

void Composer::Hit(int pattern, int row, int channel, int instrument, int volume) {
    TrackerModule::Cell& cell = song.At(pattern, row, channel);
    cell.note = static_cast<uint8_t>(Spec(instrument).refNote);
    cell.instrument = static_cast<uint8_t>(instrument);
    cell.volume = static_cast<int8_t>(std::clamp(volume, 0, 64));
}

int StepVolume(char c) { return c >= '1' && c <= '9' ? (c - '0') * 7 : 0; }

void Composer::Drums(int pattern, int bar, const char* kick, const char* snare, const char* hat, float level) {
    for (int step = 0; step < RowsPerBar; ++step) {
        int row = bar * RowsPerBar + step;
        if (kick && StepVolume(kick[step])) Hit(pattern, row, KickChannel, Kick, Humanize(static_cast<int>(StepVolume(kick[step]) * level)));
        if (snare && StepVolume(snare[step])) Hit(pattern, row, SnareChannel, Snare, Humanize(static_cast<int>(StepVolume(snare[step]) * level)));
        if (hat && StepVolume(hat[step])) {
            bool open = step == RowsPerBar - 2 && bar % 2 == 1;
            Hit(pattern, row, HatChannel, open ? OpenHat : ClosedHat, Humanize(static_cast<int>(StepVolume(hat[step]) * 0.85f * level)));
        }
    }
}

// A snare roll rising into the next section over the bar's last beat.
void Composer::Fill(int pattern, int bar) {
    for (int step = 12; step < RowsPerBar; ++step)
        Hit(pattern, bar * RowsPerBar + step, SnareChannel, Snare, 26 + 6 * (step - 12));
}

void Composer::BassLine(int pattern, int bar, int chord, const char* line, int volume) {
    int root = DegreeNote(chord, style.tonic);
    while (root > 47) root -= 12;  // so the octave above stays in the bass sample's range
    for (int step = 0; step < RowsPerBar; ++step) {
        int row = bar * RowsPerBar + step;
        char c = line[step];
        if (c == 'R' || c == '5' || c == 'O') {
            int midi = root + (c == '5' ? 7 : c == 'O' ? 12 : 0);
            Note(pattern, row, BassChannel, Bass, midi, Humanize(step % 4 == 0 ? volume : volume - 6));
        } else if (c == '-') {
            Release(pattern, row, BassChannel);
        }
    }
}

// Two voices of the chord (its third always among them), each moving as little as it can.
void Composer::ChordVoices(int pattern, int bar, int chord, int instrument, const char* rhythm, int volume) {
    std::vector<int> tones;
    for (int degree = chord - 14; degree <= chord + 14; ++degree)
        if (IsChordTone(degree, chord)) {
            int midi = DegreeNote(degree, style.tonic + 12);
            if (midi >= 53 && midi <= 74) tones.push_back(midi);
        }
    int third = DegreeNote(chord + 2, style.tonic) % 12;
    int bestLow = tones[0], bestHigh = tones[1];
    float bestCost = 1e9f;
    for (int low : tones)
        for (int high : tones) {
            int gap = high - low;
            if (gap < 3 || gap > 9) continue;
            float cost = voiceLow == 0 ? fabsf(static_cast<float>(low - 60)) : static_cast<float>(abs(low - voiceLow) + abs(high - voiceHigh));
            if (low % 12 != third && high % 12 != third) cost += 6;
            if (cost < bestCost) {
                bestCost = cost;
                bestLow = low;
                bestHigh = high;
            }
        }
    voiceLow = bestLow;
    voiceHigh = bestHigh;
    for (int step = 0; step < RowsPerBar; ++step) {
        int v = StepVolume(rhythm[step]);
        if (v == 0) continue;
        int row = bar * RowsPerBar + step;
        int scaled = volume * v / 49;
        Note(pattern, row, ChordLow, instrument, voiceLow, Humanize(scaled));
        Note(pattern, row, ChordHigh, instrument, voiceHigh, Humanize(scaled - 2));
    }
}

void Composer::Arpeggio(int pattern, int bar, int chord, int volume) {
    int tones[6];
    int count = 0;
    for (int degree = chord - 7; count < 6; ++degree)
        if (IsChordTone(degree, chord) && DegreeNote(degree, style.tonic + 12) >= 54)
            tones[count++] = DegreeNote(degree, style.tonic + 12);
    for (int step = 0; step < RowsPerBar; ++step) {
        char c = style.arp[step];
        if (c < '0' || c > '5') continue;
        int accent = step % 4 == 0 ? 4 : 0;
        Note(pattern, bar * RowsPerBar + step, ArpChannel, Pluck, tones[c - '0'], Humanize(volume + accent));
    }
}

// Two phrases over the section's four bars: a call over bars 1-2 and its answer over bars 3-4,
// which keeps the call's rhythm and shape but lands on the last chord's root.
void Composer::Melody(int pattern, const int* chords, const char* rhythm, int instrument, int lift, int volume, uint32_t seed) {
    Synth::Noise choice(seed);
    int base = MelodyBase();
    std::vector<int> onsets;
    for (int step = 0; step < 2 * RowsPerBar; ++step)
        if (rhythm[step] == 'n') onsets.push_back(step);
    int start = lift + 2 * choice.Below(2);
    std::vector<int> call;
    int previous = start;
    for (int step : onsets) {
        int chord = chords[step / RowsPerBar];
        int goal = start + static_cast<int>(lroundf(3.0f * sinf(Synth::Pi * static_cast<float>(step) / 32.0f)));
        bool strong = step % 8 == 0;
        int degree = previous;
        if (strong) {
            float best = 1e9f;
            for (int d = previous - 4; d <= previous + 4; ++d) {
                if (!IsChordTone(d, chord)) continue;
                float cost = static_cast<float>(abs(d - previous)) + 0.6f * static_cast<float>(abs(d - goal)) + choice.Uniform();
                if (cost < best) {
                    best = cost;
                    degree = d;
                }
            }
        } else {
            int direction = goal > previous ? 1 : goal < previous ? -1 : (choice.Below(2) ? 1 : -1);
            degree = previous + direction * (choice.Below(4) == 0 ? 2 : 1);
        }
        degree = std::clamp(degree, -2, 10);
        call.push_back(degree);
        previous = degree;
    }
    for (int half = 0; half < 2; ++half) {
        for (size_t i = 0; i < onsets.size(); ++i) {
            int step = onsets[i] + half * 2 * RowsPerBar;
            int chord = chords[step / RowsPerBar];
            int degree = call[i];
            if (half == 1 && step % 8 == 0 && !IsChordTone(degree, chord)) degree += IsChordTone(degree - 1, chord) ? -1 : 1;
            if (half == 1 && i + 1 == onsets.size()) {
                int root = chord;
                while (root + 7 <= degree + 3) root += 7;
                while (root - 7 >= degree - 3) root -= 7;
                degree = root;
            }
            int accent = step % 8 == 0 ? 6 : 0;
            Note(pattern, step, MelodyChannel, instrument, DegreeNote(degree, base), Humanize(volume + accent));
        }
        for (int step = 0; step < 2 * RowsPerBar; ++step)
            if (rhythm[step] == '-') Release(pattern, step + half * 2 * RowsPerBar, MelodyChannel);
    }
}

int Composer::AddSection(Section section) {
    int pattern = song.AddPattern();
    const int* chords = section == Chorus || section == Chorus2 ? style.chorus : style.verse;
    int otherLead = style.lead == Bell ? Flute : Bell;
    for (int bar = 0; bar < Bars; ++bar) {
        int chord = chords[bar];
        bool last = bar == Bars - 1;
        switch (section) {
        case Intro:
            ChordVoices(pattern, bar, chord, Pad, "6...............", 30);
            if (bar >= 1) Arpeggio(pattern, bar, chord, 10 + 5 * bar);
            if (bar >= 2) Drums(pattern, bar, nullptr, nullptr, style.hat, 0.6f);
            if (last) BassLine(pattern, bar, chord, "R...............", 44);
            break;
        case Verse:
            Drums(pattern, bar, style.kick, style.snare, style.hat, 1.0f);
            BassLine(pattern, bar, chord, style.bass, 46);
            ChordVoices(pattern, bar, chord, style.chords, style.chords == Pad ? "6..............." : style.comp, 30);
            Arpeggio(pattern, bar, chord, 16);
            break;
        case Chorus:
        case Chorus2:
            Drums(pattern, bar, style.kick, style.snare, style.hat, 1.0f);
            if (last) Fill(pattern, bar);
            BassLine(pattern, bar, chord, style.bass, 48);
            ChordVoices(pattern, bar, chord, Pad, "7...............", 32);
            Arpeggio(pattern, bar, chord, 20);
            break;
        case Break:
            Drums(pattern, bar, "8...............", nullptr, style.hat, 0.7f);
            BassLine(pattern, bar, chord, "R...............", 46);
            ChordVoices(pattern, bar, chord, Keys, style.comp, 28);
            Arpeggio(pattern, bar, chord, 24);
            break;
        case Outro:
            if (bar < 2) {
                Drums(pattern, bar, style.kick, nullptr, style.hat, 0.8f - 0.3f * bar);
                BassLine(pattern, bar, chord, style.bass, 44 - 8 * bar);
                ChordVoices(pattern, bar, chord, Pad, "6...............", 30 - 4 * bar);
                Arpeggio(pattern, bar, chord, 18 - 5 * bar);
            } else if (bar == 2) {
                ChordVoices(pattern, bar, 0, Pad, "6...............", 28);
                BassLine(pattern, bar, 0, "R...............", 42);
                Note(pattern, bar * RowsPerBar, MelodyChannel, style.lead, MelodyBase(), 36);
                Hit(pattern, bar * RowsPerBar, KickChannel, Kick, 40);
            }
            break;  // the last bar is left to the final chord's ring
        }
    }
    switch (section) {
    case Verse:
        Melody(pattern, chords, style.verseRhythm, style.lead, 0, 40, style.seed + 1);
        break;
    case Chorus:
        Melody(pattern, chords, style.chorusRhythm, style.lead, 2, 44, style.seed + 2);
        break;
    case Chorus2:
        Melody(pattern, chords, style.chorusRhythm, style.lead, 2, 46, style.seed + 3);
        break;
    case Break:
        Melody(pattern, chords, style.verseRhythm, otherLead, 0, 34, style.seed + 4);
        break;
    default:
        break;
    }
    return pattern;
}

void Composer::Compose() {
    song.title = style.title;
    song.channels = ChannelCount;
    song.speed = 6;
    song.tempo = style.tempo;  // with six ticks a row and four rows a beat, the tracker's tempo is the beats per minute
    for (int id = 1; id < InstrumentCount; ++id) song.instruments.push_back(BuildInstrument(Spec(id)));
    for (Section section : {Intro, Verse, Chorus, Break, Chorus2, Outro}) song.order.push_back(AddSection(section));
}

// --- Ogg Vorbis -------------------------------------------------------------------

class OggFile {
public:
    OggFile(const char* path, const char* title, int serial);
    ~OggFile();
    void Encode(const std::vector<float>& stereo);

private:
    void Drain(bool last);
    void WritePage(const ogg_page& page);

    const char* path;
    Utility::FilePtr file;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
};

OggFile::OggFile(const char* outputPath, const char* title, int serial) : path(outputPath), file(fopen(outputPath, "wb")) {
    if (!file) throw Error("Can't open file '%s' for output.", path);
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, OutputRate, OggQuality) != 0) {
        vorbis_info_clear(&info);
        throw Error("The Vorbis encoder refused its settings for '%s'.", path);
    }
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title);
    vorbis_comment_add_tag(&comment, "ARTIST", "Kestrune");
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, serial);
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) WritePage(page);
}

OggFile::~OggFile() {
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

void OggFile::WritePage(const ogg_page& page) {
    size_t written = fwrite(page.header, 1, static_cast<size_t>(page.header_len), file.get());
    written += fwrite(page.body, 1, static_cast<size_t>(page.body_len), file.get());
    if (written != static_cast<size_t>(page.header_len + page.body_len)) throw Error("Can't write file '%s'.", path);
}

void OggFile::Drain(bool last) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) WritePage(page);
        }
    }
    if (last)
        while (ogg_stream_flush(&stream, &page) != 0) WritePage(page);
}

void OggFile::Encode(const std::vector<float>& stereo) {
    const size_t chunk = 4096;
    size_t frames = stereo.size() / 2;
    for (size_t at = 0; at < frames; at += chunk) {
        size_t count = std::min(chunk, frames - at);
        float** channels = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            channels[0][i] = stereo[2 * (at + i)];
            channels[1][i] = stereo[2 * (at + i) + 1];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        Drain(false);
    }
    vorbis_analysis_wrote(&dsp, 0);
    Drain(true);
    if (fclose(file.release()) != 0) throw Error("Can't write file '%s'.", path);
}

// Creates the directory that path lies in, when it is missing.
void MakeParentDirectory(const char* path) {
    std::string directory(path);
    size_t slash = directory.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    directory.resize(slash);
    if (mkdir(directory.c_str(), 0775) != 0 && errno != EEXIST)
        throw Error("Can't create directory '%s'.", directory.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: make_music TRACK OGG MOD XM\n");
        return 2;
    }
    int track = atoi(argv[1]);
    if (track < 1 || track > TrackCount) {
        fprintf(stderr, "make_music: there are tracks 1 to %d\n", TrackCount);
        return 2;
    }
    try {
        const Style& style = Styles[track - 1];
        for (int i = 2; i < 5; ++i) MakeParentDirectory(argv[i]);
        Song song;
        Composer(style, song).Compose();
        TrackerModule::WriteMod(argv[3], song);
        TrackerModule::WriteXm(argv[4], song);
        std::vector<float> stereo = TrackerModule::Render(song, OutputRate, RoomSize, TailSeconds);
        Synth::Normalize(stereo, OggPeak);
        OggFile(argv[2], style.title, track).Encode(stereo);
    } catch (const Error& error) {
        fprintf(stderr, "make_music: %s\n", error.Message());
        return 1;
    }
    return 0;
}
