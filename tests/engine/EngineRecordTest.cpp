// Capture channels: what the microphone (SDL's disk driver reading a prepared file) hears
// reaches the recording procedure as 16-bit stereo blocks, the input level scales it, and
// misuse fails with the documented codes.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/DiskCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace sonavel::engine::test {
namespace {

constexpr int kRate = 44100;

// Collects what a capture channel delivers until `wanted` bytes have come.
struct Collector {
    explicit Collector(std::size_t wantedBytes) : wanted(wantedBytes) {}
    bool take(const void* data, std::uint32_t bytes) {
        std::lock_guard lock(mutex);
        const auto* p = static_cast<const std::uint8_t*>(data);
        received.insert(received.end(), p, p + bytes);
        blocks.push_back(bytes);
        if (received.size() < wanted)
            return true;
        done.notify_all();
        return false;
    }
    bool waitFull() {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, std::chrono::seconds(30), [this] { return received.size() >= wanted; });
    }
    std::vector<std::int16_t> samples() const {
        std::vector<std::int16_t> out(received.size() / 2);
        std::memcpy(out.data(), received.data(), out.size() * 2);
        return out;
    }
    std::size_t wanted;
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::uint8_t> received;
    std::vector<std::uint32_t> blocks;
};

// Frequency of the left channel over frames [from, to) from its rising zero crossings.
double frequencyOf(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to) {
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
            if (count == 0)
                first = i;
            last = i;
            ++count;
        }
    return count < 2 ? 0.0 : (count - 1) * double(kRate) / double(last - first);
}

int peakOf(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to, int channel) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(stereo[2 * i + channel])));
    return peak;
}

struct LevelCase {
    float inputVolume;
    double expectedPeak; // of a 0.5 sine, in 16-bit units
};

class EngineRecordTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(EngineRecordTest, SungToneReachesTheProcedureAtTheInputLevel) {
    testsupport::TempDir dir;
    // One second of 1 kHz at half scale, then the file ends (the driver then gives silence).
    testsupport::DiskCapture mic(dir.path().string(), testsupport::sine(1000.0, 1.0, kRate, 2, 0.5f), 2);
    Engine engine;
    ASSERT_TRUE(engine.recordInit(-1)) << int(engine.errorGetCode());
    ASSERT_TRUE(engine.recordSetInput(0, GetParam().inputVolume));
    Collector collector(std::size_t(kRate) * 4 * 3 / 2); // 1.5 s of 16-bit stereo
    const Handle rec =
        engine.recordStart(kRate, 2, 0, [&](const void* d, std::uint32_t n) { return collector.take(d, n); });
    ASSERT_NE(rec, 0u);
    ASSERT_TRUE(collector.waitFull());
    // The procedure said stop; the capture thread marks the channel once the procedure returns.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine.recordIsActive(rec) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_FALSE(engine.recordIsActive(rec));
    EXPECT_GE(engine.recordGetPosition(rec), std::int64_t(collector.wanted));
    ASSERT_TRUE(engine.recordStop(rec));
    const std::size_t after = collector.received.size();
    EXPECT_FALSE(engine.recordStop(rec));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_EQ(collector.received.size(), after);

    for (std::uint32_t block : collector.blocks)
        EXPECT_LE(block, 1024u * 4u);
    const auto s = collector.samples();
    if (GetParam().expectedPeak > 0) {
        EXPECT_NEAR(frequencyOf(s, 100, 40000), 1000.0, 2.0);
    }
    EXPECT_NEAR(peakOf(s, 100, 40000, 0), GetParam().expectedPeak, 40.0);
    EXPECT_NEAR(peakOf(s, 100, 40000, 1), GetParam().expectedPeak, 40.0);
    EXPECT_EQ(peakOf(s, 45000, 60000, 0), 0); // after the song: silence
}

INSTANTIATE_TEST_SUITE_P(Levels, EngineRecordTest,
                         ::testing::Values(LevelCase{1.0f, 0.5 * 32767}, LevelCase{0.5f, 0.25 * 32767},
                                           LevelCase{0.0f, 0.0}));

TEST(EngineRecordMisuse, FailsWithTheDocumentedCodes) {
    Engine engine;
    EXPECT_EQ(engine.recordStart(44100, 2, 0, {}), 0u);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Init);
    EXPECT_FALSE(engine.recordSetInput(0, 1.0f));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Init);
    ASSERT_TRUE(engine.recordInit(-1)); // the dummy driver's silent capture device
    EXPECT_EQ(engine.recordStart(48000, 2, 0, {}), 0u);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Freq);
    EXPECT_EQ(engine.recordStart(44100, 3, 0, {}), 0u);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Format);
    EXPECT_FALSE(engine.recordSetInput(99, 1.0f));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalParam);
    EXPECT_FALSE(engine.recordSetInput(0, 1.5f));
    EXPECT_EQ(engine.recordGetLevel(12345), -1);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    // A running channel freed with the device: nothing dangles.
    const Handle rec = engine.recordStart(44100, 2, 0, [](const void*, std::uint32_t) { return true; });
    EXPECT_NE(rec, 0u);
    EXPECT_TRUE(engine.recordIsActive(rec));
    EXPECT_TRUE(engine.recordFree());
    EXPECT_FALSE(engine.recordIsActive(rec));
}

} // namespace
} // namespace sonavel::engine::test
