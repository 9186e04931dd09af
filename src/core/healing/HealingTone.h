#pragma once
// Generator of the looping healing tones (432.wav, 528.wav) that start-up seeds into the
// application folder. Pure function; any thread may call it.

#include <string>

namespace sonavel::core {

// Frequency range a healing tone may have, in Hz.
inline constexpr double kHealingToneMinHz = 20.0;
inline constexpr double kHealingToneMaxHz = 6000.0;

// Writes a soft tone at `frequencyHz` to `path` as a 44.1 kHz 16-bit stereo WAV that loops
// without a seam. The file is written under a temporary name and renamed into place, so
// `path` is either the complete new file or untouched. Returns false (writing nothing) for
// an empty path, a frequency outside [kHealingToneMinHz, kHealingToneMaxHz] or not finite,
// or any file error.
bool writeHealingTone(const std::string& path, double frequencyHz);

} // namespace sonavel::core
