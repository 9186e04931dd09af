// The effects panel's arithmetic: reverb mix per level, compressor settings table, equaliser
// band table and gains, and the pitch and tempo formulas.
#include "core/effects/EffectSettings.h"

#include <gtest/gtest.h>

using namespace sonavel::core;

namespace {

TEST(EffectSettings, ReverbMixFollowsTheCubeOfTheLevel) {
    // The values fit -0.012 times the level cubed: 3 gives 27 * -0.012 = -0.324, and 20 gives 8000
    // * -0.012 = -96.
    const struct {
        int level;
        float db;
    } cases[] = {{0, 0.0f}, {3, -0.324f}, {10, -12.0f}, {20, -96.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(reverbMixDb(c.level), c.db) << c.level;
    EXPECT_EQ(reverbLevel(2.5), 2); // halves go to the even neighbour
    EXPECT_EQ(reverbLevel(3.5), 4);
    EXPECT_EQ(reverbLevel(19.6), 20);

    // Two unrelated fields get marked values, to show that setting the level keeps the rest of the
    // record it was given.
    sonavel::engine::ReverbParams read;
    read.reverbTimeMs = 1234.0f;
    read.highFreqRtRatio = 0.25f;
    const auto written = withReverbLevel(read, 10);
    EXPECT_FLOAT_EQ(written.reverbMixDb, -12.0f);
    EXPECT_FLOAT_EQ(written.reverbTimeMs, 1234.0f);
    EXPECT_FLOAT_EQ(written.highFreqRtRatio, 0.25f);
}

TEST(EffectSettings, CompressorSettingsEachChangeOneField) {
    // These values must differ from what each index writes for 4.0, or a written field would count
    // as unchanged.
    sonavel::engine::CompressorParams base;
    base.gainDb = 7.0f;
    base.thresholdDb = -1.0f;
    base.ratio = 1.5f;
    base.attackMs = 1.0f;
    base.releaseMs = 1.0f;
    base.channelMask = 1;
    for (int index = 0; index < 6; ++index) {
        auto r = base;
        applyCompressorSetting(r, index, 4.0);
        // Each comparison adds 0 or 1, so the sum is the number of fields changed. An index that
        // writes two fields fails as surely as one that writes none.
        const int changed = (r.attackMs != base.attackMs) + (r.gainDb != base.gainDb) +
                            (r.ratio != base.ratio) + (r.releaseMs != base.releaseMs) +
                            (r.thresholdDb != base.thresholdDb) + (r.channelMask != base.channelMask);
        EXPECT_EQ(changed, 1) << index;
    }
    // Index 6 is one past the last setting and is ignored.
    auto untouched = base;
    applyCompressorSetting(untouched, 6, 4.0);
    EXPECT_EQ(untouched.gainDb, base.gainDb);

    // Unlike a single setting, this replaces each field of base, including the channel mask, which
    // goes from 1 to -1.
    const auto all = compressorRecord(2.0, base);
    EXPECT_FLOAT_EQ(all.attackMs, 10.0f);
    EXPECT_FLOAT_EQ(all.gainDb, 2.0f);
    EXPECT_FLOAT_EQ(all.ratio, 3.0f);
    EXPECT_FLOAT_EQ(all.releaseMs, 200.0f);
    EXPECT_FLOAT_EQ(all.thresholdDb, -15.0f);
    EXPECT_EQ(all.channelMask, -1);
}

TEST(EffectSettings, SevenEqualiserBandsAndTheirGains) {
    // Indexed by band below, so it needs an entry for each of the kEqBandCount bands.
    const float centres[] = {80, 200, 1500, 4000, 7500, 10000, 12000};
    for (int band = 0; band < kEqBandCount; ++band) {
        const auto b = eqBand(band);
        EXPECT_EQ(b.band, band);
        EXPECT_FLOAT_EQ(b.centerHz, centres[band]);
        EXPECT_FLOAT_EQ(b.bandwidth, 2.5f);
        EXPECT_FLOAT_EQ(b.q, 1.0f);
        EXPECT_FLOAT_EQ(b.gainDb, 0.0f);
        EXPECT_EQ(b.channelMask, -1);
    }
    // The gain is the position with its sign turned: 6 gives -6 dB.
    EXPECT_FLOAT_EQ(eqGainDb(6.0), -6.0f);
    EXPECT_FLOAT_EQ(eqGainDb(-10.0), 10.0f);
    EXPECT_FLOAT_EQ(eqBandAt(3, -4.0).gainDb, 4.0f);
    EXPECT_EQ(equaliserCaption(true), "EQ/OFF");
    EXPECT_EQ(equaliserCaption(false), "EQ/ON");
}

TEST(EffectSettings, MidiTempoPitchAndVolume) {
    // The factor fits 1 / (1 + p), with p the percentage of the label: position 0 is 50%, so 1 /
    // 1.5 = 2/3.
    EXPECT_FLOAT_EQ(midiTempoFactor(10), 1.0f);
    EXPECT_FLOAT_EQ(midiTempoFactor(0), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(midiTempoFactor(20), 2.0f);
    EXPECT_EQ(midiTempoLabel(10), "0%");
    EXPECT_EQ(midiTempoLabel(0), "50%");
    EXPECT_EQ(midiTempoLabel(20), "-50%");
    // 12.5 goes to the even 12 first, and (10 - 12) * 5 gives -10.
    EXPECT_EQ(midiTempoLabel(12.5), "-10%");
    EXPECT_EQ(midiTransposeParameter(-3), 103);
    // -2.5 goes down to -3, and 100 - (-3) = 103. Rounding to even would give 102.
    EXPECT_EQ(midiTransposeParameter(-2.5), 103);
    EXPECT_EQ(midiTransposeParameter(0), 100);
    EXPECT_FLOAT_EQ(midiFontVolume(5), 0.5f);
    EXPECT_FLOAT_EQ(midiFontVolume(1), 0.9f);
}

TEST(EffectSettings, MultitrackTimeLabel) {
    // The length is scaled by (100 - tempo) / 100: 200 seconds at 10 gives 180. At -30, 65 seconds
    // give 84.5, shown as 85. The fraction of a tempo is dropped, so 10.9 acts as 10.
    EXPECT_EQ(multitrackTimeLabel(10, 200), "3:00");
    EXPECT_EQ(multitrackTimeLabel(0, 200.4), "3:20");
    EXPECT_EQ(multitrackTimeLabel(-30, 65), "1:25");
    EXPECT_EQ(multitrackTimeLabel(10.9, 200), "3:00");
}

TEST(EffectSettings, WholePartRoundsTowardMinusInfinity) {
    EXPECT_EQ(wholePart(2.9), 2);
    // Cutting off the fraction would give -2; the negative case tells the two apart.
    EXPECT_EQ(wholePart(-2.1), -3);
    EXPECT_EQ(wholePart(-4.0), -4);
}

} // namespace
