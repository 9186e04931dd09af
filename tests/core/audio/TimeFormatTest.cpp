/*
 * Checks how seconds become clock text for a song's length, its length at a changed tempo and the
 * running position. Values that cannot be shown either fall back to zero or give no result, and
 * the cases fix which function does which. The last test covers the rounding and the digit
 * padding.
 */
#include "core/audio/TimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sonavel::core {
namespace {

TEST(TimeFormat, songLengthHasNoLeadingZeroInTheMinutes) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Minutes are not split into hours: 3725 is 62 * 60 + 5. Negative lengths, down to the
    // smallest 64-bit value, show as zero.
    for (const Case c :
         {Case{187, "3:07"}, Case{0, "0:00"}, Case{59, "0:59"}, Case{60, "1:00"}, Case{600, "10:00"},
          Case{3725, "62:05"}, Case{-1, "0:00"}, Case{std::numeric_limits<std::int64_t>::min(), "0:00"}}) {
        EXPECT_EQ(TimeFormat::songLength(c.seconds), c.text) << c.seconds;
    }
}

TEST(TimeFormat, tempoScaledLengthUsesTwoDigitMinutes) {
    struct Case {
        double maximum;
        double ratio;
        const char* text;
    };
    // The maximum is divided by the ratio and the fraction dropped: 187 / 2 = 93.5 gives 93
    // seconds, "01:33".
    for (const Case c : {Case{187, 1.0, "03:07"}, Case{187, 2.0, "01:33"}, Case{200, 0.5, "06:40"},
                         Case{187, 1.1, "02:50"}, // 170.0 after the float division: integer part 170
                         Case{0, 1.0, "00:00"}, Case{7200, 1.0, "120:00"}, Case{-5, 1.0, "00:00"}}) {
        EXPECT_EQ(TimeFormat::tempoScaledLength(c.maximum, c.ratio), std::optional<std::string>(c.text))
            << c.maximum << " / " << c.ratio;
    }
    // A zero ratio gives no text, unlike a negative length, which shows as "00:00".
    EXPECT_EQ(TimeFormat::tempoScaledLength(187, 0.0), std::nullopt);
    EXPECT_EQ(TimeFormat::tempoScaledLength(std::nan(""), 1.0), std::nullopt);
    EXPECT_EQ(TimeFormat::tempoScaledLength(1e300, 1.0), std::nullopt); // beyond a float
}

TEST(TimeFormat, elapsedTimeRoundsToTheNearestSecondAndSplits) {
    struct Case {
        double position;
        std::int64_t whole;
        const char* minutes;
        const char* seconds;
    };
    // Halves go to the even second: 58.5 gives 58, but 59.5 gives 60 and so carries into the
    // minutes. -0.4 rounds to 0 and is still shown.
    for (const Case c : {Case{0.0, 0, "00", "00"}, Case{60.0, 60, "01", "00"}, Case{59.4, 59, "00", "59"},
                         Case{59.5, 60, "01", "00"}, Case{58.5, 58, "00", "58"}, Case{187.2, 187, "03", "07"},
                         Case{6000.0, 6000, "100", "00"}, Case{-0.4, 0, "00", "00"}}) {
        const auto t = TimeFormat::elapsed(c.position);
        // The lines below dereference t, so an empty result has to end the test here.
        ASSERT_TRUE(t) << c.position;
        EXPECT_EQ(t->positionSeconds, c.whole);
        EXPECT_EQ(t->minutesPart, c.whole / 60);
        EXPECT_EQ(t->secondsPart, c.whole % 60);
        EXPECT_EQ(t->minutesText, c.minutes);
        EXPECT_EQ(t->secondsText, c.seconds);
    }
    // No stream: the position reads -1 and the display keeps its last value.
    EXPECT_EQ(TimeFormat::elapsed(-1.0), std::nullopt);
    EXPECT_EQ(TimeFormat::elapsed(std::nan("")), std::nullopt);
}

TEST(TimeFormat, roundingAndDigits) {
    EXPECT_EQ(TimeFormat::roundSeconds(186.6), 187);
    EXPECT_EQ(TimeFormat::roundSeconds(186.5), 186);
    EXPECT_EQ(TimeFormat::roundSeconds(187.5), 188);
    // A negative value passes through the rounding unchanged in sign; twoDigits is the one that
    // turns negatives into "00".
    EXPECT_EQ(TimeFormat::roundSeconds(-1.0), -1);
    // Too large for 32 bits, so the result stops at the maximum instead of wrapping.
    EXPECT_EQ(TimeFormat::roundSeconds(1e20), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TimeFormat::twoDigits(7), "07");
    EXPECT_EQ(TimeFormat::twoDigits(12), "12");
    EXPECT_EQ(TimeFormat::twoDigits(123), "123");
    EXPECT_EQ(TimeFormat::twoDigits(-3), "00");
}

} // namespace
} // namespace sonavel::core
