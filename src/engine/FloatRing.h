#pragma once
// A fixed-size single-producer/single-consumer ring of float samples (the mixing thread
// writing for the device callback, a file's reader thread writing for the mix): neither side
// waits, locks nor allocates.

#include <atomic>
#include <cstddef>
#include <vector>

namespace sonavel::engine {

class FloatRing {
public:
    explicit FloatRing(std::size_t capacity) : m_data(capacity) {}

    std::size_t size() const {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    }
    std::size_t space() const { return m_data.size() - size(); }

    // Producer: writes up to `count` samples, returns how many fitted.
    std::size_t write(const float* samples, std::size_t count) {
        const std::size_t w = m_write.load(std::memory_order_relaxed);
        const std::size_t r = m_read.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, m_data.size() - (w - r));
        for (std::size_t i = 0; i < n; ++i)
            m_data[(w + i) % m_data.size()] = samples[i];
        m_write.store(w + n, std::memory_order_release);
        return n;
    }

    // Consumer: reads up to `count` samples, returns how many were there.
    std::size_t read(float* samples, std::size_t count) {
        const std::size_t r = m_read.load(std::memory_order_relaxed);
        const std::size_t w = m_write.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, w - r);
        for (std::size_t i = 0; i < n; ++i)
            samples[i] = m_data[(r + i) % m_data.size()];
        m_read.store(r + n, std::memory_order_release);
        return n;
    }

    // Consumer: drops up to `count` samples unread, returns how many were there.
    std::size_t skip(std::size_t count) {
        const std::size_t r = m_read.load(std::memory_order_relaxed);
        const std::size_t n = std::min(count, m_write.load(std::memory_order_acquire) - r);
        m_read.store(r + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<float> m_data;
    std::atomic<std::size_t> m_write{0};
    std::atomic<std::size_t> m_read{0};
};

} // namespace sonavel::engine
