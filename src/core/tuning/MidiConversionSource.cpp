/*
 * Opens a MIDI song as a decoding stream that already plays at the wanted tuning. The font is
 * loaded first, then the stream, then the font is attached and the fine tune sent to the channels.
 * On failure both handles are 0 and the message is set; on success the caller owns both.
 */
#include "core/tuning/MidiConversionSource.h"

#include <algorithm>
#include <cmath>

namespace sonavel::core {

namespace {
// Channels count from 0, so this is MIDI channel 10, where General MIDI keys select percussion
// instruments instead of pitches.
constexpr int kDrumChannel = 9;
constexpr int kChannels = 16;
constexpr double kInTune = 8192.0;
} // namespace

std::uint32_t fineTuneFor(double semitones) {
    // For -0.32 this is 8192 - 2621.44 = 5570.56, rounded to 5571; +1.0 gives 16384, which the
    // clamp lowers to 16383.
    const double parameter = std::round(kInTune + semitones * kInTune);
    return static_cast<std::uint32_t>(std::clamp(parameter, 0.0, 16383.0));
}

MidiConversionSource openMidiConversionSource(engine::Engine& engine, const std::string& songPath,
                                              const std::string& soundFontPath, double semitones) {
    MidiConversionSource source;
    source.font = soundFontPath.empty() ? 0 : engine.midiFontInit(soundFontPath);
    if (source.font == 0) {
        source.message = soundFontPath.empty()
                             ? "No General MIDI sound font is installed to render MIDI songs with."
                             : "The sound font " + soundFontPath + " could not be loaded.";
        return source;
    }
    source.stream = engine.midiStreamCreateFile(songPath, engine::flags::kDecode | engine::flags::kUnicode);
    if (source.stream == 0) {
        source.message = "The song " + songPath + " could not be read as a MIDI file.";
        // The handle must be zeroed after freeing: convertSong hands it to its font guard even
        // when the stream is 0, and would free it twice.
        engine.midiFontFree(source.font);
        source.font = 0;
        return source;
    }
    engine.midiStreamSetFont(source.stream, source.font);
    const std::uint32_t fineTune = fineTuneFor(semitones);
    for (int channel = 0; channel < kChannels; ++channel)
        if (channel != kDrumChannel)
            engine.midiStreamEvent(source.stream, channel, engine::MidiEventType::FineTune, fineTune);
    return source;
}

} // namespace sonavel::core
