#pragma once

namespace sonavel::core {

// One steady partial found in one analysis frame: its frequency (Hz, refined well below a bin
// by reassignment) and its Hann-windowed magnitude. A plain value.
struct SpectralPeak {
    double frequency = 0.0;
    double magnitude = 0.0;
};

} // namespace sonavel::core
