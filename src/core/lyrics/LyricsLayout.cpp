#include "core/lyrics/LyricsLayout.h"

#include "core/midi/LyricTables.h"

namespace sonavel::core {

namespace {

// Byte offset of the character `characters` into UTF-8 `text` (its size when shorter).
std::size_t byteOffset(std::string_view text, std::int32_t characters) {
    std::size_t i = 0;
    for (std::int32_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == characters)
                return i;
            ++seen;
        }
    }
    return text.size();
}

// The sung part of `row`: everything up to the end of the syllable's occurrence found from
// its own column on. An empty syllable ends the sung part at its column.
std::string sungPart(std::string_view row, std::string_view syllable, std::int32_t column) {
    const std::size_t from = byteOffset(row, column < 0 ? 0 : column);
    const std::size_t at = syllable.empty() ? from : row.find(syllable, from);
    if (at == std::string_view::npos)
        return {};
    return std::string(row.substr(0, at + syllable.size()));
}

} // namespace

LyricsFrame LyricsLayout::typeItX5(const LyricTables& tables, std::int32_t CurrentLine,
                                   std::string_view syllableText, std::int32_t column) {
    LyricsFrame frame;
    frame.CurrentLine = CurrentLine;
    const std::int32_t c = CurrentLine < 0 ? 0 : CurrentLine;
    const std::int32_t pairStart = c / 2 * 2;
    frame.currentRow = c % 2;
    const auto& ys = c % 4 < 2 ? kUpperFirstRows : kLowerFirstRows;

    bool ended = false;
    for (std::size_t r = 0; r < frame.rows.size(); ++r) {
        LyricRow& row = frame.rows[r];
        row.y = ys[r];
        row.ink = r < 2 ? LyricInk::Current : LyricInk::Text;
        const std::int32_t line = pairStart + static_cast<std::int32_t>(r);
        if (ended)
            continue;
        if (line > tables.LineCount) {
            // Row A always shows its line; the first later row past the end shows the marker.
            if (r > 0) {
                row.text = kLyricsEndMarker;
                ended = true;
                continue;
            }
        }
        row.line = line;
        if (static_cast<std::size_t>(line) < tables.LyricLines.size() && line <= tables.LineCount)
            row.text = tables.LyricLines[static_cast<std::size_t>(line)];
    }

    LyricRow& current = frame.rows[static_cast<std::size_t>(frame.currentRow)];
    current.sung = sungPart(current.text, syllableText, column);
    if (frame.currentRow == 1) {
        frame.rows[0].ink = LyricInk::Highlight; // the pair's first line has been sung
        frame.rows[0].sung.clear();
    }
    return frame;
}

LyricsFrame LyricsLayout::forRecord(const LyricTables& tables, std::size_t record) {
    if (record >= tables.SyllableTable.size())
        return typeItX5(tables, 0, {}, 0);
    const SyllableRecord& s = tables.SyllableTable[record];
    return typeItX5(tables, s.Line, s.Text, s.Column);
}

LyricsFont LyricsLayout::SetLyricsFont() {
    return LyricsFont{};
}

std::int32_t LyricsLayout::fittedWidth(std::string_view text, std::int32_t panelWidth,
                                       const Measure& measure) {
    std::int32_t width = SetLyricsFont().width;
    while (width > 1 && measure(text, width) > panelWidth - kWidthMargin)
        --width;
    return width;
}

} // namespace sonavel::core
