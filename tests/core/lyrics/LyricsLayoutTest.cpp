/*
 * Checks the four-row lyric panel: what each row shows at a given point of a song, how a row is
 * narrowed to fit and which font is asked for. Small songs are built as tables, from time-tagged
 * text or from a list of syllables, then laid out from a line, syllable and column or from a
 * record number. Lines go in pairs: rows 0 and 1 hold the sung pair, rows 2 and 3 the one after
 * it. The two pairs trade the upper and lower half of the panel as the song moves on.
 */
#include "core/lyrics/LyricsLayout.h"
#include "core/lyrics/LyricClock.h"
#include "core/lyrics/LyricTableFiller.h"
#include "core/midi/LyricTables.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using Ink = LyricInk;
const std::string kMarker(LyricsLayout::kLyricsEndMarker);

// Lines "L1" ... "Ln", one syllable each, line k sung at k seconds.
LyricTables numberedLines(int n) {
    std::string text;
    for (int k = 1; k <= n; ++k)
        text +=
            "[00:" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "]L" + std::to_string(k) + "\r\n";
    LyricTables t;
    LyricTableFiller::showLyrics(text, t);
    return t;
}

// Syllables "/" marking line starts, at 1000 ms steps.
LyricTables syllableTables(const std::vector<std::string>& syllables) {
    SyltEntries entries;
    double ms = 0;
    // The time is raised before it is stored, so the first syllable starts at 1000 ms and not at
    // 0.
    for (const std::string& s : syllables)
        entries.append({ms += 1000, s});
    LyricTables t;
    LyricTableFiller::mp3Sylt(entries, t);
    return t;
}

struct Row {
    std::int32_t line;
    std::string text;
    Ink ink;
    // The front part of text, up to the end of the syllable being sung. It is empty outside the
    // current row: a finished line above is told apart by its Highlight ink instead.
    std::string sung;
    std::int32_t y;
};

void expectFrame(const LyricsFrame& f, int currentRow, const std::array<Row, 4>& rows,
                 const std::string& name) {
    EXPECT_EQ(f.currentRow, currentRow) << name;
    for (std::size_t r = 0; r < 4; ++r) {
        // The cast turns the sum back into a character, so rows 0 to 3 are reported as A to D.
        const std::string where = name + ", row " + static_cast<char>('A' + r);
        EXPECT_EQ(f.rows[r].line, rows[r].line) << where;
        EXPECT_EQ(f.rows[r].text, rows[r].text) << where;
        EXPECT_EQ(f.rows[r].ink, rows[r].ink) << where;
        EXPECT_EQ(f.rows[r].sung, rows[r].sung) << where;
        EXPECT_EQ(f.rows[r].y, rows[r].y) << where;
        EXPECT_EQ(f.rows[r].x, 0) << where;
    }
}

