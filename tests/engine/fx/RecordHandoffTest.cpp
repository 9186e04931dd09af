// The whole-record handoff between a control thread and the mixing thread: the reader only
// ever sees complete records, never an older one after a newer one, and ends on the last.
#include "engine/fx/RecordHandoff.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

using sonavel::engine::RecordHandoff;

namespace {

// Every field carries the same sequence number, so a record mixed from two writes shows.
struct Stamped {
    std::array<std::uint64_t, 16> fields{};
};

Stamped stamped(std::uint64_t n) {
    Stamped s;
    s.fields.fill(n);
    return s;
}

TEST(RecordHandoff, TakeGivesOnlyTheNewestUnseenRecord) {
    RecordHandoff<Stamped> handoff(stamped(0));
    Stamped out = stamped(99);
    EXPECT_FALSE(handoff.take(out));
    EXPECT_EQ(out.fields[0], 99u);
    handoff.publish(stamped(1));
    handoff.publish(stamped(2));
    ASSERT_TRUE(handoff.take(out));
    EXPECT_EQ(out.fields[0], 2u);
    EXPECT_FALSE(handoff.take(out));
    handoff.publish(stamped(3));
    ASSERT_TRUE(handoff.take(out));
    EXPECT_EQ(out.fields[15], 3u);
}

TEST(RecordHandoff, ConcurrentReaderNeverSeesATornOrOlderRecord) {
    constexpr std::uint64_t kWrites = 200000;
    RecordHandoff<Stamped> handoff(stamped(0));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::uint64_t n = 1; n <= kWrites; ++n)
            handoff.publish(stamped(n));
        done.store(true, std::memory_order_release);
    });
    std::uint64_t last = 0;
    bool torn = false, backwards = false;
    Stamped out;
    const auto check = [&] {
        for (const auto v : out.fields)
            torn = torn || v != out.fields[0];
        backwards = backwards || out.fields[0] < last;
        last = out.fields[0];
    };
    while (!done.load(std::memory_order_acquire)) {
        if (handoff.take(out))
            check();
    }
    writer.join();
    if (handoff.take(out))
        check();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(backwards);
    EXPECT_EQ(last, kWrites);
}

} // namespace
