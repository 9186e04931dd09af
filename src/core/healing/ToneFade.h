#pragma once

#include <atomic>
#include <cstdint>

namespace sonavel::core {

// Short raised-cosine fades for the looping healing tone, so that starting and stopping it
// never clicks: it fades in from silence when it starts and fades out on request. Created by
// the healing controller and shared with the engine's DSP callback: process() runs on the
// mixing thread, requestFadeOut() and silent() may be called from any thread.
class ToneFade {
public:
    static constexpr double kDefaultSeconds = 0.04;

    explicit ToneFade(std::uint32_t sampleRate, double fadeSeconds = kDefaultSeconds);

    // Applies the fade to `frames` interleaved frames of `chans` channels, in place.
    void process(float* samples, std::uint32_t frames, std::uint32_t chans);
    // From now on the tone fades out and then stays silent.
    void requestFadeOut() { m_fadingOut.store(true, std::memory_order_relaxed); }
    // True once the fade-out has reached silence.
    bool silent() const { return m_silent.load(std::memory_order_acquire); }

private:
    double m_step;           // progress per frame, 1/fade length
    double m_position = 0.0; // 0 = silent, 1 = full level; mixing thread only
    std::atomic<bool> m_fadingOut{false};
    std::atomic<bool> m_silent{false};
};

} // namespace sonavel::core