TEST(LyricsLayout, RowsOfTheSungPairAndTheNext) {
    const LyricTables nine = numberedLines(9);
    struct Case {
        std::string name;
        LyricTables tables;
        std::int32_t line;
        std::string syllable;
        // Characters of the line that come before the syllable. The text alone could not tell
        // repeated syllables apart.
        std::int32_t column;
        int currentRow;
        std::array<Row, 4> rows;
    };
    // The sung part ends at column plus syllable length, in characters. For the second "LA " that
    // is 3 + 3 = 6, giving "LA LA "; a search for the text would stop at the first one. For the
    // accented word it is 6 + 5 = 11, although each accented capital takes two bytes in UTF-8.
    // After the last line the marker appears once, and any row after it is blank.
    const Case cases[] = {
        {"last line of nine",
         nine,
         9,
         "L9",
         0,
         1,
         {{{8, "L8", Ink::Highlight, "", 40},
           {9, "L9", Ink::Current, "L9", 70},
           {-1, kMarker, Ink::Text, "", 130},
           {-1, "", Ink::Text, "", 160}}}},
        {"line 2 sings in the lower half",
         nine,
         2,
         "L2",
         0,
         0,
         {{{2, "L2", Ink::Current, "L2", 130},
           {3, "L3", Ink::Current, "", 160},
           {4, "L4", Ink::Text, "", 40},
           {5, "L5", Ink::Text, "", 70}}}},
        {"line 5 sings in the upper half again",
         nine,
         5,
         "L5",
         0,
         1,
         {{{4, "L4", Ink::Highlight, "", 40},
           {5, "L5", Ink::Current, "L5", 70},
           {6, "L6", Ink::Text, "", 130},
           {7, "L7", Ink::Text, "", 160}}}},
        {"start record previews the first lines",
         nine,
         0,
         "",
         0,
         0,
         {{{0, "", Ink::Current, "", 40},
           {1, "L1", Ink::Current, "", 70},
           {2, "L2", Ink::Text, "", 130},
           {3, "L3", Ink::Text, "", 160}}}},
        {"end marker in row B",
         numberedLines(2),
         2,
         "L2",
         0,
         0,
         {{{2, "L2", Ink::Current, "L2", 130},
           {-1, kMarker, Ink::Current, "", 160},
           {-1, "", Ink::Text, "", 40},
           {-1, "", Ink::Text, "", 70}}}},
        {"a syllable that occurs twice ends the highlight at its own occurrence",
         syllableTables({"/LA ", "LA ", "LA"}),
         1,
         "LA ",
         3,
         1,
         {{{0, "", Ink::Highlight, "", 40},
           {1, "LA LA LA", Ink::Current, "LA LA ", 70},
           {-1, kMarker, Ink::Text, "", 130},
           {-1, "", Ink::Text, "", 160}}}},
        {"a one-letter syllable right after its twin",
         syllableTables({"/A", "A", "A"}),
         1,
         "A",
         1,
         1,
         {{{0, "", Ink::Highlight, "", 40},
           {1, "AAA", Ink::Current, "AA", 70},
           {-1, kMarker, Ink::Text, "", 130},
           {-1, "", Ink::Text, "", 160}}}},
        {"accented text counts characters, not bytes",
         syllableTables({"/CITT\u00c0 ", "CITT\u00c0"}),
         1,
         "CITT\u00c0",
         6,
         1,
         {{{0, "", Ink::Highlight, "", 40},
           {1, "CITT\u00c0 CITT\u00c0", Ink::Current, "CITT\u00c0 CITT\u00c0", 70},
           {-1, kMarker, Ink::Text, "", 130},
           {-1, "", Ink::Text, "", 160}}}},
        {"no lyrics",
         LyricTables{},
         0,
         "",
         0,
         0,
         {{{0, "", Ink::Current, "", 40},
           {-1, kMarker, Ink::Current, "", 70},
           {-1, "", Ink::Text, "", 130},
           {-1, "", Ink::Text, "", 160}}}},
    };
    for (const Case& c : cases)
        expectFrame(LyricsLayout::typeItX5(c.tables, c.line, c.syllable, c.column), c.currentRow, c.rows,
                    c.name);
}

TEST(LyricsLayout, HighlightAdvancesSyllableBySyllable) {
    // Line 1 "HEL" "LO " "WORLD", line 2 "BYE".
    const LyricTables t = syllableTables({"/Hel", "lo ", "world", "/bye"});
    const std::vector<std::string> sung = {"HEL", "HELLO ", "HELLO WORLD"};
    // Counting starts at 1 because record 0 is the start record, which has no syllable.
    for (std::size_t k = 1; k <= 3; ++k) {
        const LyricsFrame f = LyricsLayout::forRecord(t, k);
        EXPECT_EQ(f.CurrentLine, 1);
        EXPECT_EQ(f.rows[1].sung, sung[k - 1]) << k;
        EXPECT_EQ(f.rows[0].ink, Ink::Highlight) << k;
    }
    const LyricsFrame bye = LyricsLayout::forRecord(t, 4);
    EXPECT_EQ(bye.CurrentLine, 2);
    EXPECT_EQ(bye.rows[0].text, "BYE");
    EXPECT_EQ(bye.rows[0].sung, "BYE");
    EXPECT_EQ(bye.rows[0].y, 130);
}

