/*
 * Measures what the synthesis code puts out instead of looking at its coefficients. Filters are
 * fed sines and judged by their settled peak, noise generators are compared draw by draw, and
 * partials are judged by counting zero crossings. The 16-bit conversion and the note frequencies
 * are compared with known values.
 */
#include "tools/lib/Synth.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const float Rate = 44100.0f;

// The gain of filter on a sine of hz, measured after it has settled.
float Gain(Synth::Biquad filter, float hz) {
    float peak = 0;
    for (int i = 0; i < 8820; ++i) {
        float y = filter.Process(sinf(2 * Synth::Pi * hz * i / Rate));
        // The first 4411 outputs, a tenth of a second, are skipped so that the filter's starting
        // transient does not count. What remains still holds about ten cycles of the lowest tone
        // tested, 100 Hz.
        if (i > 4410) peak = std::fmax(peak, std::fabs(y));
    }
    return peak;
}

TEST(Synth, FiltersPassAndStopWhereTheySay) {
    const struct {
        const char* what;
        Synth::Biquad filter;
        float hz;
        float low, high;
    } table[] = {
        {"lowpass below", Synth::Lowpass(1000, 0.707f, Rate), 100, 0.95f, 1.05f},
        {"lowpass above", Synth::Lowpass(1000, 0.707f, Rate), 8000, 0.0f, 0.02f},
        {"highpass below", Synth::Highpass(1000, 0.707f, Rate), 100, 0.0f, 0.02f},
        {"highpass above", Synth::Highpass(1000, 0.707f, Rate), 8000, 0.95f, 1.05f},
        {"bandpass centre", Synth::Bandpass(2000, 2, Rate), 2000, 0.95f, 1.05f},
        {"bandpass off centre", Synth::Bandpass(2000, 2, Rate), 200, 0.0f, 0.1f},
    };
    for (const auto& row : table) {
        float gain = Gain(row.filter, row.hz);
        EXPECT_GE(gain, row.low) << row.what;
        EXPECT_LE(gain, row.high) << row.what;
    }
}

TEST(Synth, NoiseIsTheSameForTheSameSeed) {
    Synth::Noise a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float x = a.White();
        EXPECT_EQ(x, b.White());
        EXPECT_GE(x, -1.0f);
        EXPECT_LT(x, 1.0f);
        differs |= x != c.White();
        int below = a.Below(5);
        // b makes the same calls as a, so that both streams are in step when White is compared
        // again.
        b.Below(5);
        EXPECT_GE(below, 0);
        EXPECT_LT(below, 5);
    }
    EXPECT_TRUE(differs);
}

TEST(Synth, PartialsAboveTheBandAreLeftOut) {
    Synth::Buffer out(4410, 0.0f);
    const Synth::Partial partials[] = {{1, 1, 0}, {30, 1, 0}};  // the second would be at 30 kHz
    Synth::AddPartials(out, Rate, 0, 1000, partials, 2, 0.5f, 0.001f);
    int crossings = 0;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i - 1] < 0 && out[i] >= 0) ++crossings;
    // 4410 samples are 0.1 s, so 1 kHz rises through zero 100 times, give or take one at the ends.
    // A 30 kHz partial would fold down to 14.1 kHz and add many more.
    EXPECT_NEAR(crossings, 100, 1) << "only the 1 kHz partial sounds";
    EXPECT_NEAR(out[1000], 0.5f * sinf(2 * Synth::Pi * 1000 * 1000 / Rate), 0.01f);
}

TEST(Synth, SixteenBitConversionClamps) {
    // The scale is 32767 both ways: 0.5 gives 16383.5, rounded to 16384, and -2 is clamped to -1
    // and gives -32767, not -32768.
    EXPECT_EQ(Synth::ToPcm16({0.0f, 0.5f, -1.0f, 1.5f, -2.0f}), (std::vector<int16_t>{0, 16384, -32767, 32767, -32767}));
    EXPECT_FLOAT_EQ(Synth::NoteHz(69), 440.0f);
    // Nine semitones below 440 Hz: 440 · 2^(-9/12) is 261.63.
    EXPECT_NEAR(Synth::NoteHz(60), 261.63f, 0.01f);
}

}  // namespace
