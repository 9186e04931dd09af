#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonavel::core {

// The 440/432 verdict of the tuning check: a measured whole-hertz value becomes one of three
// messages. Exact comparisons on whole numbers; pure functions, safe on any thread.
enum class TuningVerdict { A440, A432, OutOfRange };

TuningVerdict verdictForWholeHertz(long long wholeHertz);

// "Frequenza 440Hertz", "Frequenza 432Hertz" or "Frequenza Fuori Range".
std::string_view verdictText(TuningVerdict verdict);

// Short machine name: "440", "432" or "out-of-range".
std::string_view verdictKey(TuningVerdict verdict);

// Reads a measured caption back as a number and takes its integer part (rounded down):
// leading spaces are skipped, then an optional sign, digits and an optional fraction.
// nullopt when the caption holds no number.
std::optional<long long> wholeHertzFromCaption(std::string_view caption);

} // namespace sonavel::core
