/*
 * Checks that lyrics from time-tagged text, SYLT rows and Lyrics3 blocks all end up in the same
 * table layout. Each case fills a LyricTables and passes it to expectTables(), which compares
 * syllables, lines and counts. Most cases start from previousSong(), so anything left over from an
 * earlier fill shows up as a failure. The SYLT and Lyrics3 cases mostly build file bytes and run
 * them through the real parsers first. The last test joins the choice of source to the filling.
 */
#include "core/lyrics/LyricTableFiller.h"
#include "core/midi/LyricTables.h"
#include "core/tags/Id3v2Reader.h"
#include "core/tags/Mp3TailTags.h"
#include "support/TagFixtures.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using testsupport::appendBytes;
using testsupport::Bytes;

struct Syl {
    double ms;
    std::string text;
    std::int32_t column;
    std::int32_t line;
};

void expectTables(const LyricTables& t, const std::vector<Syl>& syllables,
                  const std::vector<std::string>& lines, const std::string& name) {
    EXPECT_TRUE(t.invariantsHold()) << name;
    EXPECT_EQ(t.HasLyrics, !syllables.empty()) << name;
    // Entry 0 is a placeholder, so the table has one row more than there are syllables. The check
    // is fatal because the loop indexes by the expected size, but it ends only this helper, and
    // the calling test goes on with its next case.
    ASSERT_EQ(t.SyllableTable.size(), syllables.size() + 1) << name;
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        const SyllableRecord& r = t.SyllableTable[i + 1];
        EXPECT_EQ(r.StartMs, syllables[i].ms) << name << " syllable " << i + 1;
        // Both time fields have to hold the same value for every source tested here.
        EXPECT_EQ(r.StampMs, syllables[i].ms) << name << " syllable " << i + 1;
        EXPECT_EQ(r.Text, syllables[i].text) << name << " syllable " << i + 1;
        EXPECT_EQ(r.Column, syllables[i].column) << name << " syllable " << i + 1;
        EXPECT_EQ(r.Line, syllables[i].line) << name << " syllable " << i + 1;
    }
    std::vector<std::string> expectedLines{""};
    expectedLines.insert(expectedLines.end(), lines.begin(), lines.end());
    EXPECT_EQ(t.LyricLines, expectedLines) << name;
    EXPECT_EQ(t.DisplayLines, expectedLines) << name;
    // The count leaves the placeholder out: two lines give a LineCount of 2 but three entries in
    // LyricLines.
    EXPECT_EQ(t.LineCount, static_cast<std::int32_t>(lines.size())) << name;
}

// Tables that already hold another song's lyrics, so that every fill must start afresh.
LyricTables previousSong() {
    LyricTables t;
    // Three lines are more than many of the cases produce, so rows that were not cleared would
    // stay visible behind the new ones.
    LyricTableFiller::showLyrics("[00:01]Old one\r\n[00:02]Old two\r\n[00:03]Old three\r\n", t);
    return t;
}

TEST(LyricTableFiller, TimeTaggedTextGivesOneWholeLineSyllablePerTag) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<Syl> syllables;
        std::vector<std::string> lines;
    };
    // Only whole seconds count: [01:05.50] is 65 s, so 65000 ms, and the fraction is dropped. The
    // tag 01:05.500 with nine characters is refused. A line with two tags yields one syllable per
    // tag before sorting, which is why CHORUS appears at 10000 and again at 40000 with VERSE
    // between them.
    const Case cases[] = {
        {"one line", "[01:05.50]Hello\r\n", {{65000, "HELLO", 0, 1}}, {"HELLO"}},
        {"nine characters in the tag", "[01:05.500]Hello\r\n", {}, {}},
        {"out of order tags are shown in time order",
         "[00:30.00]Third\r\n[00:10.00]First\r\n[00:20.00]Second\r\n",
         {{10000, "FIRST", 0, 1}, {20000, "SECOND", 0, 2}, {30000, "THIRD", 0, 3}},
         {"FIRST", "SECOND", "THIRD"}},
        {"malformed lines are skipped without leaving gaps",
         "[ti:Title]\r\nplain words\r\n[1:02.00]short\r\n[00:0x]bad\r\n[00:01.00\r\n[00:05]Good\r\n",
         {{5000, "GOOD", 0, 1}},
         {"GOOD"}},
        {"a line with two tags is shown twice",
         "[00:10][00:40]Chorus\r\n[00:20]Verse\r\n",
         {{10000, "CHORUS", 0, 1}, {20000, "VERSE", 0, 2}, {40000, "CHORUS", 0, 3}},
         {"CHORUS", "VERSE", "CHORUS"}},
        {"a tag alone is an empty line",
         "[00:01]One\r\n[00:02]\r\n",
         {{1000, "ONE", 0, 1}, {2000, "", 0, 2}},
         {"ONE", ""}},
        {"the last line without CR LF is kept",
         "[00:01]One\r\n[00:02]Two",
         {{1000, "ONE", 0, 1}, {2000, "TWO", 0, 2}},
         {"ONE", "TWO"}},
        {"empty", "", {}, {}},
        {"blanks only", "   \r\n  ", {}, {}},
        {"no bracket", "Words without times\r\n", {}, {}},
    };
    for (const Case& c : cases) {
        LyricTables t = previousSong();
        // The result tells whether any syllable was found. Even when it is false the old song must
        // be gone, which expectTables() then verifies.
        EXPECT_EQ(LyricTableFiller::showLyrics(c.text, t), !c.syllables.empty()) << c.name;
        expectTables(t, c.syllables, c.lines, c.name);
    }
}

