#pragma once
// The lyric tables every lyric source fills and the lyric display, printing and the
// command-line tool read: the syllables with their start times, the full text of each line
// and the display copy of the lines. Owned by the session of the playing song; filled and
// read on one thread (the UI thread in the window).
//
// Invariants every filler keeps: record 0 is the start record; texts are UTF-8 in capitals;
// each syllable's Column is the summed Length (characters) of the syllables before it on its
// line; Line never decreases along the table; LyricLines[k] is the concatenation of the texts
// of line k; LyricLines[0] holds no syllable; times are milliseconds of the song's own clock.

#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::core {

struct SyllableRecord {
    double StartMs = 0.0;    // start time, compared with the playback time
    double StampMs = 0.0;    // a second copy of the start time
    std::string Text;        // as displayed: capitals, line-start character removed
    std::int32_t Length = 0; // characters of Text
    std::int32_t Column = 0; // characters of the same line before this syllable
    std::int32_t Line = 0;   // index in LyricLines
};

class LyricTables {
public:
    static constexpr std::int32_t kStartRecordLength = 42;

    std::vector<SyllableRecord> SyllableTable{startRecord()};
    std::vector<std::string> LyricLines{std::string()};
    std::vector<std::string> DisplayLines{std::string()};
    std::int32_t LineCount = 0;
    bool HasLyrics = false;

    // Record 0: no text, Length 42, Column 0, both times 0.
    static SyllableRecord startRecord();
    // Empty tables for a newly loaded song: the start record, one empty line, no lyrics.
    void clear();
    // LineCount = highest index of LyricLines; DisplayLines = a copy of LyricLines.
    void copyDisplayLines();
    // Grows LyricLines so that `line` is a valid index (new lines are empty).
    void growLines(std::int32_t line);
    // Number of characters of UTF-8 text.
    static std::int32_t characterCount(const std::string& utf8);
    // Checks the invariants above (for tests and fuzzing).
    bool invariantsHold() const;
};

} // namespace sonavel::core
