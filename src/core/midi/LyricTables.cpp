/*
 * Keeps the syllable table and the line texts in step while a source fills them, and can check the
 * result. A filler makes room with growLines and measures text with characterCount.
 * copyDisplayLines belongs at the end, because it takes a snapshot that later changes to
 * LyricLines do not reach.
 */
#include "core/midi/LyricTables.h"

namespace sonavel::core {

SyllableRecord LyricTables::startRecord() {
    SyllableRecord record;
    record.Length = kStartRecordLength;
    return record;
}

void LyricTables::clear() {
    SyllableTable.assign(1, startRecord());
    LyricLines.assign(1, std::string());
    DisplayLines.assign(1, std::string());
    LineCount = 0;
    HasLyrics = false;
}

void LyricTables::copyDisplayLines() {
    // Entry 0 is the empty line, so five entries mean four lines.
    LineCount = static_cast<std::int32_t>(LyricLines.size()) - 1;
    DisplayLines = LyricLines;
}

void LyricTables::growLines(std::int32_t line) {
    if (line >= 0 && static_cast<std::size_t>(line) >= LyricLines.size())
        LyricLines.resize(static_cast<std::size_t>(line) + 1);
}

std::int32_t LyricTables::characterCount(const std::string& utf8) {
    std::int32_t count = 0;
    for (const char c : utf8) {
        // Bytes of the form 10xxxxxx continue a character and are skipped: È, stored as C3 88,
        // counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

bool LyricTables::invariantsHold() const {
    if (SyllableTable.empty() || LyricLines.empty() || !LyricLines[0].empty())
        return false;
    const SyllableRecord& start = SyllableTable[0];
    if (!start.Text.empty() || start.Length != kStartRecordLength || start.Column != 0 ||
        start.StartMs != 0.0)
        return false;
    // Rebuilds lines and columns from the syllables alone, so text in LyricLines that no syllable
    // accounts for also fails the final comparison.
    std::vector<std::string> lines(LyricLines.size());
    std::vector<std::int32_t> columns(LyricLines.size(), 0);
    std::int32_t lastLine = 0;
    for (std::size_t i = 1; i < SyllableTable.size(); ++i) {
        const SyllableRecord& s = SyllableTable[i];
        if (s.Line < lastLine || s.Line < 0 || static_cast<std::size_t>(s.Line) >= LyricLines.size())
            return false;
        lastLine = s.Line;
        const auto line = static_cast<std::size_t>(s.Line);
        if (s.Length != characterCount(s.Text) || s.Column != columns[line] || s.StartMs != s.StampMs)
            return false;
        columns[line] += s.Length;
        lines[line] += s.Text;
    }
    return lines == LyricLines;
}

} // namespace sonavel::core
