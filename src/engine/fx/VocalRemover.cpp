/*
 * Replaces the first two channels by half their difference, while the fade splits the block into
 * chunks and blends in the dry signal.
 */
#include "engine/fx/VocalRemover.h"

#include <algorithm>

namespace sonavel::engine {

void VocalRemoverDsp(float* frames, std::size_t frameCount, std::uint32_t channels) {
    if (channels < 2)
        return;
    for (std::size_t f = 0; f < frameCount; ++f) {
        float* p = frames + f * channels;
        // Equal samples cancel to 0, while 0.8 left and 0.2 right give -0.3 in both channels.
        const float side = (p[1] - p[0]) * 0.5f;
        p[0] = side;
        p[1] = side;
    }
}

VocalRemover::VocalRemover(double sampleRate, std::uint32_t channels)
    : m_channels(std::clamp<std::uint32_t>(channels, 1, WetFade::kMaxChannels)), m_fade(sampleRate) {}

void VocalRemover::process(float* frames, std::size_t frameCount) {
    m_fade.run(frames, frameCount, m_channels,
               [this](float* p, std::size_t n) { VocalRemoverDsp(p, n, m_channels); });
}

} // namespace sonavel::engine
