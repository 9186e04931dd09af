#pragma once
// The retuning the user has chosen: the target button, its pitch offset and the reference
// tuning the song was measured at. Owned by AppModel; UI thread only.

#include <cstdint>
#include <string>

namespace sonavel::app {

struct TuningChoice {
    std::int16_t SelectedTargetIndex = 0;
    double SelectedPitchOffset = 0.0; // semitones; 0 = no target chosen
    std::string ReferenceTuningText;
    bool DefaultToneFlag = false;
    std::int32_t MidiFineTune = 8192;
};

} // namespace sonavel::app
