#include "engine/shift/Shifter.h"

#include "engine/shift/GrainShifter.h"
#include "engine/shift/SoundTouchShifter.h"
#include "engine/shift/VocoderShifter.h"

namespace sonavel::engine::shift {

namespace {
constexpr double kVocoderLowest = 0.9438743126816935; // one semitone down
}

std::unique_ptr<Shifter> makeShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels) {
    // Retuning moves by less than a semitone: the vocoder keeps sustained instruments
    // cleanest there. Larger shifts keep the grain shifter.
    if (ratio >= kVocoderLowest && ratio <= 1.0 / kVocoderLowest)
        return std::make_unique<VocoderShifter>(ratio, sampleRate, channels);
    if (ratio >= 0.5 && ratio <= 2.0)
        return std::make_unique<GrainShifter>(ratio, sampleRate, channels);
    return std::make_unique<SoundTouchShifter>(ratio, sampleRate, channels);
}

} // namespace sonavel::engine::shift
