#pragma once
// A windowed-sinc interpolation kernel tabulated at evenly spaced fractional phases, for
// reading a signal at arbitrary positions. Row p holds the taps for a fractional position of
// p / phases; rows are normalised to unit gain at DC so a constant stays exactly constant.

#include <cstddef>
#include <memory>
#include <vector>

namespace sonavel::engine::shift {

class SincTable {
public:
    // cutoff: the pass band's edge as a fraction of the sample rate (below 0.5).
    SincTable(std::size_t taps, std::size_t phases, double cutoff);
    // The table for these values, built once and then shared (any thread): every shifter
    // with the same ratio reads the same kernel, and a new one costs nothing to start.
    static std::shared_ptr<const SincTable> shared(std::size_t taps, std::size_t phases, double cutoff);
    // The shared table for reading at `ratio` input frames per output frame with `taps` taps
    // at ratios up to 1: reading faster needs a lower cut-off and so a longer kernel.
    static std::shared_ptr<const SincTable> forRatio(double ratio, std::size_t taps);

    std::size_t taps() const { return m_taps; }
    // Taps for x[i - taps/2 + 1 + t], t = 0..taps-1, where the position read is i + frac
    // (0 <= frac < 1): the nearest tabulated row.
    const float* row(double frac) const {
        return &m_rows[static_cast<std::size_t>(frac * static_cast<double>(m_phases) + 0.5) * m_taps];
    }

private:
    std::size_t m_taps;
    std::size_t m_phases;
    double m_cutoff;
    std::vector<float> m_rows; // (phases + 1) rows of taps; the last is frac = 1
};

} // namespace sonavel::engine::shift
