/*
 * Applies a gain that follows a countdown of equal steps, one per frame. The parameter record and
 * the on/off switch are both checked once per block, and a change in either starts a new ramp from
 * wherever the level now stands.
 */
#include "engine/fx/VolumeStage.h"

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

VolumeStage::VolumeStage(double sampleRate, std::uint32_t channels)
    : m_rate(sampleRate), m_channels(std::max<std::uint32_t>(1, channels)) {}

void VolumeStage::setParams(const VolumeParams& params) {
    m_control = params;
    m_handoff.publish(m_control);
}

// At 48 kHz the shortest ramp is 960 steps, so going from 1 to 0 moves by -1/960 per frame.
void VolumeStage::aimAt(float target, float seconds) {
    m_target = target;
    const double time =
        std::max(kMinRampSeconds, std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0);
    m_stepsLeft = std::max<std::size_t>(1, static_cast<std::size_t>(time * m_rate));
    m_step = (m_target - m_current) / static_cast<float>(m_stepsLeft);
}

void VolumeStage::process(float* frames, std::size_t frameCount) {
    const bool enabled = m_enabled.load(std::memory_order_relaxed);
    const bool fresh = m_handoff.take(m_live);
    if (fresh || enabled != m_wasEnabled) {
        const float level = std::isfinite(m_live.level) ? std::clamp(m_live.level, 0.0f, 16.0f) : 1.0f;
        aimAt(enabled ? level : 1.0f, enabled ? m_live.seconds : 0.0f);
        m_wasEnabled = enabled;
    }
    if (m_stepsLeft == 0 && m_current == 1.0f)
        return;
    for (std::size_t f = 0; f < frameCount; ++f) {
        if (m_stepsLeft > 0) {
            // The last step lands on the target itself, not on a rounded sum, so the exact
            // comparisons with 1.0 can succeed.
            m_current = --m_stepsLeft == 0 ? m_target : m_current + m_step;
        }
        float* p = frames + f * m_channels;
        for (std::uint32_t c = 0; c < m_channels; ++c)
            p[c] *= m_current;
    }
}

} // namespace sonavel::engine
