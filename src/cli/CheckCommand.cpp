/*
 * Judges how each file is tuned by handing FileMeasurement two callbacks, one for plain text and
 * one for JSON, which both go through verdictOf().
 */
#include "cli/CheckCommand.h"

#include "cli/FileMeasurement.h"
#include "core/tuning/TuningVerdict.h"

namespace sonavel::cli {

namespace {

// A caption that yields no number is judged as 0 Hz, so each result gets a verdict.
core::TuningVerdict verdictOf(const core::PitchResult& result) {
    return core::verdictForWholeHertz(core::wholeHertzFromCaption(result.caption()).value_or(0));
}

} // namespace

int runCheckCommand(const CommandContext& context) {
    const FileMeasurement measurement(
        "check [--json] FILE...",
        [](const core::PitchResult& result) { return std::string(core::verdictText(verdictOf(result))); },
        [](JsonObject& object, const core::PitchResult& result) {
            const core::TuningVerdict verdict = verdictOf(result);
            object.add("tuning", core::verdictKey(verdict)).add("verdict", core::verdictText(verdict));
        });
    return measurement.run(context);
}

} // namespace sonavel::cli
