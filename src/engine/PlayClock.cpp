#include "engine/PlayClock.h"

#include <algorithm>

namespace sonavel::engine {

// A sequence lock: the writer makes the version odd, writes, then makes it even again; a reader
// that saw an odd version, or a different one after reading, reads again. Every access is
// sequentially consistent, so no fence is needed (and the thread sanitizer can follow it).

void PlayClock::handed(std::uint64_t frames, Clock::time_point when) {
    const std::uint64_t before = m_total.load();
    const std::uint32_t version = m_version.load();
    m_version.store(version + 1);
    m_before.store(before);
    m_count.store(frames);
    m_whenNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count());
    m_version.store(version + 2);
    m_total.store(before + frames);
}

double PlayClock::heardFrame(Clock::time_point now) const {
    std::uint64_t before = 0;
    std::uint64_t count = 0;
    std::int64_t whenNs = 0;
    for (;;) {
        const std::uint32_t version = m_version.load();
        if (version & 1u)
            continue;
        before = m_before.load();
        count = m_count.load();
        whenNs = m_whenNs.load();
        if (m_version.load() == version)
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
