#include "engine/PlayClock.h"

#include <algorithm>

namespace sonavel::engine {

// A sequence lock: the writer makes the version odd, writes, then makes it even again; a reader
// that saw an odd version, or a different one after reading, reads again. Every access is
// sequentially consistent, so no fence is needed (and the thread sanitizer can follow it).

void PlayClock::handed(std::uint64_t frames, Clock::time_point when) {
    // Only this writer changes the hand-over, so it reads it without the version check.
    const std::uint64_t before = m_before.load() + m_count.load();
    const std::uint32_t version = m_version.load();
    m_version.store(version + 1);
    m_before.store(before);
    m_count.store(frames);
    m_whenNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count());
    m_version.store(version + 2);
}

PlayClock::HandOver PlayClock::lastHandOver() const {
    for (;;) {
        const std::uint32_t version = m_version.load();
        if (version & 1u)
            continue;
        const HandOver last{m_before.load(), m_count.load(), m_whenNs.load()};
        if (m_version.load() == version)
            return last;
    }
}

std::uint64_t PlayClock::handedFrames() const {
    const HandOver last = lastHandOver();
    return last.before + last.count;
}

double PlayClock::heardFrame(Clock::time_point now) const {
    const HandOver last = lastHandOver();
    if (last.count == 0)
        return static_cast<double>(last.before);
    const std::int64_t nowNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    const double elapsed = static_cast<double>(std::max<std::int64_t>(0, nowNs - last.whenNs)) * 1e-9;
    return static_cast<double>(last.before) + std::min(elapsed * m_freq, static_cast<double>(last.count));
}

} // namespace sonavel::engine
