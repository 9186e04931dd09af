/*
 * Picks the events that carry the words, turns them into syllables and lines, and leaves the
 * result in the caller's LyricTables. prepareWordsForDisplay runs the whole sequence. HasLyrics,
 * which turns true only at the end of extractMidiLyrics, then decides whether the lines are copied
 * for display or the display copy is emptied.
 */
#include "core/midi/KaraokeText.h"

#include "core/midi/CodePageText.h"
#include "core/midi/LyricTables.h"
#include "engine/midi/SmfFile.h"

namespace sonavel::core {

bool KaraokeText::prepareWordsForDisplay(std::span<const std::uint8_t> bytes, double msPerTick,
                                         LyricTables& tables) {
    engine::SmfFile file;
    if (file.parse(bytes)) {
        extractMidiLyrics(file, msPerTick, tables);
    } else {
        tables.clear();
    }
    if (tables.HasLyrics) {
        tables.copyDisplayLines();
    } else {
        // Nothing of a previous song may stay behind in the display copy.
        tables.DisplayLines.assign(1, std::string());
        tables.LineCount = 0;
    }
    return tables.HasLyrics;
}

std::vector<engine::SmfMark> KaraokeText::lyricMarks(const engine::SmfFile& file) {
    std::vector<engine::SmfMark> marks = file.marks(engine::meta::kLyric);
    if (marks.size() >= kMinLyricMarks)
        return marks;
    marks = file.marks(engine::meta::kText);
    if (marks.size() >= kMinTextMarks)
        return marks;
    return {};
}

void KaraokeText::extractMidiLyrics(const engine::SmfFile& file, double msPerTick, LyricTables& tables) {
    tables.SyllableTable.assign(1, LyricTables::startRecord());
    tables.LyricLines.assign(1, std::string());
    tables.HasLyrics = false;

    const std::vector<engine::SmfMark> marks = lyricMarks(file);

    std::int32_t n = 0;
    std::int32_t c = 0;
    auto openLine = [&] {
        ++n;
        tables.growLines(n);
        c = 0;
    };
    if (marks.empty())
        return;
    for (std::size_t i = 0; i < marks.size() && i < kMaxSyllables; ++i) {
        std::string text = CodePageText::upperUtf8(marks[i].text);
        if (text.empty())
            return; // an empty syllable ends the lyrics: what was read so far stays, unused
        bool flag = false;
        if (text.back() == '|') {
            openLine();
            flag = true;
        }
        const char first = text.front();
        if (first == '/' || first == '\\' || first == '<') {
            text.erase(0, 1);
            openLine();
            flag = true;
        } else if (first == '@') {
            text.clear();
            if (i == 0)
                openLine();
        } else if (i == 0) {
            openLine();
            flag = true;
        }

        SyllableRecord record;
        record.StartMs = record.StampMs = marks[i].tick * msPerTick;
        record.Length = LyricTables::characterCount(text);
        record.Column = c;
        record.Line = n;
        record.Text = text;
        tables.SyllableTable.push_back(std::move(record));

        // The reference is taken only after openLine, because growing LyricLines can move its
        // strings.
        std::string& line = tables.LyricLines[static_cast<std::size_t>(n)];
        if (flag)
            line = text;
        else
            line += text;
        c += LyricTables::characterCount(text);
    }
    // Stopping at kMaxSyllables still ends here with lyrics; an empty syllable or a song without
    // marks returns earlier with HasLyrics false.
    tables.HasLyrics = true;
    tables.SyllableTable[0] = LyricTables::startRecord();
}

} // namespace sonavel::core
