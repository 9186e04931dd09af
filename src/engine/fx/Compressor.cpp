/*
 * Turns the peak of each frame into a gain reduction in dB, smooths it in two stages and applies
 * it together with the make-up gain. process() takes new parameters first, then hands processWet()
 * to m_fade. When the fade reports its end, reset() clears the detector, so the next wet block
 * primes it again.
 */
#include "engine/fx/Compressor.h"

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

namespace {
// Used before std::clamp, which would let a NaN through.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// The share of the old value kept per sample, so a difference falls to 1/e in `ms`: 10 ms at 48000
// Hz is 480 samples and gives about 0.9979.
float smoothingCoeff(double ms, double rate) {
    return static_cast<float>(std::exp(-1.0 / (ms / 1000.0 * rate)));
}
} // namespace

Compressor::Compressor(double sampleRate, std::uint32_t channels)
    : m_rate(sampleRate), m_channels(std::clamp<std::uint32_t>(channels, 1, WetFade::kMaxChannels)),
      m_handoff(CompressorParams{}), m_fade(sampleRate) {
    m_makeupDb.configure(0.02, sampleRate, 0.0005f);
    m_handoff.publish(m_control);
}

void Compressor::setParams(const CompressorParams& params) {
    m_control = params;
    m_handoff.publish(m_control);
}

void Compressor::takeParams() {
    if (!m_handoff.take(m_live))
        return;
    const std::uint32_t all = (1u << m_channels) - 1u;
    // The default mask of -1 becomes 3 for stereo; bits beyond the last channel are dropped.
    m_mask = static_cast<std::uint32_t>(m_live.channelMask) & all;
    const float ratio = std::clamp(finiteOr(m_live.ratio, 1.0f), 1.0f, 1000.0f);
    m_slope = 1.0f - 1.0f / ratio;
    m_attackCoeff = smoothingCoeff(std::clamp(finiteOr(m_live.attackMs, 10.0f), 0.01f, 500.0f), m_rate);
    m_releaseCoeff = smoothingCoeff(std::clamp(finiteOr(m_live.releaseMs, 200.0f), 1.0f, 5000.0f), m_rate);
    m_live.thresholdDb = std::clamp(finiteOr(m_live.thresholdDb, 0.0f), -120.0f, 0.0f);
    m_makeupDb.setTarget(std::clamp(finiteOr(m_live.gainDb, 0.0f), -60.0f, 60.0f));
    if (!m_primed)
        m_makeupDb.jump(m_makeupDb.target()); // nothing heard yet: nothing to glide from
}

// A peak of 0.5 is about -6 dB; with a threshold of -20 dB and ratio 4 (slope 0.75) it lies 14 dB
// over and needs 10.5 dB of reduction. The 1e-9 floor avoids the logarithm of zero and, at -180
// dB, stays below the lowest threshold.
float Compressor::wantedReduction(float peak) const {
    const float over = 20.0f * std::log10(std::max(peak, 1e-9f)) - m_live.thresholdDb;
    return over > 0.0f ? over * m_slope : 0.0f;
}

// Switched on in the middle of loud music, the detector starts at the reduction the first
// block needs, so the make-up gain cannot burst through before the attack catches up.
void Compressor::prime(const float* frames, std::size_t count) {
    float peak = 0.0f;
    for (std::size_t f = 0; f < count; ++f) {
        for (std::uint32_t c = 0; c < m_channels; ++c) {
            if (m_mask & (1u << c))
                peak = std::max(peak, std::fabs(frames[f * m_channels + c]));
        }
    }
    m_held = m_smoothed = wantedReduction(peak);
    m_primed = true;
}

void Compressor::processWet(float* frames, std::size_t count) {
    if (!m_primed)
        prime(frames, count);
    for (std::size_t f = 0; f < count; ++f) {
        float* p = frames + f * m_channels;
        float peak = 0.0f;
        for (std::uint32_t c = 0; c < m_channels; ++c) {
            if (m_mask & (1u << c))
                peak = std::max(peak, std::fabs(p[c]));
        }
        const float wanted = wantedReduction(peak);
        // Peaks are caught at once and let go at the release rate; the result then follows
        // at the attack rate (a smooth, decoupled peak detector).
        m_held = std::max(wanted, m_releaseCoeff * m_held + (1.0f - m_releaseCoeff) * wanted);
        m_smoothed = m_attackCoeff * m_smoothed + (1.0f - m_attackCoeff) * m_held;
        // The glide advances once per frame, not per channel, matching the sample rate it was
        // configured with.
        const float gain = std::pow(10.0f, (m_makeupDb.next() - m_smoothed) / 20.0f);
        for (std::uint32_t c = 0; c < m_channels; ++c) {
            if (m_mask & (1u << c))
                p[c] *= gain;
        }
    }
    // These values decay exponentially and would linger as denormals after the music stops.
    if (m_smoothed < 1e-12f)
        m_smoothed = 0.0f;
    if (m_held < 1e-12f)
        m_held = 0.0f;
}

void Compressor::process(float* frames, std::size_t frameCount) {
    takeParams();
    const bool ended =
        m_fade.run(frames, frameCount, m_channels, [this](float* p, std::size_t n) { processWet(p, n); });
    if (ended)
        reset();
}

void Compressor::reset() {
    m_held = 0.0f;
    m_smoothed = 0.0f;
    m_primed = false;
    m_makeupDb.jump(m_makeupDb.target());
}

} // namespace sonavel::engine
