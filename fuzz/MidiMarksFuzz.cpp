// Fuzz target: the lyric and text marks of a song and the lyric tables built from them; the
// tables must keep their invariants whatever the marks hold.
#include "core/midi/KaraokeText.h"
#include "core/midi/LyricTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sonavel::core::LyricTables tables;
    const bool hasLyrics = sonavel::core::KaraokeText::prepareWordsForDisplay({data, size}, 1.0416, tables);
    if (hasLyrics && (!tables.invariantsHold() || tables.DisplayLines != tables.LyricLines))
        std::abort();
    if (tables.SyllableTable.size() > sonavel::core::KaraokeText::kMaxSyllables + 1)
        std::abort();
    return 0;
}
