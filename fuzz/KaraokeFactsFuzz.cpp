// Fuzz target: the pattern reader of a song's facts, for a .mid and a .kar name.
#include "core/midi/KaraokeFacts.h"
#include "core/midi/KaraokeReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* name : {"song.mid", "song.kar"}) {
        sonavel::core::KaraokeFacts facts;
        sonavel::core::KaraokeReader::readFacts({data, size}, name, facts);
        if (facts.SongInfoTitle.size() != sonavel::core::KaraokeFacts::kTitleWidth ||
            facts.SongInfoCopyright.size() != sonavel::core::KaraokeFacts::kCopyrightWidth ||
            facts.SongInfoTempoText.size() != sonavel::core::KaraokeFacts::kTempoTextWidth ||
            facts.KeySignatureBytes.size() != 2)
            std::abort();
    }
    return 0;
}
