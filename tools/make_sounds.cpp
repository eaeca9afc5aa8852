// Synthesises every sound effect the game plays and writes them as WAV files.
// Usage: make_sounds DIRECTORY
//
// The drag sounds loop while a boarder rides (snow, ice) or flies (air): they are built as whole
// loops, with every filter run once round the loop before the pass that is kept and every
// modulation a whole number of cycles long, so the end runs on into the start without a seam.
// The rest are short tuned chimes and jingles for bonuses, tallies and menus, and the landing thump.

#include "core/Error.h"
#include "tools/lib/Synth.h"
#include "tools/lib/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Synth::Buffer;

const int Rate = 44100;
const float LoopPeak = 0.5f;   // loops play for whole runs under everything else
const float ChimePeak = 0.8f;

Buffer Silence(float seconds) { return Buffer(static_cast<size_t>(seconds * Rate), 0.0f); }

float Seconds(size_t sample) { return static_cast<float>(sample) / Rate; }

// A modulation of whole cycles over a loop of length samples: 0..1.
float LoopWave(size_t sample, size_t length, int cycles, float phase) {
    return 0.5f + 0.5f * sinf(2.0f * Synth::Pi * (static_cast<float>(cycles) * sample / length + phase));
}

// Runs make(i, white) twice round a loop of length samples of white noise, keeping the second
// round: every filter inside make has then settled into what the loop's end leaves it.
template <typename Make>
Buffer Loop(size_t length, uint32_t seed, Make make) {
    Buffer white(length);
    Synth::Noise noise(seed);
    for (float& x : white) x = noise.White();
    Buffer out(length);
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < length; ++i) out[i] = make(i, white[i]);
    return out;
}

// Adds a short grain of filtered noise at start, wrapping round the end of a loop.
void AddGrain(Buffer& loop, size_t start, size_t length, float amplitude, Synth::Biquad filter, Synth::Noise& noise) {
    for (size_t i = 0; i < length; ++i) {
        float window = sinf(Synth::Pi * static_cast<float>(i) / static_cast<float>(length));
        loop[(start + i) % loop.size()] += amplitude * window * filter.Process(noise.White());
    }
}

// Boarding through snow: a soft broadband hiss with the crunch of packed crystals in it.
Buffer SnowDrag() {
    const size_t length = 2 * Rate;
    Synth::Noise noise(0x5110u);
    Synth::Biquad body = Synth::Bandpass(1100.0f, 0.5f, Rate);
    Synth::Biquad top = Synth::Lowpass(5000.0f, 0.7f, Rate);
    Buffer loop = Loop(length, 0x5111u, [&](size_t i, float x) {
        float swell = 0.8f + 0.2f * LoopWave(i, length, 3, 0.0f) + 0.1f * LoopWave(i, length, 7, 0.3f);
        return swell * top.Process(body.Process(x));
    });
    for (int grain = 0; grain < 320; ++grain) {
        size_t at = static_cast<size_t>(noise.Below(static_cast<int>(length)));
        size_t grainLength = static_cast<size_t>((0.002f + 0.006f * noise.Uniform()) * Rate);
        float hz = 1800.0f + 3500.0f * noise.Uniform();
        AddGrain(loop, at, grainLength, 0.8f * noise.Uniform(), Synth::Bandpass(hz, 1.2f, Rate), noise);
    }
    Synth::Normalize(loop, LoopPeak);
    return loop;
}

// Scraping on ice: a thin hard hiss, ringing edges and the chatter of the board.
Buffer IceDrag() {
    const size_t length = 2 * Rate;
    Synth::Biquad hiss = Synth::Highpass(2500.0f, 0.7f, Rate);
    Synth::Biquad rings[3] = {Synth::Bandpass(3150.0f, 14.0f, Rate), Synth::Bandpass(4720.0f, 16.0f, Rate),
                              Synth::Bandpass(6390.0f, 18.0f, Rate)};
    Synth::OnePole dull(9000.0f, Rate);
    Buffer loop = Loop(length, 0x1ceu, [&](size_t i, float x) {
        float chatter = 0.55f + 0.25f * LoopWave(i, length, 46, 0.0f) + 0.2f * LoopWave(i, length, 71, 0.4f);
        float ring = 3.0f * rings[0].Process(x) + 2.2f * rings[1].Process(x) + 1.6f * rings[2].Process(x);
        float swell = 0.85f + 0.15f * LoopWave(i, length, 2, 0.6f);
        return swell * dull.Process(chatter * (0.6f * hiss.Process(x) + ring));
    });
    Synth::Normalize(loop, LoopPeak);
    return loop;
}

