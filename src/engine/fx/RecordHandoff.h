#pragma once
// Hands a whole parameter record from one control thread to one mixing thread without locks,
// waits or allocation (a triple buffer): the writer never blocks the reader and the reader
// only ever sees complete records, the newest one published. Owned by the effect that reads it.

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace sonavel::engine {

template <typename Record> class RecordHandoff {
    static_assert(std::is_trivially_copyable_v<Record>, "records are copied as plain bytes");

public:
    explicit RecordHandoff(const Record& initial = Record{}) {
        for (auto& slot : m_slots)
            slot = initial;
    }

    // Control thread: makes `record` the newest one.
    void publish(const Record& record) {
        m_slots[m_back] = record;
        m_back =
            m_middle.exchange(static_cast<std::uint8_t>(m_back | kFresh), std::memory_order_acq_rel) & kIndex;
    }

    // Mixing thread: copies the newest record into `out` when one was published since the
    // last call; false (and `out` untouched) otherwise.
    bool take(Record& out) {
        if ((m_middle.load(std::memory_order_acquire) & kFresh) == 0)
            return false;
        m_front = m_middle.exchange(m_front, std::memory_order_acq_rel) & kIndex;
        out = m_slots[m_front];
        return true;
    }

private:
    static constexpr std::uint8_t kIndex = 3;
    static constexpr std::uint8_t kFresh = 4;

    Record m_slots[3];
    std::atomic<std::uint8_t> m_middle{2};
    std::uint8_t m_back = 1;  // written by the control thread only
    std::uint8_t m_front = 0; // read by the mixing thread only
};

} // namespace sonavel::engine
