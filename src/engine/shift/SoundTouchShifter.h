#pragma once
// The shifter for shifts beyond an octave: SoundTouch's time stretch and rate change, which
// hands its output on aligned with its input (to within its own windows).

#include "engine/shift/Shifter.h"

namespace soundtouch {
class SoundTouch;
}

namespace sonavel::engine::shift {

class SoundTouchShifter : public Shifter {
public:
    SoundTouchShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels);
    ~SoundTouchShifter() override;

    void put(const float* interleaved, std::size_t frames) override;
    std::size_t available() const override;
    std::size_t receive(float* interleaved, std::size_t maxFrames) override;
    std::size_t maxBurstFrames() const override { return 3072; }

private:
    std::unique_ptr<soundtouch::SoundTouch> m_processor;
};

} // namespace sonavel::engine::shift
