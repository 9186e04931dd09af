// The player's time texts from numbers that come from outside (a stream's length and
// position, a tempo ratio): every function on fuzzed doubles and integers, with the shapes
// the labels rely on checked.

#include "core/audio/TimeFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using sonavel::core::TimeFormat;

namespace {
void check(bool ok) {
    if (!ok)
        std::abort();
}
bool digits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two doubles and a 64-bit integer, raw from the front; missing bytes are zero.
    unsigned char raw[24] = {};
    if (size > 0)
        std::memcpy(raw, data, std::min(size, sizeof raw));
    double a = 0.0, b = 0.0;
    std::int64_t n = 0;
    std::memcpy(&a, raw, 8);
    std::memcpy(&b, raw + 8, 8);
    std::memcpy(&n, raw + 16, 8);

    (void)TimeFormat::roundSeconds(a);
    const std::string two = TimeFormat::twoDigits(n);
    check(two.size() >= 2 && digits(two));
    const std::string length = TimeFormat::songLength(n);
    const auto colon = length.find(':');
    check(colon != std::string::npos && length.size() - colon == 3);
    if (const auto scaled = TimeFormat::tempoScaledLength(a, b))
        check(scaled->size() >= 5 && (*scaled)[scaled->size() - 3] == ':');
    if (const auto e = TimeFormat::elapsed(a)) {
        check(e->secondsPart >= 0 && e->secondsPart < 60 && e->minutesPart >= 0);
        check(e->minutesPart * 60 + e->secondsPart == e->positionSeconds);
        check(e->secondsText.size() == 2 && digits(e->minutesText));
    }
    return 0;
}
