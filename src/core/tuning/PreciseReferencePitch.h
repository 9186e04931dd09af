#pragma once

#include "core/tuning/PreciseTuning.h"
#include "core/tuning/ReferencePitch.h"

#include <optional>
#include <string>

namespace sonavel::engine {
class Engine;
}

namespace sonavel::core {

// The window's measurement together with the precise reading, from one decoding of the file.
// A plain value.
struct PitchWithPrecise {
    PitchResult pitch;
    // Set only when the measurement succeeded and a tuning could be read.
    std::optional<PreciseTuningReading> precise;
};

// Runs GetPitch on `path` and feeds the very blocks it decodes (the first 100 seconds) to the
// precise estimator. `pitch` is exactly what GetPitch alone gives. Caller's thread; blocks.
PitchWithPrecise measurePitchWithPrecise(engine::Engine& engine, const std::string& path);

} // namespace sonavel::core
