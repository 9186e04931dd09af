/*
 * Gets the candidate search's pitch and the precise reading from a single decode, by tapping the
 * blocks that GetPitch pulls and feeding them to the estimator.
 */
#include "core/tuning/PreciseReferencePitch.h"

#include "core/tuning/TappedAnalysisSource.h"

#include <memory>

namespace sonavel::core {

PitchWithPrecise measurePitchWithPrecise(engine::Engine& engine, const std::string& path) {
    // Made once the stream's rate is known, at its first block.
    std::unique_ptr<PreciseTuning> estimator;
    TappedAnalysisSource* tapped = nullptr;
    TappedAnalysisSource source(engine, [&](const float* samples, std::size_t frames, std::uint32_t chans) {
        if (!estimator && tapped->info().freq > 0) {
            estimator = std::make_unique<PreciseTuning>(static_cast<double>(tapped->info().freq));
        }
        if (estimator) {
            estimator->addSamples(samples, frames, chans);
        }
    });
    // Must be set before GetPitch runs, because the callback reads the sample rate through this
    // pointer as blocks arrive.
    tapped = &source;
    PitchWithPrecise result{GetPitch(source, path), std::nullopt};
    // The estimator is still null when no block arrived with a known rate; the pitch can be valid
    // even so, and precise stays empty.
    if (result.pitch.ok() && estimator) {
        result.precise = estimator->reading();
    }
    return result;
}

} // namespace sonavel::core
