/*
 * Converts seconds into the player's time texts through shared rounding and padding helpers. The
 * elapsed time is rounded to the nearest second, while the tempo-scaled length is cut down to
 * whole seconds. An empty optional tells the caller that there is no new text to show.
 */
#include "core/audio/TimeFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sonavel::core {

std::int32_t TimeFormat::roundSeconds(double seconds) {
    // NaN has to leave first: it fails both range tests below and would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(seconds)) {
        return -1;
    }
    const double r = std::nearbyint(seconds); // default rounding mode: halves to even
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(r);
}

std::string TimeFormat::twoDigits(std::int64_t value) {
    if (value < 0) {
        return "00";
    }
    std::string text = std::to_string(value);
    return value < 10 ? "0" + text : text;
}

std::string TimeFormat::songLength(std::int64_t songSeconds) {
    if (songSeconds < 0) {
        return "0:00";
    }
    return std::to_string(songSeconds / 60) + ":" + twoDigits(songSeconds % 60);
}

std::optional<std::string> TimeFormat::tempoScaledLength(double barMaximum, double ratio) {
    if (ratio == 0.0) {
        return std::nullopt;
    }
    // Narrowing comes before the floor and can change the second shown: 179.9999999 becomes 180.0f
    // and gives "03:00", not "02:59".
    const auto scaled = static_cast<float>(barMaximum / ratio);
    if (!std::isfinite(scaled)) {
        return std::nullopt;
    }
    // A float this large has no fractional part and far exceeds any song.
    constexpr float kLimit = 9.0e15f;
    const auto whole =
        scaled <= 0.0f ? std::int64_t{0} : static_cast<std::int64_t>(std::floor(std::min(scaled, kLimit)));
    return twoDigits(whole / 60) + ":" + twoDigits(whole % 60);
}

std::optional<ElapsedTime> TimeFormat::elapsed(double positionSeconds) {
    const std::int32_t whole = roundSeconds(positionSeconds);
    // The sign is tested after rounding, so -0.4 counts as 0 and is shown, while -0.6 becomes -1
    // and gives nullopt, as NaN does.
    if (whole < 0) {
        return std::nullopt;
    }
    ElapsedTime t;
    t.positionSeconds = whole;
    t.minutesPart = whole / 60;
    t.secondsPart = whole % 60;
    t.minutesText = twoDigits(t.minutesPart);
    t.secondsText = twoDigits(t.secondsPart);
    return t;
}

} // namespace sonavel::core
