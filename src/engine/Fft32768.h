#pragma once
// Magnitude spectrum of a 32768-point block: channels mixed to mono, Hann window, real FFT
// (FFTW single precision). Scaling: |X[k]| * 2 / N, so a full-scale sine that falls on a bin
// gives a peak of about 0.5 (the Hann window halves it); bin k is k * rate / 32768 Hz.
// The FFTW plan is made once, under a mutex; analyse() may be called from any thread.

#include <cstddef>
#include <cstdint>

namespace sonavel::engine {

class Fft32768 {
public:
    static constexpr std::size_t kSize = 32768;
    static constexpr std::size_t kBins = kSize / 2;

    // `interleaved` holds `frames` (<= kSize) frames of `chans` channels; missing frames are
    // zeros. Writes kBins magnitudes (bins 0 .. kSize/2 - 1). False when out of memory.
    static bool analyse(const float* interleaved, std::size_t frames, std::uint32_t chans, float* magnitudes);
};

} // namespace sonavel::engine
