#pragma once
// The shifters keep their input one vector per channel: interleaved frames are split onto
// the ends of those vectors.

#include <cstddef>
#include <vector>

namespace sonavel::engine::shift {

inline void appendSplit(std::vector<std::vector<float>>& channels, const float* interleaved,
                        std::size_t frames) {
    const std::size_t chans = channels.size();
    for (std::size_t c = 0; c < chans; ++c) {
        auto& channel = channels[c];
        const std::size_t at = channel.size();
        channel.resize(at + frames);
        for (std::size_t i = 0; i < frames; ++i)
            channel[at + i] = interleaved[i * chans + c];
    }
}

} // namespace sonavel::engine::shift
