/*
 * Turns one line of settings text into typed fields. readFirstLine() fetches the line and
 * parseQuotedLine() splits it, taking quoted strings itself and passing unquoted pieces to
 * classify(); the caller then reads each field through the as... methods, which answer nullopt
 * when the kind does not fit.
 */
#include "core/app/QuotedList.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

namespace sonavel::core {

namespace {
// Bounds the memory used for a file without line ends; a longer line is cut here.
constexpr std::size_t kMaxLine = 64 * 1024;

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A blank piece stays Empty, and the Boolean words must match exactly, capitals included.
QuotedField classify(std::string_view raw) {
    QuotedField f;
    raw = trimSpaces(raw);
    if (raw.empty())
        return f;
    if (raw == "#TRUE#" || raw == "#FALSE#") {
        f.kind = QuotedField::Kind::Boolean;
        f.boolean = raw == "#TRUE#";
        f.text = std::string(raw);
        return f;
    }
    f.text = std::string(raw);
    double value = 0.0;
    const char* first = raw.data();
    const char* last = raw.data() + raw.size();
    // std::from_chars does not accept a leading plus sign.
    if (*first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole piece must be used up, so "12abc" becomes Text; "inf" and "nan" parse but are not
    // finite, so they do too.
    if (ec == std::errc() && ptr == last && std::isfinite(value)) {
        f.kind = QuotedField::Kind::Number;
        f.number = value;
    } else {
        f.kind = QuotedField::Kind::Text;
    }
    return f;
}
} // namespace

// An Empty field gives an empty string and a Number its raw text.
std::optional<std::string> QuotedField::asString() const {
    if (kind == Kind::Boolean)
        return std::nullopt;
    return text;
}

std::optional<bool> QuotedField::asBoolean() const {
    if (kind != Kind::Boolean)
        return std::nullopt;
    return boolean;
}

std::optional<std::int64_t> QuotedField::asInteger(std::int64_t lo, std::int64_t hi) const {
    if (kind != Kind::Number)
        return std::nullopt;
    // Only doubles inside [-2^63, 2^63) convert to a 64-bit integer; the range check is then
    // made on the integer, as lo and hi need not be exact doubles.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double rounded = std::nearbyint(number);
    // Written as a negation so that NaN is refused as well.
    if (!(rounded >= -kTwoTo63 && rounded < kTwoTo63))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(rounded);
    if (value < lo || value > hi)
        return std::nullopt;
    return value;
}

// The line "a,b", 5, gives the String a,b, the Number 5 and, after the last comma, an Empty field.
std::vector<QuotedField> parseQuotedLine(std::string_view content) {
    const auto eol = content.find_first_of("\r\n");
    std::string_view line = content.substr(0, eol);
    std::vector<QuotedField> fields;
    if (trimSpaces(line).empty())
        return fields;
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos < line.size() && line[pos] == '"') {
            const auto close = line.find('"', pos + 1);
            // There is no escape for a quote: the next one always closes the string.
            if (close == std::string_view::npos)
                return fields; // unterminated string: stop reading here
            QuotedField f;
            f.kind = QuotedField::Kind::String;
            f.text = std::string(line.substr(pos + 1, close - pos - 1));
            fields.push_back(std::move(f));
            pos = close + 1;
            const auto comma = line.find(',', pos);
            // The string is already stored, so it is kept and only the later fields are dropped.
            if (!trimSpaces(line.substr(pos, comma == std::string_view::npos ? line.npos : comma - pos))
                     .empty())
                return fields; // text after a closing quote: malformed
            if (comma == std::string_view::npos)
                return fields;
            pos = comma + 1;
        } else {
            const auto comma = line.find(',', pos);
            fields.push_back(
                classify(line.substr(pos, comma == std::string_view::npos ? line.npos : comma - pos)));
            if (comma == std::string_view::npos)
                return fields;
            pos = comma + 1;
        }
    }
}

// Binary mode leaves a CR at the end of the line, which parseQuotedLine() cuts off.
std::optional<std::string> readFirstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    char c = 0;
    while (line.size() < kMaxLine && in.get(c) && c != '\n')
        line += c;
    // Reaching the end of the file also sets the fail state, so eof() tells it from a read error;
    // an empty file gives an empty string.
    if (!in && !in.eof())
        return std::nullopt;
    return line;
}

} // namespace sonavel::core
