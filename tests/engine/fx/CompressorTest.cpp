// The compressor measured on steady tones: level after the attack, make-up gain, the channel
// mask and quiet signals left alone.
#include "engine/fx/Compressor.h"
#include "FxSignals.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sonavel::engine;
using sonavel::fxtest::peakDb;
using sonavel::fxtest::runBlocks;
using sonavel::testsupport::sine;

namespace {

constexpr int kRate = 44100;

CompressorParams settings(float gainDb) {
    CompressorParams p;
    p.gainDb = gainDb;
    p.thresholdDb = -15.0f;
    p.ratio = 3.0f;
    p.attackMs = 10.0f;
    p.releaseMs = 200.0f;
    p.channelMask = kAllChannels;
    return p;
}

struct ToneCase {
    float inputDb;
    float gainDb;
    float expectedDb;
};

class CompressorTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(CompressorTone, SettlesAtTheStaticCurve) {
    const auto c = GetParam();
    Compressor comp(kRate, 2);
    comp.setParams(settings(c.gainDb));
    auto signal = sine(1000.0, 1.5, kRate, 2, static_cast<float>(std::pow(10.0, c.inputDb / 20.0)));
    runBlocks(comp, signal.samples, 2);
    for (std::uint32_t ch = 0; ch < 2; ++ch)
        EXPECT_NEAR(peakDb(signal.samples, 2, ch, kRate, kRate * 3 / 2), c.expectedDb, 0.5)
            << "channel " << ch;
}

// Threshold -15 dB, ratio 3: 12 dB over the threshold come out as 4 dB over it.
INSTANTIATE_TEST_SUITE_P(Levels, CompressorTone,
                         ::testing::Values(ToneCase{-3.0f, 0.0f, -11.0f}, ToneCase{-3.0f, 2.0f, -9.0f},
                                           ToneCase{-9.0f, 0.0f, -13.0f}, ToneCase{-20.0f, 0.0f, -20.0f},
                                           ToneCase{-20.0f, 6.0f, -14.0f}));

TEST(Compressor, TheAttackTakesAboutItsTime) {
    Compressor comp(kRate, 1);
    comp.setParams(settings(0.0f));
    // Let the fade-in pass on silence, then start the loud tone.
    auto quiet = sonavel::testsupport::silence(0.1, kRate, 1);
    runBlocks(comp, quiet.samples, 1);
    auto signal = sine(1000.0, 0.2, kRate, 1, static_cast<float>(std::pow(10.0, -3.0 / 20.0)));
    runBlocks(comp, signal.samples, 1);
    // One attack time in, about two thirds of the 8 dB reduction is there; after five, all.
    const std::size_t ms = kRate / 1000;
    EXPECT_GT(peakDb(signal.samples, 1, 0, 0, 2 * ms), -4.0);
    EXPECT_NEAR(peakDb(signal.samples, 1, 0, 9 * ms, 11 * ms), -3.0 - 8.0 * (1.0 - std::exp(-1.0)), 1.0);
    EXPECT_NEAR(peakDb(signal.samples, 1, 0, 100 * ms, 200 * ms), -11.0, 0.5);
}

TEST(Compressor, OnlyMaskedChannelsAreCompressed) {
    Compressor comp(kRate, 2);
    auto p = settings(0.0f);
    p.channelMask = 1;
    comp.setParams(p);
    auto signal = sine(1000.0, 1.0, kRate, 2, static_cast<float>(std::pow(10.0, -3.0 / 20.0)));
    runBlocks(comp, signal.samples, 2);
    EXPECT_NEAR(peakDb(signal.samples, 2, 0, kRate / 2, kRate), -11.0, 0.5);
    EXPECT_NEAR(peakDb(signal.samples, 2, 1, kRate / 2, kRate), -3.0, 0.01);
}

} // namespace
