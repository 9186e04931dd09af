/*
 * These tests follow a reference pitch in hertz on its way to a message. The pitch becomes a
 * caption by rounding down, the caption is read back as a whole number, and that number selects a
 * verdict with its text. Because the verdict sees whole numbers, the rounding in the first step
 * decides which side of a limit a pitch falls on.
 */
#include "core/tuning/TuningVerdict.h"
#include "core/tuning/ReferencePitch.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

// Each accepted pitch reaches one hertz to either side, so 441 passes and 442 does not. The -440
// row shows that the sign counts: a negative number is not matched by its magnitude.
TEST(TuningVerdict, OnlyExactWholeNumbersCount) {
    const struct {
        long long hertz;
        TuningVerdict verdict;
    } cases[] = {
        {439, TuningVerdict::A440},       {440, TuningVerdict::A440},        {441, TuningVerdict::A440},
        {431, TuningVerdict::A432},       {432, TuningVerdict::A432},        {433, TuningVerdict::A432},
        {438, TuningVerdict::OutOfRange}, {434, TuningVerdict::OutOfRange},  {442, TuningVerdict::OutOfRange},
        {430, TuningVerdict::OutOfRange}, {424, TuningVerdict::OutOfRange},  {447, TuningVerdict::OutOfRange},
        {0, TuningVerdict::OutOfRange},   {-440, TuningVerdict::OutOfRange},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdictForWholeHertz(c.hertz), c.verdict) << c.hertz;
    }
}

TEST(TuningVerdict, TextsAreTheUsersMessages) {
    EXPECT_EQ(verdictText(TuningVerdict::A440), "Frequenza 440Hertz");
    EXPECT_EQ(verdictText(TuningVerdict::A432), "Frequenza 432Hertz");
    EXPECT_EQ(verdictText(TuningVerdict::OutOfRange), "Frequenza Fuori Range");
}

// Digits after the point are cut off: "433.9" gives 433, which still counts as 432, while rounding
// to 434 would be out of range. Text without a number, or with one too large for the integer type,
// gives no value.
TEST(TuningVerdict, CaptionIsReadBackAsItsIntegerPart) {
    EXPECT_EQ(wholeHertzFromCaption("439"), 439);
    EXPECT_EQ(wholeHertzFromCaption(" 432"), 432);
    EXPECT_EQ(wholeHertzFromCaption("433.9"), 433);
    EXPECT_EQ(wholeHertzFromCaption(""), std::nullopt);
    EXPECT_EQ(wholeHertzFromCaption("Hz"), std::nullopt);
    EXPECT_EQ(wholeHertzFromCaption("99999999999999999999999"), std::nullopt);
}

TEST(PitchCaption, IsTheReferenceRoundedDown) {
    const struct {
        float reference;
        const char* caption;
    } cases[] = {
        {439.90097f, "439"}, {440.00098f, "440"}, {431.90048f, "431"},
        {447.90146f, "447"}, {424.0f, "424"},     {432.99f, "432"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pitchCaption(c.reference), c.caption) << c.reference;
    }
}

// The error number is written out as a literal, so changing the constant's value fails here.
TEST(PitchResult, FailureCarriesNumberAndMessageAndNoCaption) {
    const PitchResult failed =
        PitchResult::failure(kPitchErrorStreamCreate, "BASS_StreamCreateFile bass.dll error 41");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.errorNumber(), -2147221502);
    EXPECT_EQ(failed.message(), "BASS_StreamCreateFile bass.dll error 41");
    EXPECT_EQ(failed.caption(), "");
    const PitchResult measured = PitchResult::success(439.90097f, 3);
    EXPECT_TRUE(measured.ok());
    EXPECT_EQ(measured.caption(), "439");
}

} // namespace
} // namespace sonavel::core
