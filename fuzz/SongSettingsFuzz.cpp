// Fuzz target: arbitrary bytes read as an audio and a MIDI song-settings file. Whatever the
// bytes, reading must not crash and every field must stay within its range.
#include "core/effects/SongSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    sonavel::core::AudioSongSettings audio;
    sonavel::core::readAudioSettings(text, audio);
    if (audio.tempo < -30 || audio.tempo > 30 || audio.pitch < -8 || audio.pitch > 8 || audio.volume < 0 ||
        audio.volume > 100)
        std::abort();
    for (const int band : audio.eq) {
        if (band < -10 || band > 10)
            std::abort();
    }

    sonavel::core::MidiSongSettings midi;
    sonavel::core::readMidiSettings(text, midi);
    if (midi.tempo < 0 || midi.tempo > 20 || midi.pitch < -10 || midi.pitch > 10 || midi.fontVolume < 0 ||
        midi.fontVolume > 9)
        std::abort();
    for (const char c : midi.soundFontPath) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            std::abort();
    }
    return 0;
}
