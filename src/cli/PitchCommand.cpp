/*
 * Leaves the whole run to FileMeasurement, supplying the usage text, a five-decimal formatter for
 * the best reference and a callback that adds no JSON fields.
 */
#include "cli/PitchCommand.h"

#include "cli/FileMeasurement.h"

namespace sonavel::cli {

int runPitchCommand(const CommandContext& context) {
    const FileMeasurement measurement(
        "pitch [--json] [--precise] FILE...",
        [](const core::PitchResult& result) { return fixedDecimals(result.bestReference(), 5); },
        [](JsonObject&, const core::PitchResult&) {}, FileMeasurement::Precise::Offered);
    return measurement.run(context);
}

} // namespace sonavel::cli
