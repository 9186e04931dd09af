#pragma once
// The source of a MIDI or KAR song's conversion: the song rendered through a sound font with
// the target's offset set as the synthesiser's fine tuning on every channel but the drums, so
// the result is in tune by synthesis, not by shifting audio. Used by convertSong on the
// converting thread.

#include "engine/Engine.h"

#include <string>

namespace sonavel::core {

// The fine-tune parameter (8192 = in tune, 8192 steps per semitone, 0..16383) that moves a
// channel by `semitones`; offsets beyond a semitone are clamped to the parameter's range.
std::uint32_t fineTuneFor(double semitones);

struct MidiConversionSource {
    engine::Handle stream = 0; // a decoding 16-bit MIDI stream at 44100 Hz, or 0
    engine::Handle font = 0;   // the sound font loaded for it; free it after the stream
    std::string message;       // why there is no stream
};

MidiConversionSource openMidiConversionSource(engine::Engine& engine, const std::string& songPath,
                                              const std::string& soundFontPath, double semitones);

} // namespace sonavel::core
