#pragma once
// The ten retuning targets: button caption, the text shown in LblFreq and the pitch offset
// in semitones. Fixed data shared by target selection, playback and conversion; any thread.

#include <array>
#include <string_view>

namespace sonavel::core {

struct SolfeggioTarget {
    int index;
    std::string_view caption;  // caption of CmdSolf(index)
    std::string_view freqText; // text written into LblFreq
    double offset;             // semitones, stored exactly as the decimal literal
};

inline constexpr std::size_t kTargetCount = 10;

const std::array<SolfeggioTarget, kTargetCount>& solfeggioTargets();

// Offsets of the reference buttons Cmd_432M(0..2) on an audio song.
inline constexpr double kReference432Offset = -0.32;
inline constexpr double kReference440Offset = 0.0;
inline constexpr double kReference528Offset = 0.16;

} // namespace sonavel::core
