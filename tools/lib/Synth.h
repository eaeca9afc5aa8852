#pragma once
// Building blocks of the demo-data generators' sound synthesis: a seeded noise source,
// filters, partials, a reverb and conversion to 16-bit samples. Everything is deterministic,
// so a generator writes the same files on every build.

#include <cstdint>
#include <vector>

namespace Synth {

using Buffer = std::vector<float>;

constexpr float Pi = 3.14159265358979f;

// The frequency in Hz of a MIDI note number (69 is A at 440 Hz).
float NoteHz(float note);

// A seeded xorshift generator; the same seed gives the same sequence on every machine.
struct Noise {
    explicit Noise(uint32_t seed);
    float White();       // uniform in -1..1
    float Uniform();     // uniform in 0..1
    int Below(int n);    // 0..n-1 for n > 0
    uint32_t state;
};

// A second-order filter section (the audio cookbook's biquads), direct form I.
struct Biquad {
    float Process(float x);
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
Biquad Lowpass(float hz, float q, float rate);
Biquad Highpass(float hz, float q, float rate);
Biquad Bandpass(float hz, float q, float rate);  // 0 dB peak gain
// Replaces the coefficients of filter, keeping its state (for filters swept while running).
void Retune(Biquad& filter, const Biquad& coefficients);

// A one-pole lowpass: y += k (x - y) with k from the corner frequency.
struct OnePole {
    OnePole(float hz, float rate);
    float Process(float x);
    float k;
    float y = 0;
};

// One partial of an additive tone: frequency ratio to the fundamental, amplitude, and the time
// in seconds in which it decays to 1/e (0: no decay).
struct Partial {
    float ratio;
    float amplitude;
    float decay;
};

// Adds a struck tone at fundamental hz from sample start: the partials (those above 0.45 of the
// rate are left out, so nothing aliases), a linear attack of attack seconds, overall gain.
void AddPartials(Buffer& out, float rate, int start, float hz, const Partial* partials, int count,
                 float gain, float attack);

// Scales buffer so its largest magnitude is peak (nothing for a silent buffer).
void Normalize(Buffer& buffer, float peak);

// Multiplies the last seconds of buffer by a fade to silence (raised cosine).
void FadeOut(Buffer& buffer, float rate, float seconds);

// Rounds to 16-bit samples, clamped.
std::vector<int16_t> ToPcm16(const Buffer& buffer);

// A small stereo room (parallel combs into allpasses) for tails on chimes and music.
struct Reverb {
    // roomSize 0..1 sets the combs' feedback from 0.7 to 0.98; damping 0..1 dulls the tail.
    Reverb(float rate, float roomSize, float damping);
    // Adds the room's answer to in (mono) onto left and right.
    void Process(float in, float& left, float& right);

    struct Comb {
        std::vector<float> line;
        int pos = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> line;
        int pos = 0;
    };
    Comb combs[2][8];
    Allpass allpasses[2][4];
    float feedback;
    float damping;
};

}  // namespace Synth
