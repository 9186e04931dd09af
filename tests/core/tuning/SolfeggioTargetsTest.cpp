/*
 * Pins the table of target frequencies and the parameters built for a pitch shift. The table is
 * checked twice: against exact literals, and by working out that each offset really moves the
 * nearest equal-tempered note onto its target. The shift tests then check how a semitone value is
 * put into the parameter record and that empty handles are refused.
 */
#include "core/tuning/SolfeggioTargets.h"
#include "core/tuning/PitchShift.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sonavel::core {
namespace {

TEST(SolfeggioTargets, TableValuesAreTheExactLiterals) {
    const auto& t = solfeggioTargets();
    const std::tuple<int, const char*, const char*, double> cases[] = {
        {0, "174 Hz", "174 Hertz", -0.06}, {1, "285 Hz", "285 Hertz", 0.48},
        {2, "396 Hz", "396 Hertz", 0.17},  {3, "417 Hz", "417 Hertz", 0.07},
        {4, "432 Hz", "432 Hertz", -0.32}, {5, "528 Hz", "528 Hertz", 0.16},
        {6, "639 Hz", "639 Hertz", 0.46},  {7, "741 Hz", "741 Hertz", 0.02},
        {8, "852 Hz", "852 Hertz", 0.44},  {9, "963 Hz", "963 Hertz", -0.44},
    };
    for (const auto& [i, caption, text, offset] : cases) {
        EXPECT_EQ(t[i].index, i);
        EXPECT_EQ(t[i].caption, caption);
        EXPECT_EQ(t[i].freqText, text);
        EXPECT_EQ(t[i].offset, offset) << i; // bit-exact, not approximately
    }
    // The exact value is about -0.3177, so computing the offset instead of storing -0.32 would
    // fail here.
    EXPECT_NE(t[4].offset, 12.0 * std::log2(432.0 / 440.0));
}

TEST(SolfeggioTargets, OffsetsMoveTheNearestNoteOntoTheTarget) {
    // Two decimals of 12*log2(target/note) land within 0.3 % of every target.
    const double targets[] = {174, 285, 396, 417, 432, 528, 639, 741, 852, 963};
    for (const auto& row : solfeggioTargets()) {
        const double target = targets[row.index];
        // For 174 Hz this is -16.06, rounded to -16. That note is 174.61 Hz, and the offset of
        // -0.06 brings it to about 174.01.
        const double semis = std::round(12.0 * std::log2(target / 440.0));
        const double note = 440.0 * std::pow(2.0, semis / 12.0);
        const double reached = note * std::pow(2.0, row.offset / 12.0);
        EXPECT_NEAR(reached / target, 1.0, 0.003) << row.index;
    }
}

TEST(PitchShift, RecordIsFilledTheSameWayEverywhere) {
    const auto p = pitchShiftParams(-0.32);
    EXPECT_EQ(p.pitchFactor, 0.0f);
    // The expected value is narrowed to float as well, since -0.32 as a double would not compare
    // equal.
    EXPECT_EQ(p.semitones, static_cast<float>(-0.32));
    EXPECT_EQ(p.fftSize, 2048);
    EXPECT_EQ(p.oversampling, 16);
    EXPECT_EQ(p.channels, -1);
}

TEST(PitchShift, ZeroHandlesFailQuietly) {
    engine::Engine e;
    EXPECT_FALSE(setPitchShift(e, 0, 0.17));
    EXPECT_FALSE(updatePitchShift(e, engine::FxHandle{}, 0.17));
}

} // namespace
} // namespace sonavel::core
