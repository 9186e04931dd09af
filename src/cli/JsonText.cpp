/*
 * Writes JSON text by appending to strings, with no tree of values in between. JsonObject collects
 * its fields as one comma-separated string: its add methods go through key(), which writes the
 * separator and the quoted name, and then append the value. Names and string values pass through
 * jsonString(), which checks the bytes as UTF-8 and escapes them, so a path with odd bytes still
 * gives valid JSON.
 */
#include "cli/JsonText.h"

#include <cstdint>
#include <cstdio>

namespace sonavel::cli {

namespace {

// Length of the valid UTF-8 sequence starting at `pos`, or 0 when it is not valid.
std::size_t utf8Length(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    // Smallest code point that needs this length. It catches overlong forms: C0 AF decodes to 2F,
    // below the 80 that a two-byte sequence must reach, and is refused.
    std::uint32_t minimum = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    // Tested before the loop, so a sequence cut off by the end of the text is not read past it.
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    // Besides overlong forms this refuses values above the last Unicode code point and the
    // surrogates, which UTF-8 may not encode.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        const std::size_t length = utf8Length(text, pos);
        if (length == 0) {
            // Skips one byte, not a whole sequence, so the scan picks up again at the next valid
            // start: a cut-off E2 82 gives two replacement marks.
            quoted += "\\ufffd";
            ++pos;
            continue;
        }
        if (length > 1) {
            quoted.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
        ++pos;
    }
    return quoted + "\"";
}

std::string fixedDecimals(double value, int decimals) {
    // %f follows the C locale here: the program never calls setlocale.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

void JsonObject::key(std::string_view name) {
    if (!m_fields.empty()) {
        m_fields += ", ";
    }
    m_fields += jsonString(name) + ": ";
}

JsonObject& JsonObject::add(std::string_view name, std::string_view value) {
    key(name);
    m_fields += jsonString(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view name, long long value) {
    key(name);
    m_fields += std::to_string(value);
    return *this;
}

// String literals do not land here thanks to the const char* overload; without it the built-in
// pointer-to-bool conversion would win over string_view and print true.
JsonObject& JsonObject::add(std::string_view name, bool value) {
    key(name);
    m_fields += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::addFixed(std::string_view name, double value, int decimals) {
    key(name);
    m_fields += fixedDecimals(value, decimals);
    return *this;
}

JsonObject& JsonObject::addJson(std::string_view name, std::string_view json) {
    key(name);
    m_fields += json;
    return *this;
}

JsonObject& JsonObject::addNull(std::string_view name) {
    // Goes through addJson because add would quote the word as a string.
    return addJson(name, "null");
}

} // namespace sonavel::cli
