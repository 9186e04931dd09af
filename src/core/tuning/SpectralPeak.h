#pragma once

namespace sonavel::core {

// One partial found in one analysis frame: its frequency (Hz, refined well below a bin by
// reassignment) and its Hann-windowed magnitude. A steady one reassigns consistently and is
// measured well; an unsteady one (beating, wavering, struck in the frame) is only roughly
// where it says, but it still sounds. A plain value.
struct SpectralPeak {
    double frequency = 0.0;
    double magnitude = 0.0;
    bool steady = true;
};

} // namespace sonavel::core