TEST(LyricsLayout, PagesTurnAtPairBoundaries) {
    // Played through the clock from the start of the run: which line stands in which half.
    const LyricTables t = numberedLines(5);
    LyricClock clock;
    std::int32_t sylIndex = 0;
    struct Page {
        std::int32_t currentLine;
        std::int32_t upperFirst; // line in the row at y 40
        std::int32_t lowerFirst; // line in the row at y 130 (-1: marker or empty)
    };
    const std::vector<Page> pages = {{0, 0, 2}, {1, 0, 2}, {2, 4, 2}, {3, 4, 2}, {4, 4, -1}, {5, 4, -1}};
    std::vector<Page> seen;
    // Thirteen ticks give six pages, because a tick between two records returns nothing.
    for (double ms = 0; ms <= 6000; ms += 500) {
        if (const auto record = clock.tick(sylIndex, t, ms)) {
            const LyricsFrame f = LyricsLayout::forRecord(t, *record);
            // The -2 is neither a line nor the -1 of a marker row, so a half with no row at the
            // expected height fails the comparison.
            Page page{f.CurrentLine, -2, -2};
            for (const LyricRow& row : f.rows) {
                if (row.y == 40)
                    page.upperFirst = row.line;
                if (row.y == 130)
                    page.lowerFirst = row.line;
            }
            seen.push_back(page);
        }
    }
    // Stops here on a different count, since the loop below indexes both lists by the same number.
    ASSERT_EQ(seen.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(seen[i].currentLine, pages[i].currentLine) << i;
        EXPECT_EQ(seen[i].upperFirst, pages[i].upperFirst) << i;
        EXPECT_EQ(seen[i].lowerFirst, pages[i].lowerFirst) << i;
    }
}

// The text may take the panel width less 10 pixels. The search starts at width 16 and goes down to
// the first width that fits, but not below 1.
TEST(LyricsLayout, RowsAreNarrowedToFitThePanel) {
    // A font whose characters are exactly as wide as the font width.
    const LyricsLayout::Measure measure = [](std::string_view text, std::int32_t width) {
        return static_cast<std::int32_t>(text.size()) * width;
    };
    struct Case {
        std::string text;
        std::int32_t panelWidth;
        std::int32_t width;
    };
    // With a panel of 201 the limit is 191: twelve characters need 192 at width 16 and 180 at
    // width 15, so 15 is the answer.
    const Case cases[] = {
        {"SHORT", 200, 16},              // 80 px fits
        {std::string(12, 'A'), 202, 16}, // 192 px fits 192 exactly
        {std::string(12, 'A'), 201, 15}, // narrowed by one
        {std::string(20, 'A'), 200, 9},  // 180 <= 190
        {std::string(500, 'A'), 200, 1}, // never fits: width 1, clipped
        {"", 100, 16},                   // nothing to fit
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricsLayout::fittedWidth(c.text, c.panelWidth, measure), c.width) << c.text.size();
}

// The requested width of 16 is also the width that fittedWidth returns for text that needs no
// narrowing.
TEST(LyricsLayout, FontRequest) {
    const LyricsFont f = LyricsLayout::SetLyricsFont();
    EXPECT_EQ(f.height, 32);
    EXPECT_EQ(f.width, 16);
    EXPECT_EQ(f.weight, 700);
    EXPECT_FALSE(f.italic || f.underline || f.strikeOut);
    EXPECT_EQ(f.faceName, "Tahoma");
}

} // namespace
} // namespace sonavel::core
