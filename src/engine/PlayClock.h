#pragma once
// Which output frame the listener hears right now. The device takes the mix in buffers of
// ~23 ms; knowing only the buffers handed over, a heard position would advance in 23 ms steps.
// The clock notes each hand-over (how many frames came before it, how many it took, and when)
// and counts on from there at the output rate, never past the end of what was handed over.
// One writer (the device's callback, or whoever drains for it); readers on any thread. The
// writer never waits: a reader that catches a hand-over half-written reads again.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sonavel::engine {

class PlayClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit PlayClock(std::uint32_t freq = 44100) : m_freq(freq) {}
    void setFreq(std::uint32_t freq) { m_freq = freq; }

    // The writer: `frames` frames were handed to the device at `when`.
    void handed(std::uint64_t frames, Clock::time_point when);
    // Frames handed over so far.
    std::uint64_t handedFrames() const;
    // The output frame heard at `now`: inside the last hand-over, counted at the output rate.
    double heardFrame(Clock::time_point now) const;

private:
    std::uint32_t m_freq;
    std::atomic<std::uint32_t> m_version{0}; // odd while the writer updates the hand-over
    std::atomic<std::uint64_t> m_before{0};  // frames handed before the last hand-over
    std::atomic<std::uint64_t> m_count{0};   // frames of the last hand-over
    std::atomic<std::int64_t> m_whenNs{0};   // when it came

    struct HandOver {
        std::uint64_t before;
        std::uint64_t count;
        std::int64_t whenNs;
    };
    HandOver lastHandOver() const; // a consistent read of the three
};

} // namespace sonavel::engine
