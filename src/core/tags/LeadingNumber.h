#pragma once
// Reads the number a text starts with, the way a song's ID3v1 comment names its reference
// tuning ("432", "432 Hz"): blanks are skipped, reading stops at the first character that
// cannot continue the number. Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace sonavel::core {

class LeadingNumber {
public:
    // nullopt when the text does not start with a number.
    static std::optional<double> parse(std::string_view text);
    // The number as shortest decimal text ("432", "432.5"); "0" when there is none.
    static std::string text(std::string_view text);
};

} // namespace sonavel::core
