#pragma once
// Turns the lyric events of a MIDI or KAR song into the lyric tables, following the karaoke
// text conventions: "/", "\" or "<" at the start of a syllable and "|" at its end start a new
// line, "@" entries (KAR information such as the title) carry no text, and all text is shown
// in capitals. Stateless; any thread, one tables record at a time.

#include <cstdint>
#include <span>
#include <vector>

namespace sonavel::engine {
class SmfFile;
struct SmfMark;
} // namespace sonavel::engine

namespace sonavel::core {

class LyricTables;

class KaraokeText {
public:
    // Lyric events are used when there are at least this many...
    static constexpr std::size_t kMinLyricMarks = 6;
    // ...else text events when there are at least this many; else the song has no lyrics.
    static constexpr std::size_t kMinTextMarks = 21;
    static constexpr std::size_t kMaxSyllables = 851;

    // Rebuilds the tables from a song's bytes; syllable times are tick x msPerTick. Returns
    // HasLyrics. Without lyrics the tables are left empty (start record, one empty line).
    static bool prepareWordsForDisplay(std::span<const std::uint8_t> bytes, double msPerTick,
                                       LyricTables& tables);

    // The marks the syllables come from: the lyric events, else the text events, else none
    // (too few of either). Syllable i + 1 of the tables is mark i.
    static std::vector<engine::SmfMark> lyricMarks(const engine::SmfFile& file);

    // Fills SyllableTable, LyricLines and HasLyrics from a parsed song (DisplayLines untouched).
    static void extractMidiLyrics(const engine::SmfFile& file, double msPerTick, LyricTables& tables);
};

} // namespace sonavel::core
