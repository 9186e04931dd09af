#include "engine/PlayClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using sonavel::engine::PlayClock;
using namespace std::chrono_literals;

TEST(PlayClock, CountsOnInsideTheLastHandOverAndNeverPastIt) {
    PlayClock clock(44100);
    const auto t0 = PlayClock::Clock::time_point{} + 10s;
    EXPECT_EQ(clock.heardFrame(t0), 0.0); // nothing handed over yet
    clock.handed(1024, t0);
    clock.handed(1024, t0 + 23ms);
    struct Case {
        std::chrono::microseconds after;
        double frame;
    };
    const Case cases[] = {
        {-5000us, 1024.0},                 // a reader whose clock lags the hand-over
        {0us, 1024.0},                     // the buffer starts playing when taken
        {10000us, 1024.0 + 441.0},         // 10 ms in
        {23000us, 1024.0 + 0.023 * 44100}, // near its end
        {60000us, 2048.0},                 // a late next callback: held at the buffer's end
    };
    for (const Case& c : cases)
        EXPECT_NEAR(clock.heardFrame(t0 + 23ms + c.after), c.frame, 1e-6) << c.after.count() << " us";
    EXPECT_EQ(clock.handedFrames(), 2048u);
    clock.handed(0, t0 + 100ms); // an underrun took nothing: heard stays put
    EXPECT_EQ(clock.heardFrame(t0 + 200ms), 2048.0);
}

TEST(PlayClock, AReaderNeverSeesAHalfWrittenHandOver) {
    // Hand-overs of varying sizes: a torn read (one hand-over's start with another's size)
    // would show a frame that is no total of handed frames.
    constexpr int kHandOvers = 200000;
    std::vector<double> totals(kHandOvers + 1, 0.0);
    for (int i = 0; i < kHandOvers; ++i)
        totals[i + 1] = totals[i] + 64.0 * (i % 7 + 1);
    PlayClock clock(44100);
    std::atomic<bool> done{false};
    const auto t0 = PlayClock::Clock::time_point{} + 1s;
    std::thread writer([&] {
        for (int i = 0; i < kHandOvers; ++i)
            clock.handed(64u * (i % 7 + 1), t0 + std::chrono::milliseconds(i));
        done = true;
    });
    double last = 0.0;
    int wrong = 0;
    int reads = 0;
    while (!done) {
        // Far in the future: a consistent read is the end of the hand-over it saw.
        const double frame = clock.heardFrame(t0 + 10000s);
        if (!std::binary_search(totals.begin(), totals.end(), frame) || frame < last)
            ++wrong;
        last = frame;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
    EXPECT_EQ(clock.heardFrame(t0 + 10000s), totals.back());
}
