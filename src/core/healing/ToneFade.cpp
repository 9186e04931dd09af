/*
 * Scales each block of samples by a gain that follows a position between 0 and 1, moved by a fixed
 * step per frame; a flag set from outside reverses its direction, and a second flag reports that
 * the position is back at 0.
 */
#include "core/healing/ToneFade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonavel::core {

ToneFade::ToneFade(std::uint32_t sampleRate, double fadeSeconds) {
    // At least one frame, so the division below is never by zero: 48000 Hz and 0.04 s give 1920
    // frames, while a fade of 0 s jumps in a single frame.
    const double frames = std::max(1.0, static_cast<double>(std::max<std::uint32_t>(sampleRate, 1)) *
                                            std::max(0.0, fadeSeconds));
    m_step = 1.0 / frames;
}

void ToneFade::process(float* samples, std::uint32_t frames, std::uint32_t chans) {
    if (samples == nullptr || chans == 0) {
        return;
    }
    // Read once per block, so a request takes effect at the next block, from whatever level the
    // fade-in has reached.
    const bool out = m_fadingOut.load(std::memory_order_relaxed);
    if (!out && m_position >= 1.0) {
        return; // full level: nothing to do
    }
    for (std::uint32_t f = 0; f < frames; ++f) {
        m_position = out ? std::max(0.0, m_position - m_step) : std::min(1.0, m_position + m_step);
        // Half a cosine wave, flat at both ends: position 0.25 gives about 0.146, 0.5 gives 0.5
        // and 1 gives 1.
        const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * m_position));
        float* frame = samples + static_cast<std::size_t>(f) * chans;
        for (std::uint32_t c = 0; c < chans; ++c) {
            frame[c] *= gain;
        }
    }
    // Set only after the block is scaled; later blocks are still multiplied by 0.
    if (out && m_position <= 0.0) {
        m_silent.store(true, std::memory_order_release);
    }
}

} // namespace sonavel::core
