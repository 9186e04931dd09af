#pragma once
// The pitch-shift effect: shifts pitch without changing tempo (SoundTouch), keeping the
// stream's length and timing: output frame n corresponds to input frame n, and the total
// frame count equals the input's (the tail is flushed with silence, surplus held back).
// Neutral settings pass samples through untouched until the shifter is first engaged.
// Owned by its Channel; runs under the channel's lock on the pulling thread.

#include "engine/ChannelStage.h"
#include "engine/Engine.h"

#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace sonavel::engine {

class PitchShiftFx : public ChannelStage {
public:
    PitchShiftFx(Handle handle, int priority, std::uint32_t freq, std::uint32_t chans);
    ~PitchShiftFx() override;

    // False (IllegalParam) for values out of range; the old parameters then stay.
    bool setParameters(const PitchShiftParams& params);
    const PitchShiftParams& parameters() const { return m_params; }
    // The frequency ratio the parameters ask for (1 = unchanged).
    double ratio() const;

    void process(std::vector<float>& block, std::uint32_t chans, bool final) override;
    void reset() override;

private:
    void engage();
    void receiveAll();

    PitchShiftParams m_params;
    std::uint32_t m_freq;
    std::uint32_t m_chans;
    std::unique_ptr<soundtouch::SoundTouch> m_shifter; // null while passing through
    std::vector<float> m_pending;                      // shifted output not yet handed on
    std::int64_t m_framesIn = 0;
    std::int64_t m_framesOut = 0;
};

} // namespace sonavel::engine
