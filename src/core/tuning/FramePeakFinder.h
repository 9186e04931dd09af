#pragma once

#include "core/tuning/SpectralPeak.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace sonavel::core {

// Finds the partials of one mono frame for the precise tuning reading: Hann-windowed magnitude
// peaks whose frequencies are refined by spectral reassignment. Peaks that reassign
// consistently from neighbouring bins are marked steady (a lone steady sinusoid does; noise,
// drum hits and partials that collide or beat do not). Owns its FFTW buffers; one thread at a
// time.
class FramePeakFinder {
public:
    // `frameSize` samples per frame (a power of two) at `sampleRate` Hz. Peaks are looked for
    // between `lowestHz` and `highestHz` (clamped below Nyquist).
    FramePeakFinder(std::size_t frameSize, double sampleRate, double lowestHz, double highestHz);
    ~FramePeakFinder();
    FramePeakFinder(const FramePeakFinder&) = delete;
    FramePeakFinder& operator=(const FramePeakFinder&) = delete;

    std::size_t frameSize() const { return m_size; }

    // The partials of `frame` (frameSize() samples, unwindowed), in rising frequency, steady
    // or not. Silence and peaks far below the frame's strongest one give none.
    const std::vector<SpectralPeak>& find(const float* frame);

private:
    struct Fftw;
    double reassignedBin(std::size_t k) const;

    std::size_t m_size;
    double m_rate;
    std::size_t m_lowBin;
    std::size_t m_highBin;
    std::unique_ptr<Fftw> m_fftw;
    std::vector<double> m_magnitude;
    std::vector<SpectralPeak> m_peaks;
};

} // namespace sonavel::core
