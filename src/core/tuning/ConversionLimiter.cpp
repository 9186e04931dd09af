/*
 * Turns down the frames around samples above the ceiling. process first works out the highest gain
 * each frame may have, then walks forward with a gain that recovers slowly but obeys those limits.
 * m_gain carries over to the next call, so blocks must arrive in stream order.
 */
#include "core/tuning/ConversionLimiter.h"

#include <algorithm>
#include <cmath>

namespace sonavel::core {

namespace {
constexpr float kUnity = 0.9999f;
}

// At 44100 Hz the release factor is exp(-1/882), about 0.99887, and the attack is 44 frames. The
// max with 1 keeps a zero rate from dividing by zero.
ConversionLimiter::ConversionLimiter(std::uint32_t rate)
    : m_release(static_cast<float>(std::exp(-1.0 / (0.02 * std::max<std::uint32_t>(rate, 1))))),
      m_attack(std::max<std::size_t>(8, rate / 1000)) {} // 1 ms

void ConversionLimiter::process(float* samples, std::uint32_t frames, std::uint32_t chans) {
    if (frames == 0 || chans == 0)
        return;
    float peak = 0.0f;
    for (std::size_t i = 0; i < std::size_t{frames} * chans; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    // A quiet block is still processed while m_gain is below 1, or the gain would jump at the
    // block border.
    if (peak <= kCeiling && m_gain >= 1.0f)
        return; // nothing to do: bit-exact pass-through

    // The gain each frame needs, then a linear dip of m_attack frames ahead of every over.
    m_need.assign(frames, 1.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        float framePeak = 0.0f;
        for (std::size_t c = 0; c < chans; ++c)
            framePeak = std::max(framePeak, std::fabs(samples[f * chans + c]));
        if (framePeak > kCeiling)
            m_need[f] = kCeiling / framePeak;
    }
    for (std::size_t f = frames; f-- > 0;) {
        if (m_need[f] >= 1.0f)
            continue;
        const std::size_t from = f >= m_attack ? f - m_attack : 0;
        for (std::size_t k = from; k < f; ++k) {
            const float t = static_cast<float>(f - k) / static_cast<float>(m_attack);
            m_need[k] = std::min(m_need[k], m_need[f] + (1.0f - m_need[f]) * t);
        }
    }
    // Recover slowly, never above what a frame needs.
    float gain = m_gain;
    for (std::size_t f = 0; f < frames; ++f) {
        gain = 1.0f - (1.0f - gain) * m_release;
        // The recovery only creeps towards 1; snapping to it lets later quiet blocks pass through
        // untouched again.
        if (gain > kUnity)
            gain = 1.0f; // within 0.001 dB: done recovering
        gain = std::min(gain, m_need[f]);
        if (gain < 1.0f) {
            ++m_limitedFrames;
            for (std::size_t c = 0; c < chans; ++c)
                samples[f * chans + c] *= gain;
        }
    }
    m_gain = gain;
}

} // namespace sonavel::core
