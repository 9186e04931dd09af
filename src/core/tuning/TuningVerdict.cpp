/*
 * Sorts a whole-hertz value into one of two narrow bands or neither, and names the result as a
 * display text and as a machine key. A caption can be turned into such a value with
 * wholeHertzFromCaption(). Both naming functions return views of string literals, so their results
 * stay valid for the whole run.
 */
#include "core/tuning/TuningVerdict.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sonavel::core {

TuningVerdict verdictForWholeHertz(long long wholeHertz) {
    if (wholeHertz == 440 || wholeHertz == 441 || wholeHertz == 439) {
        return TuningVerdict::A440;
    }
    if (wholeHertz == 431 || wholeHertz == 432 || wholeHertz == 433) {
        return TuningVerdict::A432;
    }
    return TuningVerdict::OutOfRange;
}

std::string_view verdictText(TuningVerdict verdict) {
    switch (verdict) {
    case TuningVerdict::A440:
        return "Frequenza 440Hertz";
    case TuningVerdict::A432:
        return "Frequenza 432Hertz";
    case TuningVerdict::OutOfRange:
        break;
    }
    return "Frequenza Fuori Range";
}

std::string_view verdictKey(TuningVerdict verdict) {
    switch (verdict) {
    case TuningVerdict::A440:
        return "440";
    case TuningVerdict::A432:
        return "432";
    case TuningVerdict::OutOfRange:
        break;
    }
    return "out-of-range";
}

std::optional<long long> wholeHertzFromCaption(std::string_view caption) {
    std::size_t pos = 0;
    while (pos < caption.size() && caption[pos] == ' ') {
        ++pos;
    }
    std::string number;
    if (pos < caption.size() && (caption[pos] == '-' || caption[pos] == '+')) {
        number += caption[pos++];
    }
    bool digits = false;
    while (pos < caption.size() && std::isdigit(static_cast<unsigned char>(caption[pos]))) {
        number += caption[pos++];
        digits = true;
    }
    // A lone point adds no digit and is refused below, while ".5" passes and becomes 0.
    if (pos < caption.size() && caption[pos] == '.') {
        number += caption[pos++];
        while (pos < caption.size() && std::isdigit(static_cast<unsigned char>(caption[pos]))) {
            number += caption[pos++];
            digits = true;
        }
    }
    // At most 18 characters keep the value below 10^18, which fits a long long; a number with a
    // longer fraction is refused too.
    if (!digits || number.size() > 18) {
        return std::nullopt;
    }
    // 439.97 becomes 439, still in the 440 band, and -0.5 becomes -1.
    return static_cast<long long>(std::floor(std::strtod(number.c_str(), nullptr)));
}

} // namespace sonavel::core
