/*
 * Walks UTF-8 text byte by byte and changes letters in place of their small forms, so the result
 * has as many bytes as the input.
 */
#include "core/lyrics/LyricCase.h"

namespace sonavel::core {

std::string LyricCase::upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // U+00E0..U+00FE (but U+00F7, the division sign) have capitals 0x20 lower.
            const auto next = static_cast<unsigned char>(text[i + 1]);
            out += text[i];
            // "è" is C3 A8 and becomes C3 88; "ß" (C3 9F) and "ÿ" (C3 BF) fall outside the range
            // and stay.
            out += static_cast<char>(next >= 0xA0 && next <= 0xBE && next != 0xB7 ? next - 0x20 : next);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace sonavel::core
