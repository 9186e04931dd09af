/*
 * Turns timed lines or SYLT rows into two linked tables, the text lines and the syllable records
 * that point into them by line and column. Each public filler clears the tables, appends its rows
 * and closes through finish(), directly or by way of another filler. Appending relies on clear()
 * leaving one entry at index 0 of both tables, since numbering starts at 1.
 */
#include "core/lyrics/LyricTableFiller.h"

#include "core/lyrics/LyricCase.h"
#include "core/midi/LyricTables.h"

namespace sonavel::core {

namespace {

// Ends every filler: the start record, the lyrics flag and the display copy.
bool finish(LyricTables& tables) {
    // Slot 0 is no syllable, which is why the next line asks for more than one record.
    tables.SyllableTable[0] = LyricTables::startRecord();
    tables.HasLyrics = tables.SyllableTable.size() > 1;
    if (!tables.HasLyrics)
        tables.LyricLines.assign(1, std::string());
    // Must come last, once the lines have their final content.
    tables.copyDisplayLines();
    return tables.HasLyrics;
}

SyllableRecord syllable(double ms, std::string text, std::int32_t column, std::int32_t line) {
    SyllableRecord record;
    record.StartMs = record.StampMs = ms;
    // Counted before the text is moved away on the next line, and in characters, the unit of
    // Column, not in bytes.
    record.Length = LyricTables::characterCount(text);
    record.Text = std::move(text);
    record.Column = column;
    record.Line = line;
    return record;
}

} // namespace

bool LyricTableFiller::showLyrics(std::string_view text, LyricTables& tables) {
    return showLyrics(TimedLyricText::parse(text), tables);
}

// Lines and records grow together, so record n stands on line n at column 0.
bool LyricTableFiller::showLyrics(const TimedLyricText& lyrics, LyricTables& tables) {
    tables.clear();
    std::int32_t line = 0;
    for (const TimedLyricLine& timed : lyrics.lines) {
        ++line;
        tables.LyricLines.push_back(timed.text);
        tables.SyllableTable.push_back(syllable(timed.startMs, timed.text, 0, line));
    }
    return finish(tables);
}

bool LyricTableFiller::mp3Sylt(const SyltEntries& entries, LyricTables& tables) {
    tables.clear();
    std::int32_t line = 0;
    std::int32_t column = 0;
    for (const SyltEntry& entry : entries.syllables()) {
        std::string text = LyricCase::upper(entry.text);
        const bool lineStarts = !text.empty() && text.front() == '/';
        if (lineStarts)
            text.erase(0, 1);
        // Line 0 never holds syllables: rows before the first marked line start line 1.
        if (lineStarts || line == 0) {
            ++line;
            column = 0;
            tables.LyricLines.emplace_back();
        }
        // The line takes its copy first, because the next statement moves the text into the
        // record.
        tables.LyricLines.back() += text;
        SyllableRecord record = syllable(entry.time, std::move(text), column, line);
        column += record.Length;
        tables.SyllableTable.push_back(std::move(record));
    }
    return finish(tables);
}

bool LyricTableFiller::fromLyrics3(const Lyrics3Block& block, LyricTables& tables) {
    // An unread block still goes through finish(), so the start record and display copy are
    // renewed.
    if (!block.read()) {
        tables.clear();
        return finish(tables);
    }
    return showLyrics(block.lyrics, tables);
}

// The Lyrics3 lines travel inside the choice already parsed, while the SYLT rows come separately
// in `sylt`.
bool LyricTableFiller::fromChoice(const LyricSourceOrder::Choice& choice, const SyltEntries& sylt,
                                  LyricTables& tables) {
    switch (choice.source) {
    case LyricSourceOrder::Source::Lyrics3:
        return showLyrics(choice.lyrics3, tables);
    case LyricSourceOrder::Source::Sylt:
        return mp3Sylt(sylt, tables);
    case LyricSourceOrder::Source::None:
        break;
    }
    tables.clear();
    return finish(tables);
}

} // namespace sonavel::core