// Rushing air: a low roar with a faint whistle that rises and falls.
Buffer AirDrag() {
    const size_t length = 3 * Rate;
    Synth::Biquad roar = Synth::Lowpass(520.0f, 0.6f, Rate);
    Synth::Biquad whistle;
    Buffer loop = Loop(length, 0xa12u, [&](size_t i, float x) {
        float sweep = LoopWave(i, length, 1, 0.0f) * 0.7f + LoopWave(i, length, 3, 0.2f) * 0.3f;
        if (i % 64 == 0) Synth::Retune(whistle, Synth::Bandpass(380.0f + 520.0f * sweep, 4.0f, Rate));
        float gust = 0.7f + 0.3f * LoopWave(i, length, 2, 0.7f);
        return gust * (roar.Process(x) + 0.25f * whistle.Process(x));
    });
    Synth::Normalize(loop, LoopPeak);
    return loop;
}

// Landing: the thud of the board with a short burst of packed snow.
Buffer SnowBump() {
    Buffer out = Silence(0.45f);
    Synth::Noise noise(0xb0u);
    Synth::Biquad snow = Synth::Lowpass(1600.0f, 0.7f, Rate);
    double phase = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        float t = Seconds(n);
        float hz = 42.0f + 40.0f * expf(-t / 0.04f);
        phase += 2.0 * M_PI * hz / Rate;
        float thud = sinf(static_cast<float>(phase)) * expf(-t / 0.09f) * std::min(1.0f, t / 0.002f);
        out[n] = thud + 0.7f * snow.Process(noise.White()) * expf(-t / 0.05f);
    }
    Synth::FadeOut(out, Rate, 0.05f);
    Synth::Normalize(out, ChimePeak);
    return out;
}

// A small glassy bell; a struck chime's partials decay faster the higher they lie.
const Synth::Partial ChimePartials[] = {
    {1.0f, 1.0f, 0.55f}, {2.0f, 0.35f, 0.35f}, {2.76f, 0.25f, 0.25f}, {4.07f, 0.18f, 0.16f}, {5.4f, 0.1f, 0.1f}};

struct Strike {
    float seconds;  // when
    float note;     // MIDI note
    float gain;
    float length;   // scales the decays: more than 1 rings longer
};

// Chimes struck at the given times, with a touch of room, ending in silence.
Buffer Chimes(const std::vector<Strike>& strikes, float seconds) {
    Buffer dry = Silence(seconds);
    for (const Strike& strike : strikes) {
        Synth::Partial partials[5];
        for (int i = 0; i < 5; ++i) {
            partials[i] = ChimePartials[i];
            partials[i].decay *= strike.length;
        }
        Synth::AddPartials(dry, Rate, static_cast<int>(strike.seconds * Rate), Synth::NoteHz(strike.note), partials, 5,
                           strike.gain, 0.0015f);
    }
    Synth::Reverb room(Rate, 0.35f, 0.5f);
    Buffer out(dry.size());
    for (size_t n = 0; n < dry.size(); ++n) {
        float left = 0, right = 0;
        room.Process(dry[n], left, right);
        out[n] = dry[n] + 0.35f * left;
    }
    Synth::FadeOut(out, Rate, 0.08f);
    Synth::Normalize(out, ChimePeak);
    return out;
}

