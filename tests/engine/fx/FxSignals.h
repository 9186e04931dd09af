#pragma once
// Helpers of the effect tests: run an effect over a signal block by block, as the mixing
// thread would, and measure levels and steps of interleaved float samples.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonavel::fxtest {

inline constexpr std::size_t kBlockFrames = 512;

// Runs `effect.process` over `samples` (interleaved, `channels` channels) in blocks; before
// each block, `beforeBlock(blockIndex)` may change the effect.
template <typename Effect, typename Hook>
void runBlocks(Effect& effect, std::vector<float>& samples, std::uint32_t channels, Hook&& beforeBlock) {
    const std::size_t frames = samples.size() / channels;
    std::size_t block = 0;
    for (std::size_t f = 0; f < frames; f += kBlockFrames, ++block) {
        beforeBlock(block);
        effect.process(samples.data() + f * channels, std::min(kBlockFrames, frames - f));
    }
}

template <typename Effect>
void runBlocks(Effect& effect, std::vector<float>& samples, std::uint32_t channels) {
    runBlocks(effect, samples, channels, [](std::size_t) {});
}

// Root-mean-square level in dB of channel `channel` over frames [from, to).
inline double rmsDb(const std::vector<float>& samples, std::uint32_t channels, std::uint32_t channel,
                    std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t f = from; f < to; ++f) {
        const double v = samples[f * channels + channel];
        sum += v * v;
    }
    return 10.0 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-30));
}

// Peak level in dB of channel `channel` over frames [from, to).
inline double peakDb(const std::vector<float>& samples, std::uint32_t channels, std::uint32_t channel,
                     std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t f = from; f < to; ++f)
        peak = std::max(peak, std::fabs(samples[f * channels + channel]));
    return 20.0 * std::log10(std::max<double>(peak, 1e-15));
}

// Largest step between neighbouring samples of any channel over frames [from, to).
inline float largestStep(const std::vector<float>& samples, std::uint32_t channels, std::size_t from,
                         std::size_t to) {
    float step = 0.0f;
    for (std::size_t f = std::max<std::size_t>(from, 1); f < to; ++f) {
        for (std::uint32_t c = 0; c < channels; ++c)
            step = std::max(step, std::fabs(samples[f * channels + c] - samples[(f - 1) * channels + c]));
    }
    return step;
}

} // namespace sonavel::fxtest
