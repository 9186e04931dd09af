#include "engine/PlayClock.h"

#include <algorithm>

namespace sonavel::engine {

void PlayClock::handed(std::uint64_t frames, Clock::time_point when) {
    const std::uint64_t before = m_total.load(std::memory_order_relaxed);
    const std::uint32_t version = m_version.load(std::memory_order_relaxed);
    m_version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_before.store(before, std::memory_order_relaxed);
    m_count.store(frames, std::memory_order_relaxed);
    m_whenNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count(),
                   std::memory_order_relaxed);
    m_version.store(version + 2, std::memory_order_release);
    m_total.store(before + frames, std::memory_order_release);
}

double PlayClock::heardFrame(Clock::time_point now) const {
    std::uint64_t before = 0;
    std::uint64_t count = 0;
    std::int64_t whenNs = 0;
    for (;;) {
        const std::uint32_t version = m_version.load(std::memory_order_acquire);
        if (version & 1u)
            continue;
        before = m_before.load(std::memory_order_relaxed);
        count = m_count.load(std::memory_order_relaxed);
        whenNs = m_whenNs.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_version.load(std::memory_order_relaxed) == version)
            break;
    }
    if (count == 0)
        return static_cast<double>(before);
    const std::int64_t nowNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    const double elapsed = static_cast<double>(std::max<std::int64_t>(0, nowNs - whenNs)) * 1e-9;
    return static_cast<double>(before) + std::min(elapsed * m_freq, static_cast<double>(count));
}

} // namespace sonavel::engine
