// The conversion's peak limiter: untouched below the ceiling, never above it, no delay, and
// a song is not turned down as a whole.
#include "core/tuning/ConversionLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using sonavel::core::ConversionLimiter;

namespace {

std::vector<float> sine(std::size_t frames, float amplitude, std::size_t chans = 2) {
    std::vector<float> s(frames * chans);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < chans; ++c)
            s[f * chans + c] = amplitude * static_cast<float>(std::sin(0.05 * static_cast<double>(f)));
    return s;
}

void run(ConversionLimiter& limiter, std::vector<float>& s, std::size_t block = 1024) {
    const std::size_t frames = s.size() / 2;
    for (std::size_t at = 0; at < frames; at += block)
        limiter.process(s.data() + at * 2, static_cast<std::uint32_t>(std::min(block, frames - at)), 2);
}

} // namespace

TEST(SongConversionLimiter, BelowTheCeilingIsBitExact) {
    ConversionLimiter limiter(44100);
    auto s = sine(44100, 0.99f);
    const auto before = s;
    run(limiter, s);
    EXPECT_EQ(s, before);
    EXPECT_EQ(limiter.limitedFrames(), 0u);
}

TEST(SongConversionLimiter, OversStayBelowFullScaleWithoutDelayAndRecover) {
    for (std::size_t block : {64u, 1024u, 4096u}) {
        ConversionLimiter limiter(44100);
        auto s = sine(44100, 0.9f);
        s[20000 * 2] = 1.4f; // isolated overs, one at a block's first frame
        s[20480 * 2 + 1] = -1.2f;
        s[20481 * 2 + 1] = -1.25f;
        const auto before = s;
        run(limiter, s, block);
        for (float x : s)
            ASSERT_LE(std::fabs(x), ConversionLimiter::kCeiling) << "block " << block;
        // Each over is brought to the ceiling where it was: no delay.
        EXPECT_NEAR(s[20000 * 2], ConversionLimiter::kCeiling, 1e-4) << "block " << block;
        EXPECT_NEAR(s[20481 * 2 + 1], -ConversionLimiter::kCeiling, 1e-4) << "block " << block;
        // Far from the overs nothing changed: the song is not turned down as a whole.
        EXPECT_EQ(s[2000], before[2000]);
        EXPECT_EQ(s[80000], before[80000]);
        EXPECT_LT(limiter.limitedFrames(), 44100u / 4);
    }
}
