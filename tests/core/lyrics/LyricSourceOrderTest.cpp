/*
 * Checks which lyrics win when an MP3 file carries more than one kind. choiceFor() assembles a
 * complete file in memory, parses its tail and its leading tag separately, and hands both results
 * to LyricSourceOrder::choose(). A Lyrics3 block counts only if it has time tags; otherwise a SYLT
 * frame is used, and failing that there is no source.
 */
#include "core/lyrics/LyricSourceOrder.h"
#include "support/TagFixtures.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using testsupport::appendBytes;
using testsupport::Bytes;
using Source = LyricSourceOrder::Source;

// A song file with an optional SYLT frame in front and an optional Lyrics3 block at the end.
LyricSourceOrder::Choice choiceFor(bool sylt, const std::string& lyrics3) {
    testsupport::Id3v2Builder tag;
    tag.text("TIT2", "Song");
    if (sylt)
        tag.sylt({{"Syn", 100}, {"ced", 200}});
    Bytes file = tag.bytes();
    appendBytes(file, testsupport::mpegFrames(3));
    // An empty string leaves the block out altogether rather than adding an empty one.
    if (!lyrics3.empty())
        appendBytes(file, testsupport::lyrics3Block({{"IND", "11"}, {"LYR", lyrics3}}));
    appendBytes(file, testsupport::id3v1Tag("Song", "Band", "440"));
    return LyricSourceOrder::choose(Mp3TailTags::parse(file), Id3v2Reader::parse(file));
}

TEST(LyricSourceOrder, TimedLyrics3ComesFirstThenSylt) {
    struct Case {
        const char* name;
        bool sylt;
        std::string lyrics3;
        Source source;
    };
    const Case cases[] = {
        {"both", true, "[00:01]Block", Source::Lyrics3},
        {"lyrics3 only", false, "[00:01]Block", Source::Lyrics3},
        {"sylt only", true, "", Source::Sylt},
        {"untimed lyrics3 gives way to sylt", true, "words only", Source::Sylt},
        {"untimed lyrics3 alone", false, "words only", Source::None},
        {"neither", false, "", Source::None},
    };
    for (const Case& c : cases) {
        const LyricSourceOrder::Choice choice = choiceFor(c.sylt, c.lyrics3);
        EXPECT_EQ(choice.source, c.source) << c.name;
        if (c.source == Source::Lyrics3) {
            // Fatal, because the next lines read element 0. The chosen lines arrive already
            // parsed: [00:01] has become 1000 ms and the text is in capitals.
            ASSERT_EQ(choice.lyrics3.lines.size(), 1u) << c.name;
            EXPECT_EQ(choice.lyrics3.lines[0].text, "BLOCK");
            EXPECT_EQ(choice.lyrics3.lines[0].startMs, 1000);
        }
    }
}

} // namespace
} // namespace sonavel::core
