#pragma once
// Switches an effect on and off without a click: a short linear crossfade between the dry
// signal and the effect's output. The effect owns one; setEnabled may be called from any
// thread, everything else runs on the mixing thread.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sonavel::engine {

class WetFade {
public:
    static constexpr std::size_t kChunkFrames = 256;
    static constexpr std::uint32_t kMaxChannels = 8;
    static constexpr double kFadeSeconds = 0.02;

    // A new effect fades in from the dry signal.
    explicit WetFade(double sampleRate)
        : m_step(static_cast<float>(1.0 / std::max(1.0, kFadeSeconds * sampleRate))) {}

    void setEnabled(bool on) { m_enabled.store(on, std::memory_order_relaxed); }
    bool enabled() const { return m_enabled.load(std::memory_order_relaxed); }

    // Switched off and fully faded out: the effect's output is not heard.
    bool idle() const { return m_level <= 0.0f && !enabled(); }

    // Runs `wet(frames, count)` (in place) over `frames`, mixing it with the dry signal while
    // a fade is under way. Returns true when the fade-out ended during this call, so that
    // the effect may clear its state.
    template <typename Wet> bool run(float* frames, std::size_t count, std::uint32_t chans, Wet&& wet) {
        bool endedNow = false;
        const bool on = enabled();
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(kChunkFrames, count - done);
            float* p = frames + done * chans;
            done += n;
            if (on && m_level >= 1.0f) {
                wet(p, n);
                continue;
            }
            if (!on && m_level <= 0.0f)
                continue;
            std::copy(p, p + n * chans, m_dry.begin());
            wet(p, n);
            const float step = on ? m_step : -m_step;
            for (std::size_t f = 0; f < n; ++f) {
                m_level = std::clamp(m_level + step, 0.0f, 1.0f);
                for (std::uint32_t c = 0; c < chans; ++c) {
                    const std::size_t i = f * chans + c;
                    p[i] = m_dry[i] + m_level * (p[i] - m_dry[i]);
                }
            }
            if (!on && m_level <= 0.0f)
                endedNow = true;
        }
        return endedNow;
    }

private:
    std::atomic<bool> m_enabled{true};
    float m_level = 0.0f;
    float m_step;
    std::array<float, kChunkFrames * kMaxChannels> m_dry{};
};

} // namespace sonavel::engine
