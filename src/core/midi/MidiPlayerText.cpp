/*
 * Formats the tempo label with to_chars, which ignores the locale.
 */
#include "core/midi/MidiPlayerText.h"

#include <charconv>
#include <cmath>

namespace sonavel::core {

std::optional<std::string> MidiPlayerText::bpmLabel(double tempoFactor, std::uint32_t songTempo) {
    const double micros = tempoFactor * songTempo;
    // The negated comparison refuses NaN along with zero and negative products.
    if (!(micros > 0.0) || !std::isfinite(micros))
        return std::nullopt;
    char digits[32];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, 60000000.0 / micros, std::chars_format::fixed, 1);
    return "Bpm: " + std::string(digits, result.ptr);
}

} // namespace sonavel::core
