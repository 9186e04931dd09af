#pragma once
// The facts of a MIDI or KAR song read straight from its bytes by pattern search: format type,
// melody channel, first tempo and tick length, copyright excerpt, title, tempo text and the
// Italian key name, and the four text boxes that show them. Owned by the MIDI song session;
// one thread. A reading that fails keeps the previous song's value, so the record lives as
// long as the session, not one song.

#include <cstdint>
#include <string>

namespace sonavel::core {

struct KaraokeFacts {
    static constexpr std::size_t kTitleWidth = 30;
    static constexpr std::size_t kCopyrightWidth = 20;
    static constexpr std::size_t kTempoTextWidth = 3;

    std::int16_t MidiFormatType = 0;
    std::int16_t MelodyChannel = 3;
    double TempoMicros = 0.0;
    double MsPerTick = 0.0;
    // Fixed-width texts, raw file bytes padded with spaces (8-bit code page).
    std::string SongInfoTitle = std::string(kTitleWidth, ' ');
    std::string SongInfoCopyright = std::string(kCopyrightWidth, ' ');
    std::string SongInfoTempoText = std::string(kTempoTextWidth, ' ');
    std::string KeySignatureBytes = "**"; // sf and mi of the key signature, "**" when none
    std::string KeyName;                  // Italian key name, or empty

    // The four text boxes as last written.
    std::string Title;
    std::string Artist;
    std::string Yizear;
    std::string GENERE;
};

} // namespace sonavel::core
