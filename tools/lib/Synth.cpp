/*
 * Generates and shapes sound as float samples: decaying sine partials are added into a buffer,
 * noise and filters work one sample at a time, and a buffer can be scaled, faded and turned into
 * 16-bit integers. Filters and the reverb carry their past in their own members, so each signal
 * needs its own instance and its samples must come in order. Feeding the reverb zeros after the
 * input ends lets its tail ring out.
 */
#include "tools/lib/Synth.h"

#include <algorithm>
#include <cmath>

namespace Synth {
namespace {

// Freeverb's delay lengths at 44100 Hz; the right channel's are longer by a small spread.
const int CombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int AllpassLengths[4] = {556, 441, 341, 225};
const int StereoSpread = 23;
// Each comb can build a steady input up by 1 / (1 - feedback), 50-fold at a feedback of 0.98, and
// eight are summed, so the input is made small first.
const float ReverbInputGain = 0.015f;
const float AllpassFeedback = 0.5f;
const float Silent = 1e-4f;  // a partial below this is done

struct Cookbook {
    float cosw, alpha;
};

// hz must lie between 0 and half the rate and q above 0. Just past half the rate the sine, and
// with it alpha, turns negative and the filter's output grows without bound.
Cookbook Prepare(float hz, float q, float rate) {
    float w = 2.0f * Pi * hz / rate;
    return {cosf(w), sinf(w) / (2.0f * q)};
}

Biquad Make(float b0, float b1, float b2, float a0, float a1, float a2) {
    Biquad filter;
    filter.b0 = b0 / a0;
    filter.b1 = b1 / a0;
    filter.b2 = b2 / a0;
    filter.a1 = a1 / a0;
    filter.a2 = a2 / a0;
    return filter;
}

// The minimum of 1 keeps a delay line from being empty, which would make the reverb's modulo
// divide by zero. At 22050 Hz a length of 1116 becomes 558.
int Scaled(int length, float rate) { return std::max(1, static_cast<int>(length * rate / 44100.0f)); }

}  // namespace

float NoteHz(float note) { return 440.0f * powf(2.0f, (note - 69.0f) / 12.0f); }

// Xorshift maps 0 to 0 for ever, so a zero seed is swapped for a fixed non-zero state.
Noise::Noise(uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}

float Noise::Uniform() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits fit a float exactly, so the result reaches at most 16777215 / 16777216 and
    // never 1.
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

float Noise::White() { return Uniform() * 2.0f - 1.0f; }

int Noise::Below(int n) { return std::min(n - 1, static_cast<int>(Uniform() * static_cast<float>(n))); }

float Biquad::Process(float x) {
    float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

Biquad Lowpass(float hz, float q, float rate) {
    Cookbook c = Prepare(hz, q, rate);
    return Make((1 - c.cosw) / 2, 1 - c.cosw, (1 - c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Highpass(float hz, float q, float rate) {
    Cookbook c = Prepare(hz, q, rate);
    return Make((1 + c.cosw) / 2, -(1 + c.cosw), (1 + c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Bandpass(float hz, float q, float rate) {
    Cookbook c = Prepare(hz, q, rate);
    return Make(c.alpha, 0, -c.alpha, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

// Assigning the whole struct would also replace the past samples, and the output would jump.
void Retune(Biquad& filter, const Biquad& coefficients) {
    filter.b0 = coefficients.b0;
    filter.b1 = coefficients.b1;
    filter.b2 = coefficients.b2;
    filter.a1 = coefficients.a1;
    filter.a2 = coefficients.a2;
}

OnePole::OnePole(float hz, float rate) : k(1.0f - expf(-2.0f * Pi * hz / rate)) {}

float OnePole::Process(float x) {
    y += k * (x - y);
    return y;
}

void AddPartials(Buffer& out, float rate, int start, float hz, const Partial* partials, int count,
                 float gain, float attack) {
    int attackSamples = std::max(1, static_cast<int>(attack * rate));
    for (int p = 0; p < count; ++p) {
        const Partial& partial = partials[p];
        float frequency = hz * partial.ratio;
        if (frequency >= 0.45f * rate) continue;
        float step = 2.0f * Pi * frequency / rate;
        // Multiplied in once a sample, fall brings the amplitude to 1/e after decay * rate
        // samples.
        float fall = partial.decay > 0 ? expf(-1.0f / (partial.decay * rate)) : 1.0f;
        float amplitude = partial.amplitude * gain;
        float phase = 0;
        for (int i = start; i < static_cast<int>(out.size()) && i >= 0; ++i) {
            int t = i - start;
            float ramp = t < attackSamples ? static_cast<float>(t) / attackSamples : 1.0f;
            out[i] += amplitude * ramp * sinf(phase);
            phase += step;
            if (phase > 2.0f * Pi) phase -= 2.0f * Pi;
            amplitude *= fall;
            // A positive gain cancels out here: a partial of amplitude 1 ends after about 9.2
            // decay times, however loud the tone.
            if (fabsf(amplitude) < Silent * gain) break;
        }
    }
}

void Normalize(Buffer& buffer, float peak) {
    float largest = 0;
    for (float x : buffer) largest = std::max(largest, fabsf(x));
    if (largest <= 0) return;
    for (float& x : buffer) x *= peak / largest;
}

void FadeOut(Buffer& buffer, float rate, float seconds) {
    int length = std::min(static_cast<int>(buffer.size()), static_cast<int>(seconds * rate));
    int begin = static_cast<int>(buffer.size()) - length;
    for (int i = 0; i < length; ++i)
        buffer[begin + i] *= 0.5f + 0.5f * cosf(Pi * static_cast<float>(i) / static_cast<float>(length));
}

std::vector<int16_t> ToPcm16(const Buffer& buffer) {
    std::vector<int16_t> pcm(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Clamping first keeps the cast in range; -1 becomes -32767, so both signs scale alike.
        float scaled = std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f;
        pcm[i] = static_cast<int16_t>(lrintf(scaled));
    }
    return pcm;
}

Reverb::Reverb(float rate, float roomSize, float damp) : feedback(0.7f + 0.28f * roomSize), damping(damp) {
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 8; ++i)
            combs[side][i].line.assign(Scaled(CombLengths[i] + side * StereoSpread, rate), 0.0f);
        for (int i = 0; i < 4; ++i)
            allpasses[side][i].line.assign(Scaled(AllpassLengths[i] + side * StereoSpread, rate), 0.0f);
    }
}

void Reverb::Process(float in, float& left, float& right) {
    float input = in * ReverbInputGain;
    float* outputs[2] = {&left, &right};
    for (int side = 0; side < 2; ++side) {
        float sum = 0;
        for (Comb& comb : combs[side]) {
            float delayed = comb.line[comb.pos];
            // A lowpass inside the loop: the more damping, the faster high frequencies die with
            // each round trip.
            comb.store = delayed * (1.0f - damping) + comb.store * damping;
            comb.line[comb.pos] = input + comb.store * feedback;
            comb.pos = (comb.pos + 1) % static_cast<int>(comb.line.size());
            sum += delayed;
        }
        for (Allpass& allpass : allpasses[side]) {
            float delayed = allpass.line[allpass.pos];
            allpass.line[allpass.pos] = sum + delayed * AllpassFeedback;
            allpass.pos = (allpass.pos + 1) % static_cast<int>(allpass.line.size());
            sum = delayed - sum;
        }
        *outputs[side] += sum;
    }
}

}  // namespace Synth
