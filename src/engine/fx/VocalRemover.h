#pragma once
// The vocal remover: cancels what is common to the left and right channels (usually the lead
// voice, mixed to the centre). VocalRemoverDsp is the bare per-block processor; VocalRemover
// wraps it with a crossfade so that switching it on or off does not click. Created by the
// control thread; process() runs on the mixing thread and neither allocates, locks nor waits.

#include "engine/fx/WetFade.h"

#include <cstddef>
#include <cstdint>

namespace sonavel::engine {

// Replaces the left and right samples of every frame by (right - left) / 2, in place. Frames
// with one channel are left alone; channels after the first two keep their samples. Holds no
// state.
void VocalRemoverDsp(float* frames, std::size_t frameCount, std::uint32_t channels);

class VocalRemover {
public:
    VocalRemover(double sampleRate, std::uint32_t channels);

    void setEnabled(bool on) { m_fade.setEnabled(on); }

    void process(float* frames, std::size_t frameCount);
    void reset() {}
    bool idle() const { return m_fade.idle(); }

private:
    std::uint32_t m_channels;
    WetFade m_fade;
};

} // namespace sonavel::engine
