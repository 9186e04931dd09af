#pragma once
// The one way a semitone offset reaches the engine's pitch-shift effect. Playback, the
// reference buttons and the conversion all go through these calls so that the parameter
// record is filled identically everywhere. Any thread that may call the engine.

#include "engine/Engine.h"

namespace sonavel::core {

// The five-field record: factor 0, the offset as float, FFT 2048, oversampling 16, all channels.
engine::PitchShiftParams pitchShiftParams(double semitones);

// Adds a pitch-shift effect at priority 0 to `channel` and passes it the record.
// Returns the effect handle (0 when the channel is 0, stale or the effect cannot be added).
engine::FxHandle setPitchShift(engine::Engine& engine, engine::Handle channel, double semitones);

// Passes the record to an existing effect. False for a 0 or stale effect handle.
bool updatePitchShift(engine::Engine& engine, engine::FxHandle fx, double semitones);

} // namespace sonavel::core
