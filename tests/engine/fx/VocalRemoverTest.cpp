// The vocal remover on generated stereo: the centre cancels, a hard-panned part stays.
#include "engine/fx/VocalRemover.h"
#include "FxSignals.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace sonavel::engine;
using sonavel::fxtest::rmsDb;
using sonavel::fxtest::runBlocks;
using sonavel::testsupport::generated;

namespace {

constexpr int kRate = 44100;

double tone(double hz, std::int64_t frame) {
    return std::sin(2.0 * std::numbers::pi * hz * frame / kRate);
}

TEST(VocalRemoverDsp, AFrameBecomesHalfItsSideSignal) {
    float frames[] = {0.2f, 0.6f, 0.5f, 0.5f, -0.4f, 0.4f};
    VocalRemoverDsp(frames, 3, 2);
    // Both outputs are (right - left) / 2: (0.6 - 0.2) / 2 = 0.2, equal channels give 0, and (0.4
    // + 0.4) / 2 = 0.4.
    const float expected[] = {0.2f, 0.2f, 0.0f, 0.0f, 0.4f, 0.4f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(frames[i], expected[i]) << i;
}

TEST(VocalRemoverDsp, MonoAndExtraChannelsAreLeftAlone) {
    float mono[] = {0.3f, -0.1f};
    VocalRemoverDsp(mono, 2, 1);
    EXPECT_FLOAT_EQ(mono[0], 0.3f);
    EXPECT_FLOAT_EQ(mono[1], -0.1f);
    // Only the first two of four channels are processed. The last two are opposite in sign, so
    // treating them as a pair too would turn the third into -0.7 and be noticed.
    float quad[] = {0.1f, 0.1f, 0.7f, -0.7f};
    VocalRemoverDsp(quad, 1, 4);
    EXPECT_FLOAT_EQ(quad[0], 0.0f);
    EXPECT_FLOAT_EQ(quad[2], 0.7f);
    EXPECT_FLOAT_EQ(quad[3], -0.7f);
}

TEST(VocalRemover, CancelsTheCentreAndKeepsAHardPannedTone) {
    // A 440 Hz "voice" in the centre and a 660 Hz instrument on the left only.
    auto signal = generated(kRate, 2, kRate, [](std::int64_t f, int c) {
        return static_cast<float>(0.4 * tone(440.0, f) + (c == 0 ? 0.4 * tone(660.0, f) : 0.0));
    });
    auto centre = generated(kRate, 2, kRate,
                            [](std::int64_t f, int) { return static_cast<float>(0.4 * tone(440.0, f)); });
    // Levels are taken from the second half of the one-second signal, when the effect has settled.
    const double centreIn = rmsDb(centre.samples, 2, 0, kRate / 2, kRate);
    VocalRemover centreOnly(kRate, 2);
    runBlocks(centreOnly, centre.samples, 2);
    // A drop of 40 dB leaves at most a hundredth of the amplitude. Both sides are checked, since
    // the output is the same difference on each.
    EXPECT_LT(rmsDb(centre.samples, 2, 0, kRate / 2, kRate), centreIn - 40.0);
    EXPECT_LT(rmsDb(centre.samples, 2, 1, kRate / 2, kRate), centreIn - 40.0);

    VocalRemover remover(kRate, 2);
    runBlocks(remover, signal.samples, 2);
    // What is left is the left-only tone at half its amplitude, on both sides.
    const double panned = 20.0 * std::log10(0.4 / std::sqrt(2.0));
    // A sine of amplitude 0.4 has an RMS level of about -10.97 dB, and halving it takes off 6.02
    // dB, so about -16.99 dB is expected. The centre tone would raise the level if any of it were
    // left.
    EXPECT_NEAR(rmsDb(signal.samples, 2, 0, kRate / 2, kRate), panned - 6.02, 0.1);
    EXPECT_NEAR(rmsDb(signal.samples, 2, 1, kRate / 2, kRate), panned - 6.02, 0.1);
}

TEST(VocalRemover, SwitchedOffItFadesBackToTheDrySignal) {
    auto signal = generated(kRate, 2, kRate,
                            [](std::int64_t f, int) { return static_cast<float>(0.4 * tone(440.0, f)); });
    const auto dry = signal.samples;
    VocalRemover remover(kRate, 2);
    // The callback receives the block number, which lets the effect be switched off while audio is
    // running through it.
    runBlocks(remover, signal.samples, 2, [&](std::size_t block) {
        if (block == 20)
            remover.setEnabled(false);
    });
    // The effect has to report that it is idle once the fade out is over, not merely that it was
    // disabled.
    EXPECT_TRUE(remover.idle());
    // From half a second on the comparison is exact, with no tolerance, so even a tiny remainder
    // of the effect fails. ASSERT stops at the first differing sample instead of reporting
    // thousands.
    for (std::size_t i = 2 * (kRate / 2); i < dry.size(); ++i)
        ASSERT_EQ(signal.samples[i], dry[i]);
}

} // namespace