TEST(LyricTableFiller, SecondLyricFileReplacesTheFirst) {
    LyricTables t;
    LyricTableFiller::showLyrics("[00:01]A1\r\n[00:02]A2\r\n[00:03]A3\r\n", t);
    // The second text is shorter than the first, so a fill that only overwrote rows would leave A2
    // and A3 behind.
    LyricTableFiller::showLyrics("[00:04]B1\r\n", t);
    expectTables(t, {{4000, "B1", 0, 1}}, {"B1"}, "second file");
}

// The SYLT rows of a tag written with `syllables` (time stamps in `format`) in front of audio.
SyltEntries syltOf(const std::vector<testsupport::SyltSyllable>& syllables, std::uint8_t format = 2,
                   std::uint8_t encoding = 0) {
    testsupport::Id3v2Builder tag;
    tag.sylt(syllables, format, encoding);
    // The rows go through a real tag and Id3v2Reader, so the test covers text encoding and stamp
    // format as well as the filling.
    Bytes file = tag.bytes();
    appendBytes(file, testsupport::mpegFrames(4));
    return Id3v2Reader::parse(file).syltEntries;
}

TEST(LyricTableFiller, SyltRowsBecomeSyllablesOfTheirLines) {
    // Stamps are compared exactly, so the expected times are computed from the reader's own
    // constant instead of being typed in rounded.
    const double msPerFrame = Id3v2Reader::kDefaultMsPerFrame;
    struct Case {
        std::string name;
        SyltEntries entries;
        std::vector<Syl> syllables;
        std::vector<std::string> lines;
    };
    SyltEntries unmarked;
    unmarked.append({500, "no"});
    unmarked.append({700, " mark"});
    unmarked.append({900, "/next"});
    const Case cases[] = {
        {"line feed opens a line",
         syltOf({{"Hel", 1000}, {"lo", 2000}, {"\nWorld", 3000}}),
         {{1000, "HEL", 0, 1}, {2000, "LO", 3, 1}, {3000, "WORLD", 0, 2}},
         {"HELLO", "WORLD"}},
        {"no line feed is one line",
         syltOf({{"a ", 10}, {"b ", 20}, {"c", 30}}),
         {{10, "A ", 0, 1}, {20, "B ", 2, 1}, {30, "C", 4, 1}},
         {"A B C"}},
        {"accents in capitals, UTF-16",
         syltOf({{"perch\u00e8 ", 100}, {"s\u00ec", 200}}, 2, 1),
         {{100, "PERCH\u00c8 ", 0, 1}, {200, "S\u00cc", 7, 1}},
         {"PERCH\u00c8 S\u00cc"}},
        {"stamps in MPEG frames become milliseconds",
         syltOf({{"One", 10}, {"\nTwo", 20}}, 1),
         {{10 * msPerFrame, "ONE", 0, 1}, {20 * msPerFrame, "TWO", 0, 2}},
         {"ONE", "TWO"}},
        {"times out of order keep frame order",
         syltOf({{"late", 5000}, {" early", 1000}}),
         {{5000, "LATE", 0, 1}, {1000, " EARLY", 4, 1}},
         {"LATE EARLY"}},
        {"rows before the first mark start line 1",
         unmarked,
         {{500, "NO", 0, 1}, {700, " MARK", 2, 1}, {900, "NEXT", 0, 2}},
         {"NO MARK", "NEXT"}},
        {"no rows", SyltEntries{}, {}, {}},
    };
    for (const Case& c : cases) {
        LyricTables t = previousSong();
        EXPECT_EQ(LyricTableFiller::mp3Sylt(c.entries, t), !c.syllables.empty()) << c.name;
        expectTables(t, c.syllables, c.lines, c.name);
    }
}

