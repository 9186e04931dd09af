#pragma once
// The player's time texts: the song length in `lblTime` ("3:07", or "03:07" at the current
// tempo from `UpdatePositionLabel`) and the elapsed minutes and seconds of `lblM` and
// `lblS` ("00" style). Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace sonavel::core {

// The elapsed-time display: `PositionSeconds` and its two parts as shown.
struct ElapsedTime {
    std::int64_t positionSeconds = 0;
    std::int64_t minutesPart = 0; // whole minutes, not limited to 59
    std::int64_t secondsPart = 0; // 0..59
    std::string minutesText;      // for lblM, at least two digits
    std::string secondsText;      // for lblS, two digits
};

class TimeFormat {
public:
    // Seconds rounded to the nearest whole number, halves to even (59.5 -> 60, 58.5 -> 58).
    // Negative input keeps its sign (the length of a stream that failed is -1); NaN gives
    // -1; values beyond the 32-bit range are clamped to it.
    static std::int32_t roundSeconds(double seconds);

    // `lblTime` at Play: minutes without a leading zero, ":", seconds as two digits
    // (187 -> "3:07", 3725 -> "62:05"). A negative length, which a file that cannot be
    // opened reports, shows "0:00".
    static std::string songLength(std::int64_t songSeconds);

    // `UpdatePositionLabel`: the length at the current tempo, barMaximum / ratio held as a
    // 32-bit float, its integer part as two-digit minutes ":" two-digit seconds (187 at
    // ratio 1 -> "03:07"). nullopt when the ratio is 0 or the result is not finite: the
    // label then keeps its text. A negative result shows "00:00".
    static std::optional<std::string> tempoScaledLength(double barMaximum, double ratio);

    // The elapsed-time tick: the position in seconds rounded to the nearest whole number
    // (halves to even) and split into minutes and seconds. nullopt for a negative result
    // (no stream: the display keeps its last value).
    static std::optional<ElapsedTime> elapsed(double positionSeconds);

    // At least two digits: 7 -> "07", 12 -> "12", 123 -> "123". Negative values show "00".
    static std::string twoDigits(std::int64_t value);
};

} // namespace sonavel::core
