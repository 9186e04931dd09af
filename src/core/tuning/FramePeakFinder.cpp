#include "core/tuning/FramePeakFinder.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>

namespace sonavel::core {

namespace {

// Peaks more than 60 dB below the frame's strongest one carry too little to be measured well.
constexpr double kRelativeFloor = 1e-3;
// A sine of this amplitude or less counts as silence.
constexpr double kSilentAmplitude = 1e-5;
// Bins (Hann main lobe) that two reassigned estimates of one steady partial may differ by.
constexpr double kConsistentBins = 0.1;

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& plannerMutex() {
    static std::mutex mutex;
    return mutex;
}

using Complex = std::complex<double>;

} // namespace

struct FramePeakFinder::Fftw {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    explicit Fftw(std::size_t size) {
        std::lock_guard lock(plannerMutex());
        in = fftwf_alloc_real(size);
        out = fftwf_alloc_complex(size / 2 + 1);
        if (in && out) {
            plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE);
        }
    }
    ~Fftw() {
        std::lock_guard lock(plannerMutex());
        if (plan) {
            fftwf_destroy_plan(plan);
        }
        fftwf_free(in);
        fftwf_free(out);
    }
    Fftw(const Fftw&) = delete;
    Fftw& operator=(const Fftw&) = delete;

    Complex raw(std::size_t k) const { return {out[k][0], out[k][1]}; }
    // Spectrum of the Hann-windowed frame, from the unwindowed one: 0.5 R[k] - 0.25 (R[k-1] + R[k+1]).
    Complex hann(std::size_t k) const { return 0.5 * raw(k) - 0.25 * (raw(k - 1) + raw(k + 1)); }
};

FramePeakFinder::FramePeakFinder(std::size_t frameSize, double sampleRate, double lowestHz, double highestHz)
    : m_size(frameSize), m_rate(sampleRate), m_fftw(std::make_unique<Fftw>(frameSize)) {
    const double binHz = sampleRate / static_cast<double>(frameSize);
    const double top = std::min(highestHz, 0.45 * sampleRate);
    m_lowBin = std::max<std::size_t>(3, static_cast<std::size_t>(std::ceil(lowestHz / binHz)));
    m_highBin = std::min(frameSize / 2 - 3, static_cast<std::size_t>(top / binHz));
    m_magnitude.assign(frameSize / 2 + 1, 0.0);
}

FramePeakFinder::~FramePeakFinder() = default;

// Frequency, in bins, that bin k reassigns to: k - N/(2 pi) Im(Xd conj(Xh)) / |Xh|^2, where Xh
// is the Hann-windowed spectrum and Xd that of the window's time derivative, (pi/N) sin(2 pi n/N),
// whose spectrum is (pi/N) (R[k-1] - R[k+1]) / 2i.
double FramePeakFinder::reassignedBin(std::size_t k) const {
    const Complex h = m_fftw->hann(k);
    const double power = std::norm(h);
    if (power <= 0.0) {
        return static_cast<double>(k);
    }
    const double n = static_cast<double>(m_size);
    const Complex d = (std::numbers::pi / n) * (m_fftw->raw(k - 1) - m_fftw->raw(k + 1)) / Complex(0.0, 2.0);
    return static_cast<double>(k) - n / (2.0 * std::numbers::pi) * (d * std::conj(h)).imag() / power;
}

const std::vector<SpectralPeak>& FramePeakFinder::find(const float* frame) {
    m_peaks.clear();
    if (!m_fftw->plan || m_lowBin >= m_highBin) {
        return m_peaks;
    }
    std::copy(frame, frame + m_size, m_fftw->in);
    fftwf_execute(m_fftw->plan);

    double strongest = 0.0;
    for (std::size_t k = m_lowBin - 2; k <= m_highBin + 2; ++k) {
        m_magnitude[k] = std::abs(m_fftw->hann(k));
        strongest = std::max(strongest, m_magnitude[k]);
    }
    const double floor =
        std::max(strongest * kRelativeFloor, kSilentAmplitude * static_cast<double>(m_size) / 4.0);
    const double binHz = m_rate / static_cast<double>(m_size);
    for (std::size_t k = m_lowBin; k <= m_highBin; ++k) {
        const double m = m_magnitude[k];
        if (m < floor || m <= m_magnitude[k - 1] || m < m_magnitude[k + 1] || m <= m_magnitude[k - 2] ||
            m <= m_magnitude[k + 2]) {
            continue;
        }
        const double here = reassignedBin(k);
        const std::size_t neighbour = m_magnitude[k + 1] > m_magnitude[k - 1] ? k + 1 : k - 1;
        const double there = reassignedBin(neighbour);
        if (std::abs(here - static_cast<double>(k)) > 0.6) { // reassigned out of its bin: not a partial
            continue;
        }
        if (std::abs(here - there) > kConsistentBins) {
            // Still a partial that sounds, though its frequency is only roughly known.
            m_peaks.push_back({here * binHz, m, false});
            continue;
        }
        m_peaks.push_back({0.5 * (here + there) * binHz, m, true});
    }
    return m_peaks;
}

} // namespace sonavel::core
