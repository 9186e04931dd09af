// The healing tone's start and stop fades: smooth, complete, and silent afterwards.

#include "core/healing/ToneFade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using sonavel::core::ToneFade;

constexpr std::uint32_t kRate = 1000; // small numbers keep the arithmetic readable
constexpr double kFadeSeconds = 0.05; // 50 frames
constexpr float kOne = 1.0f;

// Runs `frames` stereo frames of constant 1.0 through the fade in blocks of `block` frames.
std::vector<float> run(ToneFade& fade, std::uint32_t frames, std::uint32_t block) {
    std::vector<float> all;
    for (std::uint32_t done = 0; done < frames; done += block) {
        const std::uint32_t n = std::min(block, frames - done);
        std::vector<float> buf(n * 2, kOne);
        fade.process(buf.data(), n, 2);
        all.insert(all.end(), buf.begin(), buf.end());
    }
    return all;
}

float largestStep(const std::vector<float>& s) {
    float step = 0.0f;
    for (std::size_t i = 2; i < s.size(); i += 2) {
        step = std::max(step, std::abs(s[i] - s[i - 2]));
    }
    return step;
}

TEST(ToneFade, FadesInSmoothlyWhateverTheBlockSize) {
    for (std::uint32_t block : {1u, 7u, 64u, 512u}) {
        ToneFade fade(kRate, kFadeSeconds);
        const std::vector<float> out = run(fade, 200, block);
        EXPECT_LT(out[0], 0.01f) << block;
        EXPECT_FLOAT_EQ(out[2 * 49], 1.0f) << block; // full level after 50 frames
        EXPECT_FLOAT_EQ(out[2 * 199 + 1], 1.0f) << block;
        EXPECT_LT(largestStep(out), 0.04f) << block; // no jump: pi/2/50 at the steepest point
        EXPECT_FALSE(fade.silent());
    }
}

TEST(ToneFade, FadeOutReachesSilenceAndStaysThere) {
    ToneFade fade(kRate, kFadeSeconds);
    std::vector<float> out = run(fade, 100, 32);
    fade.requestFadeOut();
    const std::vector<float> tail = run(fade, 120, 32);
    out.insert(out.end(), tail.begin(), tail.end());
    EXPECT_TRUE(fade.silent());
    EXPECT_LT(largestStep(out), 0.04f);
    for (std::size_t i = 2 * 150; i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0.0f) << i;
    }
}

TEST(ToneFade, FadeOutDuringTheFadeInTurnsBackWithoutAJump) {
    ToneFade fade(kRate, kFadeSeconds);
    std::vector<float> out = run(fade, 20, 5);
    fade.requestFadeOut();
    const std::vector<float> tail = run(fade, 60, 5);
    out.insert(out.end(), tail.begin(), tail.end());
    EXPECT_LT(largestStep(out), 0.04f);
    EXPECT_TRUE(fade.silent());
}

TEST(ToneFade, OddInputsAreHarmless) {
    ToneFade fade(0, -1.0); // nonsense rate and length: an immediate fade, no division by zero
    std::vector<float> buf(4, kOne);
    fade.process(buf.data(), 2, 2);
    EXPECT_FLOAT_EQ(buf[0], 1.0f);
    fade.process(nullptr, 10, 2);
    fade.process(buf.data(), 2, 0);
    fade.requestFadeOut();
    fade.process(buf.data(), 2, 2);
    EXPECT_EQ(buf[0], 0.0f);
    EXPECT_TRUE(fade.silent());
}

} // namespace
