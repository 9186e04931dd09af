/*
 * Turns tag bytes into UTF-8. The splitter finds where a text ends and passes its bytes to the
 * decoder, which strips trailing zeros and picks a converter by the encoding byte. The ISO-8859-1
 * and UTF-16 converters write through one code-point encoder, while UTF-8 input is copied only
 * after validation and otherwise read as ISO-8859-1, so decoded text is valid UTF-8 whatever the
 * bytes were.
 */
#include "core/tags/TagText.h"

namespace sonavel::core {

namespace {

// Wide encodings use two-byte units, so their terminator is a pair of zero bytes on a unit
// boundary.
bool isWide(std::uint8_t encoding) {
    return encoding == TagText::kUtf16 || encoding == TagText::kUtf16BigEndian;
}

} // namespace

void TagText::appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past the Unicode range have no UTF-8 form and become U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the top bits go into the lead byte and the low six into the byte
        // after it.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string TagText::latin1(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size());
    // An ISO-8859-1 byte equals its Unicode code point, so no table is needed.
    for (std::uint8_t b : bytes)
        appendUtf8(out, b);
    return out;
}

std::string TagText::utf16(ByteView bytes, bool bigEndian) {
    std::size_t i = 0;
    // A byte order mark overrides the caller's byte order and is left out of the text.
    if (bytes.size() >= 2) {
        if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            bigEndian = false;
            i = 2;
        } else if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            bigEndian = true;
            i = 2;
        }
    }
    auto unit = [&](std::size_t at) -> char32_t {
        return bigEndian ? char32_t(bytes[at] << 8 | bytes[at + 1])
                         : char32_t(bytes[at + 1] << 8 | bytes[at]);
    };
    std::string out;
    out.reserve(bytes.size());
    // An odd byte at the end forms no unit and is ignored.
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83C DFB5 gives 0x10000 + 0xF000 + 0x3B5 = U+1F3B5.
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low surrogate; the loop's own step skips the high one.
                i += 2;
                continue;
            }
        }
        appendUtf8(out, u); // a lone surrogate turns into U+FFFD there
    }
    return out;
}

bool TagText::isUtf8(ByteView b) {
    for (std::size_t i = 0; i < b.size();) {
        const std::uint8_t c = b[i];
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end is
        // invalid.
        if (i + extra >= b.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        // The smallest value each length may carry, which rules out overlong forms: C0 AF decodes
        // to 0x2F, below the 0x80 that two bytes need.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string TagText::utf8OrLatin1(ByteView bytes) {
    if (isUtf8(bytes))
        return std::string(bytes.begin(), bytes.end());
    return latin1(bytes);
}

std::string TagText::decode(ByteView bytes, std::uint8_t encoding) {
    std::size_t end = bytes.size();
    if (isWide(encoding)) {
        // The length is made even first, so the loop tests whole units and cannot take half a
        // character for padding.
        end -= end % 2;
        while (end >= 2 && bytes[end - 1] == 0 && bytes[end - 2] == 0)
            end -= 2;
    } else {
        while (end > 0 && bytes[end - 1] == 0)
            --end;
    }
    const ByteView text = bytes.first(end);
    // An encoding value not listed here is read as ISO-8859-1.
    switch (encoding) {
    case kUtf16:
        return utf16(text, false);
    case kUtf16BigEndian:
        return utf16(text, true);
    case kUtf8:
        return utf8OrLatin1(text);
    default:
        return latin1(text);
    }
}

TagText::Piece TagText::terminated(ByteView data, std::size_t from, std::uint8_t encoding) {
    Piece piece;
    // Starting at or past the end gives an empty, unterminated piece, and `next` never points
    // beyond the data.
    if (from >= data.size()) {
        piece.next = data.size();
        return piece;
    }
    std::size_t end = from;
    if (isWide(encoding)) {
        // Stepping by whole units keeps zeros of neighbouring characters apart: in 41 00 00 01
        // (little-endian "A", then U+0100) the middle zeros are no terminator.
        while (end + 1 < data.size() && !(data[end] == 0 && data[end + 1] == 0))
            end += 2;
        piece.terminated = end + 1 < data.size();
        piece.next = piece.terminated ? end + 2 : data.size();
        end = std::min(end, data.size());
    } else {
        while (end < data.size() && data[end] != 0)
            ++end;
        piece.terminated = end < data.size();
        // Without a terminator the rest of the data is still returned as text; the caller decides
        // by `terminated` whether to use it.
        piece.next = piece.terminated ? end + 1 : data.size();
    }
    piece.text = decode(data.subspan(from, end - from), encoding);
    return piece;
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view TagText::trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace sonavel::core
