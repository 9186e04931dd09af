#pragma once
// Reads a MIDI or KAR song's facts (KaraokeFacts) by searching the file's raw bytes for fixed
// patterns, and then its lyrics (KaraokeText). Stateless; any thread, one facts record at a
// time. Files larger than SmfFile::kMaxFileBytes are read as empty.

#include "core/midi/KaraokeFacts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonavel::core {

class LyricTables;

class KaraokeReader {
public:
    // Reads the song at `path` into `facts` (keeping earlier values where a reading fails, as a
    // missing file or an empty one does) and then rebuilds its lyric tables. Returns whether
    // the song has lyrics.
    static bool getKaraoke(const std::string& path, KaraokeFacts& facts, LyricTables& tables);

    // The facts part alone, over bytes already read; `fileName` decides the KAR title rule.
    static void readFacts(std::span<const std::uint8_t> bytes, std::string_view fileName,
                          KaraokeFacts& facts);

    // Italian name of a key signature (sf as its byte, mi 0 major / 1 minor), or empty.
    static std::string italianKeyName(std::uint8_t sf, std::uint8_t mi);
};

} // namespace sonavel::core
