// Feeds arbitrary bytes to the time-tagged lyric text reader, fills the lyric tables from them
// and lays out the display of every syllable.
#include "core/lyrics/LyricTableFiller.h"
#include "core/lyrics/LyricsLayout.h"
#include "core/lyrics/TimedLyricText.h"
#include "core/midi/LyricTables.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sonavel::core;
    const auto lrc = TimedLyricText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t i = 1; i < lrc.lines.size(); ++i)
        if (lrc.lines[i].startMs < lrc.lines[i - 1].startMs)
            __builtin_trap(); // lines come out in time order
    LyricTables tables;
    LyricTableFiller::showLyrics(lrc, tables);
    if (!tables.invariantsHold() || tables.HasLyrics != !lrc.lines.empty())
        __builtin_trap();
    for (std::size_t k = 0; k < tables.SyllableTable.size(); ++k)
        for (const LyricRow& row : LyricsLayout::forRecord(tables, k).rows)
            if (row.text.compare(0, row.sung.size(), row.sung) != 0)
                __builtin_trap(); // the sung part is the start of its row
    return 0;
}
