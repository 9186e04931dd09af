#include "core/tuning/PreciseTuning.h"

#include "core/tuning/FundamentalPartials.h"

#include <cmath>

namespace sonavel::core {

namespace {

// Partials are looked for from here (so that bass notes can explain their overtones) ...
constexpr double kLowestPartialHz = 40.0;
// ... but vote only from here up (A1): below it a frame cannot tell neighbouring notes apart.
// A drone or bass on the lowest C of a song tuned below 440 (C2, 62-65 Hz) still votes: its
// overtones are taken as overtones and do not vote for it.
constexpr double kLowestVotingHz = 55.0;
constexpr double kHighestPartialHz = 5000.0;
constexpr double kFrameSeconds = 0.34;
constexpr std::size_t kHopsPerFrame = 4;

} // namespace

std::size_t PreciseTuning::frameSizeFor(double sampleRate) {
    std::size_t size = 1024;
    while (static_cast<double>(size) < kFrameSeconds * sampleRate && size < (std::size_t{1} << 20)) {
        size *= 2;
    }
    return size;
}

PreciseTuning::PreciseTuning(double sampleRate)
    : m_finder(frameSizeFor(sampleRate), sampleRate, kLowestPartialHz, kHighestPartialHz),
      m_hop(m_finder.frameSize() / kHopsPerFrame) {}

void PreciseTuning::addSamples(const float* interleaved, std::size_t frames, std::uint32_t chans) {
    if (chans == 0 || frames == 0) {
        return;
    }
    const float mix = 1.0f / static_cast<float>(chans);
    for (std::size_t n = 0; n < frames; ++n) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < chans; ++c) {
            sum += interleaved[n * chans + c];
        }
        m_mono.push_back(sum * mix);
    }
    const std::size_t size = m_finder.frameSize();
    while (m_mono.size() - m_start >= size) {
        analyseFrame(m_mono.data() + m_start);
        m_start += m_hop;
    }
    if (m_start > 0) {
        m_mono.erase(m_mono.begin(), m_mono.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
}

void PreciseTuning::analyseFrame(const float* frame) {
    const double scale = 1.0 / static_cast<double>(m_finder.frameSize());
    for (const SpectralPeak& peak : fundamentalPartials(m_finder.find(frame))) {
        if (peak.frequency >= kLowestVotingHz) {
            m_circle.add(peak.frequency, std::sqrt(peak.magnitude * scale));
        }
    }
}

std::optional<PreciseTuningReading> PreciseTuning::reading() const {
    const std::optional<double> offset = m_circle.offsetCents();
    if (!offset) {
        return std::nullopt;
    }
    return PreciseTuningReading{440.0 * std::exp2(*offset / 1200.0), *offset};
}

} // namespace sonavel::core
