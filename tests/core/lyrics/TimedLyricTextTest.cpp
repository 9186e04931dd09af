/*
 * Checks how time-tagged lyric text is turned into timed lines in capitals, how such a file is
 * read and cleaned before parsing, and how letters are capitalised. File reading and parsing are
 * separate steps: the reader returns text with uniform line ends, and the parser takes that text
 * or any other string.
 */
#include "core/lyrics/TimedLyricText.h"
#include "core/lyrics/LyricCase.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

struct Expected {
    double ms;
    std::string text;
};

void expectLines(const TimedLyricText& lrc, const std::vector<Expected>& expected, const std::string& name) {
    ASSERT_EQ(lrc.lines.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lrc.lines[i].startMs, expected[i].ms) << name << " line " << i;
        EXPECT_EQ(lrc.lines[i].text, expected[i].text) << name << " line " << i;
    }
}

// Fractions of a second are dropped, so "01:05.50" gives 60 + 5 = 65 seconds, or 65000 ms. A line
// with two tags yields two entries, and the result is ordered by time, not by place in the text. A
// tag without words still yields an entry, with empty text.
TEST(TimedLyricText, TaggedLines) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<Expected> lines;
    };
    const Case cases[] = {
        {"one line", "[01:05.50]Hello\r\n", {{65000, "HELLO"}}},
        {"nine characters is no tag", "[01:05.500]Hello\r\n", {}},
        {"eight characters", "[01:05.50]A\r\n[02:00:00]B\r\n[03:00.123]C\r\n", {{65000, "A"}, {120000, "B"}}},
        {"no final line end", "[00:01.00]First\r\n[00:02.00]Last", {{1000, "FIRST"}, {2000, "LAST"}}},
        {"unix line ends", "[00:01]a\n[00:02]b\n", {{1000, "A"}, {2000, "B"}}},
        {"blanks around", "  [00:03.00]  Spaced words  \r\n", {{3000, "SPACED WORDS"}}},
        {"metadata tags are no times", "[ar:Artist]\r\n[ti:Title]\r\n[00:04.00]Sung\r\n", {{4000, "SUNG"}}},
        {"repeated line",
         "[00:10.00][00:30.00]Chorus\r\n[00:20.00]Verse\r\n",
         {{10000, "CHORUS"}, {20000, "VERSE"}, {30000, "CHORUS"}}},
        {"accents in capitals", "[00:05]perch\u00e8 cos\u00ec\r\n", {{5000, "PERCH\u00c8 COS\u00cc"}}},
        {"latin-1 bytes", "[00:05]citt\xe0\r\n", {{5000, "CITT\u00c0"}}},
        {"minutes not digits", "[1:05.00]Short minute\r\n", {}},
        {"untagged text", "Just words\r\nmore words\r\n", {}},
        {"empty", "", {}},
        {"unclosed bracket", "[00:01.00\r\n", {}},
        {"tag only", "[00:07.00]\r\n", {{7000, ""}}},
    };
    for (const Case& c : cases) {
        const TimedLyricText lrc = TimedLyricText::parse(c.text);
        expectLines(lrc, c.lines, c.name);
        EXPECT_EQ(lrc.hasTimeTags, !c.lines.empty()) << c.name;
    }
}

TEST(TimedLyricText, ReadFileKeepsNonBlankLinesWithCrLf) {
    testsupport::TempDir dir;
    {
        // The stream lives in its own block so that the file is closed, and its content written
        // out, before it is read back. Binary mode keeps the bare "\n" from being translated on
        // Windows.
        std::ofstream out(dir.file("LIRICA.LRC"), std::ios::binary);
        out << "[00:01.00]One\n   \n\n[00:02.00]Two\r\n[00:03.00]Three";
    }
    const auto text = TimedLyricText::readFile(dir.file("LIRICA.LRC"));
    // The optional is dereferenced below, so the test has to end here if the file was not read.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "[00:01.00]One\r\n[00:02.00]Two\r\n[00:03.00]Three\r\n");
    expectLines(TimedLyricText::parse(*text), {{1000, "ONE"}, {2000, "TWO"}, {3000, "THREE"}}, "file");
    EXPECT_FALSE(TimedLyricText::readFile(dir.file("syncro.LRC")));
}

TEST(LyricCase, CapitalsOfAsciiAndLatinLetters) {
    EXPECT_EQ(LyricCase::upper("abc xyz 123"), "ABC XYZ 123");
    EXPECT_EQ(LyricCase::upper("\u00e0\u00e8\u00e9\u00ec\u00f2\u00f9\u00e7\u00f1\u00f6"),
              "\u00c0\u00c8\u00c9\u00cc\u00d2\u00d9\u00c7\u00d1\u00d6");
    // The division sign U+00F7 lies among the small Latin-1 letters. Lowering every code there by
    // 0x20 would turn it into the multiplication sign.
    EXPECT_EQ(LyricCase::upper("\u00f7\u00df\u039b"), "\u00f7\u00df\u039b"); // no single capital
}

} // namespace
} // namespace sonavel::core