// The grab's "ching": a bright metal strike, inharmonic partials over a hiss.
Buffer Ching() {
    const Synth::Partial metal[] = {
        {1.0f, 0.6f, 0.3f}, {1.47f, 0.5f, 0.25f}, {1.91f, 0.45f, 0.2f}, {2.47f, 0.4f, 0.16f}, {2.93f, 0.3f, 0.12f}, {3.61f, 0.2f, 0.09f}};
    Buffer out = Silence(0.6f);
    Synth::AddPartials(out, Rate, 0, 3100.0f, metal, 6, 1.0f, 0.001f);
    Synth::Noise noise(0xc41u);
    Synth::Biquad sizzle = Synth::Highpass(6000.0f, 0.7f, Rate);
    for (size_t n = 0; n < out.size(); ++n) out[n] += 0.4f * sizzle.Process(noise.White()) * expf(-Seconds(n) / 0.06f);
    Synth::FadeOut(out, Rate, 0.1f);
    Synth::Normalize(out, ChimePeak);
    return out;
}

// A rewind counted into the score: a quick rising warble, like a tape winding back, and a chime.
Buffer Rewind() {
    Buffer out = Silence(0.7f);
    double phase = 0;
    const float sweep = 0.22f;
    for (size_t n = 0; n < out.size(); ++n) {
        float t = Seconds(n);
        if (t > sweep) break;
        float hz = 500.0f * powf(4.0f, t / sweep) * (1.0f + 0.03f * sinf(2.0f * Synth::Pi * 38.0f * t));
        phase += 2.0 * M_PI * hz / Rate;
        float envelope = std::min(1.0f, t / 0.01f) * (1.0f - 0.5f * t / sweep);
        out[n] = 0.35f * envelope * (sinf(static_cast<float>(phase)) + 0.3f * sinf(static_cast<float>(2 * phase)));
    }
    Buffer chime = Chimes({{sweep, 95.0f, 1.0f, 0.8f}}, 0.7f);
    for (size_t n = 0; n < out.size(); ++n) out[n] += 0.8f * chime[n];
    Synth::FadeOut(out, Rate, 0.08f);
    Synth::Normalize(out, ChimePeak);
    return out;
}

void Save(const std::string& directory, const char* name, const Buffer& buffer) {
    Wav::Sound sound;
    sound.rate = Rate;
    sound.channels = 1;
    sound.samples = Synth::ToPcm16(buffer);
    Wav::Write((directory + "/" + name).c_str(), sound);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_sounds DIRECTORY\n");
        return 2;
    }
    std::string directory = argv[1];
    try {
        Save(directory, "snowdrag.wav", SnowDrag());
        Save(directory, "icedrag.wav", IceDrag());
        Save(directory, "airdrag.wav", AirDrag());
        Save(directory, "snowbump.wav", SnowBump());
        // Menus: one soft ping. Tallies play ding1 eight times a second, so it is the shortest.
        Save(directory, "ding.wav", Chimes({{0, 88, 1, 0.7f}}, 0.5f));
        Save(directory, "ding1.wav", Chimes({{0, 84, 1, 0.5f}}, 0.35f));
        Save(directory, "ding2.wav", Chimes({{0, 84, 1, 0.8f}, {0.09f, 88, 1, 1.0f}}, 0.75f));
        Save(directory, "ding3.wav", Chimes({{0, 84, 1, 0.8f}, {0.08f, 88, 1, 0.8f}, {0.16f, 91, 1, 1.2f}}, 0.9f));
        Save(directory, "ding4.wav",
             Chimes({{0, 84, 1, 0.8f}, {0.07f, 88, 1, 0.8f}, {0.14f, 91, 1, 0.8f}, {0.21f, 96, 1.1f, 1.6f}, {0.21f, 84, 0.5f, 1.6f}},
                    1.2f));
        Save(directory, "deedoodeedoo.wav",
             Chimes({{0, 91, 1, 0.6f}, {0.11f, 86, 1, 0.6f}, {0.22f, 91, 1, 0.6f}, {0.33f, 86, 1, 1.0f}}, 0.85f));
        Save(directory, "doodooding.wav", Chimes({{0, 79, 1, 0.5f}, {0.12f, 79, 1, 0.5f}, {0.24f, 96, 1.2f, 1.4f}}, 1.0f));
        Save(directory, "ching0.wav", Ching());
        Save(directory, "rewind.wav", Rewind());
    } catch (const Error& error) {
        fprintf(stderr, "make_sounds: %s\n", error.Message());
        return 1;
    }
    return 0;
}
