// The peaking equaliser measured on sines: the boost at the centre, the level two octaves
// away, the channel mask and the band records read back.
#include "engine/fx/PeakingEqualizer.h"
#include "FxSignals.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

using namespace sonavel::engine;
using sonavel::fxtest::rmsDb;
using sonavel::fxtest::runBlocks;
using sonavel::testsupport::sine;

namespace {

constexpr int kRate = 44100;

// Level change in dB that one band of `band` gives a stereo sine of `hz` (measured on both
// channels after the fade-in and the glide have settled).
double gainAt(const PeakingBand& band, double hz, std::uint32_t channel = 0) {
    PeakingEqualizer eq(kRate, 2);
    eq.setBand(band);
    auto signal = sine(hz, 1.0, kRate, 2, 0.25f);
    const auto dry = signal.samples;
    runBlocks(eq, signal.samples, 2);
    const std::size_t from = kRate / 2, to = kRate;
    return rmsDb(signal.samples, 2, channel, from, to) - rmsDb(dry, 2, channel, from, to);
}

PeakingBand band(float centre, float gainDb, float bandwidth = 1.0f, float q = 1.0f) {
    PeakingBand b;
    b.band = 0;
    b.centerHz = centre;
    b.gainDb = gainDb;
    b.bandwidth = bandwidth;
    b.q = q;
    return b;
}

struct CentreCase {
    float centre;
    float gainDb;
};

class PeakingCentre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(PeakingCentre, RaisesTheCentreByItsGainAndLeavesTwoOctavesAwayAlone) {
    const auto c = GetParam();
    const auto b = band(c.centre, c.gainDb);
    EXPECT_NEAR(gainAt(b, c.centre), c.gainDb, 0.2);
    EXPECT_NEAR(gainAt(b, c.centre * 4.0), 0.0, 0.5);
    EXPECT_NEAR(gainAt(b, c.centre / 4.0), 0.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Bands, PeakingCentre,
                         ::testing::Values(CentreCase{1000.0f, 6.0f}, CentreCase{200.0f, 6.0f},
                                           CentreCase{1500.0f, -10.0f}, CentreCase{4000.0f, 10.0f}));

TEST(PeakingEqualizer, UsesQWhenTheBandwidthIsZero) {
    // Q 4 is far narrower than one octave: an octave away the boost is almost gone.
    const auto b = band(1000.0f, 6.0f, 0.0f, 4.0f);
    EXPECT_NEAR(gainAt(b, 1000.0), 6.0, 0.2);
    EXPECT_LT(gainAt(b, 2000.0), 0.5);
    EXPECT_GT(gainAt(band(1000.0f, 6.0f, 1.0f), 2000.0), 1.0);
}

TEST(PeakingEqualizer, TheChannelMaskLeavesOtherChannelsUntouched) {
    auto b = band(1000.0f, 6.0f);
    b.channelMask = 2; // right only
    EXPECT_NEAR(gainAt(b, 1000.0, 0), 0.0, 1e-6);
    EXPECT_NEAR(gainAt(b, 1000.0, 1), 6.0, 0.2);
}

TEST(PeakingEqualizer, SevenBandsAddUpAndAreReadBack) {
    PeakingEqualizer eq(kRate, 2);
    const float centres[] = {80, 200, 1500, 4000, 7500, 10000, 12000};
    for (int i = 0; i < 7; ++i) {
        PeakingBand b;
        b.band = i;
        b.bandwidth = 2.5f;
        b.centerHz = centres[i];
        b.gainDb = i == 3 ? 4.0f : 0.0f;
        EXPECT_TRUE(eq.setBand(b));
    }
    ASSERT_TRUE(eq.band(3).has_value());
    EXPECT_FLOAT_EQ(eq.band(3)->gainDb, 4.0f);
    EXPECT_FLOAT_EQ(eq.band(6)->centerHz, 12000.0f);
    EXPECT_FALSE(eq.band(7).has_value());
    PeakingBand outside;
    outside.band = PeakingEqualizer::kMaxBands;
    EXPECT_FALSE(eq.setBand(outside));

    auto signal = sine(4000.0, 1.0, kRate, 2, 0.25f);
    const auto dry = signal.samples;
    runBlocks(eq, signal.samples, 2);
    EXPECT_NEAR(rmsDb(signal.samples, 2, 0, kRate / 2, kRate) - rmsDb(dry, 2, 0, kRate / 2, kRate), 4.0, 0.2);
}

TEST(PeakingEqualizer, ACentreAboveNyquistStaysStable) {
    PeakingEqualizer eq(22050, 1);
    eq.setBand(band(12000.0f, 10.0f));
    auto signal = sine(1000.0, 0.5, 22050, 1, 0.25f);
    runBlocks(eq, signal.samples, 1);
    for (float v : signal.samples)
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 2.0f);
}

} // namespace
