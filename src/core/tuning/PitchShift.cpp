/*
 * Adding the effect and updating it both take their parameters from one builder, so two calls
 * differ in nothing but the semitones.
 */
#include "core/tuning/PitchShift.h"

namespace sonavel::core {

engine::PitchShiftParams pitchShiftParams(double semitones) {
    engine::PitchShiftParams params;
    params.pitchFactor = 0.0f;
    params.semitones = static_cast<float>(semitones);
    params.fftSize = 2048;
    params.oversampling = 16;
    params.channels = -1;
    return params;
}

engine::FxHandle setPitchShift(engine::Engine& engine, engine::Handle channel, double semitones) {
    const engine::FxHandle fx = engine.channelSetFX(channel, engine::FxType::PitchShift, 0);
    // A handle of 0 is returned as it is, with no parameters sent. A nonzero handle reports that
    // the effect was added, not whether the parameters were accepted.
    if (fx)
        engine.fxSetParameters(fx, pitchShiftParams(semitones));
    return fx;
}

bool updatePitchShift(engine::Engine& engine, engine::FxHandle fx, double semitones) {
    return engine.fxSetParameters(fx, pitchShiftParams(semitones));
}

} // namespace sonavel::core
