#include "core/midi/KaraokeText.h"

#include "core/midi/CodePageText.h"
#include "core/midi/LyricTables.h"
#include "engine/midi/SmfFile.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

using namespace sonavel::core;
using namespace sonavel::testsupport;

namespace {

// With the default tick length of 1.0, start times in milliseconds equal the ticks. The tables are
// taken by value, so a test can pass in an earlier song's result and get the new one back.
LyricTables tablesOf(const SmfWriter& song, double msPerTick = 1.0, LyricTables tables = {}) {
    KaraokeText::prepareWordsForDisplay(song.bytes(), msPerTick, tables);
    return tables;
}

// A song whose lyric events (meta 5) and text events (meta 1) are the given syllables.
SmfWriter songWith(const std::vector<std::string>& lyrics, const std::vector<std::string>& texts = {}) {
    SmfWriter writer(1, 96);
    auto& track = writer.addTrack();
    std::uint32_t tick = 10;
    for (const auto& t : lyrics)
        track.lyric(tick += 10, t);
    // Starting over puts the text events on the same ticks as the lyric events, so both kinds
    // begin at tick 20 and neither comes first in time.
    tick = 10;
    for (const auto& t : texts)
        track.text(tick += 10, t);
    return writer;
}

std::vector<std::string> repeated(const std::string& text, std::size_t count) {
    return std::vector<std::string>(count, text);
}

TEST(KaraokeText, TheKarHeaderAndLineMarksGiveTheSyllableAndLineTables) {
    const LyricTables t = tablesOf(karaokeSong(), 2.0);
    ASSERT_TRUE(t.HasLyrics);
    ASSERT_EQ(t.SyllableTable.size(), karaokeTexts().size() + 1);
    struct Row {
        const char* text;
        int column;
        int line;
    };
    const Row rows[] = {{"", 0, 1},      {"", 0, 1},     {"HEL", 0, 2}, {"LO ", 3, 2},
                        {"WORLD", 6, 2}, {"GOOD", 0, 3}, {"BYE|", 0, 4}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const SyllableRecord& r = t.SyllableTable[i + 1];
        EXPECT_EQ(r.Text, rows[i].text) << i;
        EXPECT_EQ(r.Column, rows[i].column) << i;
        EXPECT_EQ(r.Line, rows[i].line) << i;
        EXPECT_EQ(r.Length, static_cast<int>(std::string(rows[i].text).size()));
    }
    EXPECT_EQ(t.SyllableTable[3].StartMs, 240 * 2.0);
    EXPECT_EQ(t.SyllableTable[3].StampMs, t.SyllableTable[3].StartMs);
    EXPECT_EQ(t.LyricLines[1], "");
    EXPECT_EQ(t.LyricLines[2], "HELLO WORLD");
    EXPECT_EQ(t.LyricLines[3], "GOOD");
    EXPECT_EQ(t.LyricLines[4], "BYE|");
    EXPECT_EQ(t.LyricLines[5], "SING A SONG");
    EXPECT_EQ(t.LyricLines.back(), "LALALALA");
    EXPECT_EQ(t.SyllableTable[0].Length, 42);
    EXPECT_EQ(t.DisplayLines, t.LyricLines);
    EXPECT_EQ(t.LineCount, static_cast<int>(t.LyricLines.size()) - 1);
    EXPECT_TRUE(t.invariantsHold());
}

TEST(KaraokeText, LyricEventsOfBothFormatsTimeSyllablesByTheFirstTempo) {
    for (const int format : {0, 1}) {
        // About 5.2083 ms per tick, so a quarter note of 96 ticks lasts 500 ms. The first syllable
        // starts one quarter note in, the eleventh ten quarter notes later.
        const double msPerTick = 500000.0 / 96 / 1000;
        const LyricTables t = tablesOf(lyricSong(format), msPerTick);
        ASSERT_TRUE(t.HasLyrics);
        ASSERT_EQ(t.SyllableTable.size(), lyricSyllables().size() + 1);
        EXPECT_NEAR(t.SyllableTable[1].StartMs, 500.0, 1e-9);
        EXPECT_NEAR(t.SyllableTable[11].StartMs, 5500.0, 1e-9);
        // A syllable ending in "|" opens a line itself, and the next syllables join it.
        EXPECT_EQ(t.LyricLines,
                  (std::vector<std::string>{"", "TWINKLE TWINKLE ", "LITTLE ", "STAR|HOW I WONDER"}))
            << format;
        EXPECT_TRUE(t.invariantsHold());
    }
}

// Lyric events are used from six upwards. With fewer, text events are used, but only from 21
// upwards; 20 count as no lyrics at all.
TEST(KaraokeText, ChoosesLyricEventsThenTextEventsThenNothing) {
    struct Case {
        std::size_t lyrics, texts;
        bool hasLyrics;
        const char* first;
    };
    for (const Case c : {Case{6, 30, true, "LY"}, Case{5, 30, true, "TX"}, Case{5, 21, true, "TX"},
                         Case{5, 20, false, ""}, Case{0, 0, false, ""}}) {
        const LyricTables t = tablesOf(songWith(repeated("ly", c.lyrics), repeated("tx", c.texts)));
        EXPECT_EQ(t.HasLyrics, c.hasLyrics) << c.lyrics << "/" << c.texts;
        // Without lyrics there is no record 1 to look at, so the line count is tested first.
        EXPECT_EQ(t.LyricLines.size() > 1 ? t.SyllableTable[1].Text : "", c.first);
        if (!c.hasLyrics) {
            EXPECT_EQ(t.SyllableTable.size(), 1u);
            EXPECT_EQ(t.DisplayLines, std::vector<std::string>{""});
            EXPECT_EQ(t.LineCount, 0);
        }
    }
}

TEST(KaraokeText, TakesAtMost851Syllables) {
    const LyricTables t = tablesOf(songWith(repeated("la", 900)));
    EXPECT_EQ(t.SyllableTable.size(), 852u);
    EXPECT_EQ(t.LyricLines[1].size(), 851u * 2);
}

// Ten events are enough to be chosen as lyrics, so it is the empty one that turns the flag off.
// The start record and the seven syllables before it make eight entries.
TEST(KaraokeText, AnEmptySyllableEndsTheLyrics) {
    std::vector<std::string> lyrics = repeated("la", 10);
    lyrics[7] = "";
    const LyricTables t = tablesOf(songWith(lyrics));
    EXPECT_FALSE(t.HasLyrics);
    EXPECT_EQ(t.SyllableTable.size(), 8u); // the seven read before stay
    EXPECT_EQ(t.DisplayLines, std::vector<std::string>{""});
}

TEST(KaraokeText, LineMarkEdgeCases) {
    const LyricTables t =
        tablesOf(songWith({"one", "/", "two", "/three|", "four", "\\five", "<six", "s\xEBven"}));
    ASSERT_TRUE(t.HasLyrics);
    // Entry 0 is the start record, so s[n] is the nth syllable of the list above.
    const auto& s = t.SyllableTable;
    EXPECT_EQ(s[2].Text, ""); // "/" alone: a new line with an empty syllable
    EXPECT_EQ(s[2].Line, 2);
    EXPECT_EQ(s[2].Column, 0);
    EXPECT_EQ(s[3].Column, 0);
    EXPECT_EQ(s[4].Text, "THREE|"); // "/...|" moves two lines on; the one between stays empty
    EXPECT_EQ(s[4].Line, 4);
    EXPECT_EQ(t.LyricLines[3], "");
    EXPECT_EQ(s[5].Line, 4);
    // "THREE|" takes six columns, because the closing mark stays in the text.
    EXPECT_EQ(s[5].Column, 6);
    EXPECT_EQ(s[7].Text, "SIX");
    EXPECT_EQ(s[7].Line, 6);
    EXPECT_EQ(s[8].Text, "SËVEN"); // 8-bit e-diaeresis becomes a UTF-8 capital
    // Length counts characters: the accented capital is one here, though it takes two bytes in
    // UTF-8.
    EXPECT_EQ(s[8].Length, 5);
    EXPECT_EQ(s[8].Column, 3);
    EXPECT_TRUE(t.invariantsHold());
}

TEST(KaraokeText, AKarAfterASongWithLyricsStartsWithAnEmptyFirstLine) {
    LyricTables t = tablesOf(lyricSong(1));
    ASSERT_EQ(t.LyricLines[1], "TWINKLE TWINKLE ");
    t = tablesOf(karaokeSong(), 1.0, t);
    EXPECT_EQ(t.LyricLines[1], "");
    EXPECT_EQ(t.DisplayLines[1], "");
    EXPECT_EQ(t.SyllableTable.size(), karaokeTexts().size() + 1);
}

// A Standard MIDI File begins with "MThd"; these bytes begin like an MP3 tag. The refusal also
// empties the earlier song's tables down to the start record.
TEST(KaraokeText, AFileTheReaderRefusesHasNoLyrics) {
    LyricTables t = tablesOf(lyricSong(1));
    const std::vector<std::uint8_t> mp3{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(KaraokeText::prepareWordsForDisplay(mp3, 1.0, t));
    EXPECT_EQ(t.SyllableTable.size(), 1u);
    EXPECT_EQ(t.LineCount, 0);
}

TEST(CodePageText, CapitalsAndUtf8OfThe8BitCodePage) {
    EXPECT_EQ(CodePageText::upperUtf8("abc xyz"), "ABC XYZ");
    // Not a fixed shift: 0xFF and 0x9A have their capitals elsewhere in the Windows code page,
    // while the division sign and the sharp s stay as they are.
    EXPECT_EQ(CodePageText::upperUtf8("\xE0\xE8\xF9\xFF\x9A\xF7\xDF"), "ÀÈÙŸŠ÷ß");
    EXPECT_EQ(CodePageText::toUtf8("\x80"), "€");
}

} // namespace