// The tail of an MP3 file with a Lyrics3 block holding `lyrics` (none when empty).
Mp3TailTags tailWith(const std::string& lyrics) {
    Bytes file = testsupport::mpegFrames(2);
    if (!lyrics.empty())
        appendBytes(file, testsupport::lyrics3Block({{"IND", "10"}, {"LYR", lyrics}}));
    // The ID3v1 tag closes the file, with the Lyrics3 block directly in front of it.
    appendBytes(file, testsupport::id3v1Tag("Song", "Band", "440"));
    return Mp3TailTags::parse(file);
}

TEST(LyricTableFiller, Lyrics3BlockWithTimeTags) {
    struct Case {
        std::string name;
        std::string lyrics;
        std::vector<Syl> syllables;
        std::vector<std::string> lines;
    };
    // A bare line feed separates lines as well as CR LF does, and the lines are again put in time
    // order: B at 1000 comes before A at 2000. Untimed words count as no lyrics at all.
    const Case cases[] = {
        {"timed lyrics",
         "[00:01]Block one\r\n[00:03]Block two",
         {{1000, "BLOCK ONE", 0, 1}, {3000, "BLOCK TWO", 0, 2}},
         {"BLOCK ONE", "BLOCK TWO"}},
        {"line feeds only", "[00:02]A\n[00:01]B\n", {{1000, "B", 0, 1}, {2000, "A", 0, 2}}, {"B", "A"}},
        {"untimed lyrics", "Just the words\r\nof a song", {}, {}},
        {"no block", "", {}, {}},
    };
    for (const Case& c : cases) {
        LyricTables t = previousSong();
        EXPECT_EQ(LyricTableFiller::fromLyrics3(tailWith(c.lyrics).lyrics3, t), !c.syllables.empty())
            << c.name;
        expectTables(t, c.syllables, c.lines, c.name);
    }
}

TEST(LyricTableFiller, ChosenSourceOfAnMp3Song) {
    testsupport::Id3v2Builder tag;
    tag.sylt({{"Syn", 100}, {"ced", 200}});
    Bytes file = tag.bytes();
    appendBytes(file, testsupport::mpegFrames(3));
    const Id3v2Reader::Result id3v2 = Id3v2Reader::parse(file);
    // A copy, so that the same song is available with and without the block. Here the block ends
    // the file, with no ID3v1 tag after it.
    Bytes withBlock = file;
    appendBytes(withBlock, testsupport::lyrics3Block({{"LYR", "[00:09]From the block"}}));

    LyricTables t = previousSong();
    // The SYLT rows are passed along even when Lyrics3 is chosen, and must then have no effect.
    LyricTableFiller::fromChoice(LyricSourceOrder::choose(Mp3TailTags::parse(withBlock), id3v2),
                                 id3v2.syltEntries, t);
    expectTables(t, {{9000, "FROM THE BLOCK", 0, 1}}, {"FROM THE BLOCK"}, "lyrics3 first");

    // The same tables are filled again without a reset in between, so the line from the block has
    // to disappear.
    LyricTableFiller::fromChoice(LyricSourceOrder::choose(Mp3TailTags::parse(file), id3v2), id3v2.syltEntries,
                                 t);
    expectTables(t, {{100, "SYN", 0, 1}, {200, "CED", 3, 1}}, {"SYNCED"}, "sylt without a block");

    // A default Choice names no source. The tables must end up empty, although rows are on offer
    // and the previous fill left lyrics in them.
    LyricTableFiller::fromChoice(LyricSourceOrder::Choice{}, id3v2.syltEntries, t);
    expectTables(t, {}, {}, "none");
}

} // namespace
} // namespace sonavel::core
