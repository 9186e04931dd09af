/*
 * Derives a display title from a path and a number from the start of a text; both functions keep
 * no state and neither calls the other.
 */
#include "core/audio/PlayerText.h"

#include "core/app/PathHelpers.h"

#include <cctype>
#include <charconv>

namespace sonavel::core {

std::string songTitleOf(std::string_view path) {
    const std::string name = GetFileName(path);
    // The length test also keeps the unsigned subtraction from wrapping; four characters go
    // whatever they are, so "Song.flac" gives "Song.".
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    double value = 0.0;
    // from_chars accepts no leading plus, so it is stepped over, while a minus stays. A lone sign
    // or point leaves the result at 0, and "1.5.2" reads as 1.5.
    if (digits) // from_chars ignores the locale: "." is always the decimal point
        std::from_chars(number.data() + (number[0] == '+' ? 1 : 0), number.data() + number.size(), value);
    return value;
}

} // namespace sonavel::core
