/*
 * Gathers the characters of a leading number into a buffer for strtod and turns the value back
 * into text, with 0 standing in when no digit was found.
 */
#include "core/tags/LeadingNumber.h"

#include <charconv>
#include <cstdlib>

namespace sonavel::core {

std::optional<double> LeadingNumber::parse(std::string_view text) {
    // Digits are gathered with blanks between them dropped ("4 32" reads as 432); at most one
    // sign first and one decimal point.
    std::string number;
    bool digits = false;
    bool point = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if ((c == '+' || c == '-') && number.empty()) {
            number += c;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (number.size() < 64)
                number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    // A sign or point without a digit, as in "-." or "+ Hz", is no number.
    if (!digits)
        return std::nullopt;
    return std::strtod(number.c_str(), nullptr);
}

std::string LeadingNumber::text(std::string_view text) {
    const double value = parse(text).value_or(0.0);
    char buffer[32];
    // -0.0 compares equal to 0.0, so a comment of "-0" gives "0" and not "-0".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value == 0.0 ? 0.0 : value);
    return std::string(buffer, result.ptr);
}

} // namespace sonavel::core
