// The reverb measured on impulses and tone bursts: the tail falls 60 dB in about the reverb
// time, the highs fall faster by the high-frequency ratio, and a mix of -96 dB leaves the
// dry signal.
#include "engine/fx/Reverb.h"
#include "FxSignals.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace sonavel::engine;
using sonavel::fxtest::rmsDb;
using sonavel::fxtest::runBlocks;

namespace {

constexpr int kRate = 44100;
// The measurements below count frames from here, so a stimulus placed at this frame meets a reverb
// that is fully faded in.
constexpr std::size_t kStart = 4000; // after the switch-on fade

// The default mix of 0 dB gives the tail measurements a strong tail. Only the mix test passes
// another mix or changes the input gain afterwards.
ReverbParams params(float timeMs, float ratio, float mixDb = 0.0f) {
    ReverbParams p;
    p.inputGainDb = 0.0f;
    p.reverbMixDb = mixDb;
    p.reverbTimeMs = timeMs;
    p.highFreqRtRatio = ratio;
    return p;
}

// Decay time to -60 dB of channel 0 from frame `from` on, from the slope of the backward-
// integrated energy between -5 and -35 dB (a T30 measurement).
double decaySeconds(const std::vector<float>& samples, std::uint32_t channels, std::size_t from) {
    // The subtraction is unsigned, so `from` must not lie past the last frame or the count wraps
    // to a huge number.
    const std::size_t n = samples.size() / channels - from;
    std::vector<double> energy(n + 1, 0.0);
    // Summing from the end makes energy[i] what is left from frame i on. It cannot rise with i, so
    // the level crosses -5 and -35 dB once, where raw samples would swing through them many times.
    // The extra last element is the zero the sum starts from.
    for (std::size_t i = n; i-- > 0;) {
        const double v = samples[(from + i) * channels];
        energy[i] = energy[i + 1] + v * v;
    }
    // Zero doubles as "not found": frame 0 is at 0 dB by definition, so neither threshold can be
    // met there. In a silent tail the ratio is 0/0, both comparisons are false and the result is 0
    // seconds.
    std::size_t at5 = 0, at35 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double db = 10.0 * std::log10(energy[i] / energy[0]);
        if (at5 == 0 && db <= -5.0)
            at5 = i;
        if (db <= -35.0) {
            at35 = i;
            break;
        }
    }
    if (at35 == 0)
        return 0.0;
    // The frames between the marks cover 30 dB, so twice that is the time for 60 dB. Marks 22050
    // frames apart give 2 * 22050 / 44100 = 1 second.
    return 2.0 * static_cast<double>(at35 - at5) / kRate;
}

class ReverbTime : public ::testing::TestWithParam<float> {};

TEST_P(ReverbTime, TheTailFallsSixtyDecibelsInTheReverbTime) {
    const float timeMs = GetParam();
    Reverb reverb(kRate, 2);
    // With a ratio near 1 the whole spectrum of the impulse decays at nearly one rate, so one
    // slope describes the tail.
    reverb.setParams(params(timeMs, 0.999f));
    // The buffer runs 1.5 reverb times past the impulse, which leaves the -35 dB mark well inside
    // it. For 500 ms that is 33075 frames.
    std::vector<float> samples(2 * (kStart + static_cast<std::size_t>(timeMs / 1000.0f * kRate * 1.5f)),
                               0.0f);
    samples[2 * kStart] = samples[2 * kStart + 1] = 1.0f;
    runBlocks(reverb, samples, 2);
    // Measuring starts one frame after the impulse, because the dry impulse itself would dominate
    // energy[0] and shift both marks.
    EXPECT_NEAR(decaySeconds(samples, 2, kStart + 1), timeMs / 1000.0, 0.15 * timeMs / 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Times, ReverbTime, ::testing::Values(500.0f, 1000.0f, 2500.0f));

// Decay time of the tail a 60 ms sine burst of `hz` leaves.
double burstDecay(double hz, float ratio) {
    Reverb reverb(kRate, 1);
    reverb.setParams(params(2000.0f, ratio));
    const std::size_t burst = kRate * 60 / 1000;
    std::vector<float> samples(kStart + burst + 3 * kRate, 0.0f);
    for (std::size_t i = 0; i < burst; ++i)
        samples[kStart + i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    runBlocks(reverb, samples, 1);
    // The slope is taken from the first frame after the burst (2646 frames long), so the dry sine
    // does not count as tail.
    return decaySeconds(samples, 1, kStart + burst);
}

TEST(Reverb, HighsFallFasterByTheRatio) {
    const double lows = burstDecay(200.0, 0.5f);
    const double highs = burstDecay(18000.0, 0.5f);
    EXPECT_NEAR(lows, 2.0, 0.3);
    // The low tone should take about 2 s and the 18 kHz tone about 1 s, hence a quotient near 0.5.
    EXPECT_NEAR(highs / lows, 0.5, 0.12);
    // A ratio near 1 keeps the highs as long as the lows.
    EXPECT_NEAR(burstDecay(18000.0, 0.999f) / burstDecay(200.0, 0.999f), 1.0, 0.15);
}

TEST(Reverb, MixAtMinus96LeavesTheDrySignal) {
    for (const float inputDb : {0.0f, -96.0f}) {
        for (const float mixDb : {-96.0f, 0.0f}) {
            Reverb reverb(kRate, 2);
            auto p = params(1000.0f, 0.5f, mixDb);
            p.inputGainDb = inputDb;
            reverb.setParams(p);
            auto signal = sonavel::testsupport::sine(440.0, 1.0, kRate, 2, 0.5f);
            // runBlocks() overwrites the samples it is given, so the input is copied first.
            const auto dry = signal.samples;
            runBlocks(reverb, signal.samples, 2);
            float largest = 0.0f;
            for (std::size_t i = 0; i < dry.size(); ++i)
                largest = std::max(largest, std::fabs(signal.samples[i] - dry[i]));
            // Either level at -96 dB is enough to silence the tail. Only the pair 0 dB and 0 dB
            // must change the signal audibly, which shows that the small differences elsewhere are
            // not due to an idle effect.
            if (mixDb <= -96.0f || inputDb <= -96.0f)
                EXPECT_LT(largest, 1e-6f) << "input " << inputDb << " mix " << mixDb;
            else
                EXPECT_GT(largest, 0.05f);
        }
    }
}

TEST(Reverb, ChannelsHearDifferentMixesOfTheTail) {
    Reverb reverb(kRate, 2);
    reverb.setParams(params(1000.0f, 0.999f));
    std::vector<float> samples(2 * (kStart + kRate), 0.0f);
    samples[2 * kStart] = samples[2 * kStart + 1] = 1.0f;
    runBlocks(reverb, samples, 2);
    double dot = 0.0, left = 0.0, right = 0.0;
    for (std::size_t f = kStart + 1; f < samples.size() / 2; ++f) {
        dot += samples[2 * f] * samples[2 * f + 1];
        left += samples[2 * f] * samples[2 * f];
        right += samples[2 * f + 1] * samples[2 * f + 1];
    }
    // This is the normalised correlation: 1 for identical channels, near 0 for unrelated ones. The
    // absolute value makes an inverted copy fail as well.
    EXPECT_LT(std::fabs(dot) / std::sqrt(left * right), 0.5);
    EXPECT_NEAR(rmsDb(samples, 2, 0, kStart + 1, kStart + kRate / 2),
                rmsDb(samples, 2, 1, kStart + 1, kStart + kRate / 2), 3.0);
}

} // namespace
