#pragma once
// Reader of the quoted-list text format of the settings files: comma-separated fields,
// strings in double quotes, #TRUE#/#FALSE#, plain decimal numbers, empty fields, lines ended
// by CR LF or LF. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonavel::core {

struct QuotedField {
    enum class Kind { Empty, String, Boolean, Number, Text };
    Kind kind = Kind::Empty;
    std::string text; // String: the unquoted content; Text/Number: the raw field
    bool boolean = false;
    double number = 0.0;

    std::optional<std::string> asString() const;
    std::optional<bool> asBoolean() const;
    // Rounded to the nearest integer (halves to even); nullopt outside [lo, hi].
    std::optional<std::int64_t> asInteger(std::int64_t lo, std::int64_t hi) const;
};

// Splits the first line of `content` into fields. A field that cannot be read (an
// unterminated string) ends the list: the fields before it are returned.
std::vector<QuotedField> parseQuotedLine(std::string_view content);

// Reads the first line of a file (at most 64 KiB); nullopt when it cannot be opened.
std::optional<std::string> readFirstLine(const std::string& path);

} // namespace sonavel::core
