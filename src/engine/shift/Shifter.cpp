#include "engine/shift/Shifter.h"

#include "engine/shift/GrainShifter.h"
#include "engine/shift/SoundTouchShifter.h"

namespace sonavel::engine::shift {

std::unique_ptr<Shifter> makeShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels) {
    if (ratio >= 0.5 && ratio <= 2.0)
        return std::make_unique<GrainShifter>(ratio, sampleRate, channels);
    return std::make_unique<SoundTouchShifter>(ratio, sampleRate, channels);
}

} // namespace sonavel::engine::shift
