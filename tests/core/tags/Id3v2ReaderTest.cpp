/*
 * Feeds tags built in memory to the ID3v2 parser and checks the song details, pictures, lyric rows
 * and problem text it returns. One large tag with many kinds of frame serves several tests, and
 * small tags isolate single rules such as line breaks in synchronised lyrics, frame flags or
 * damaged frames. Many of the small tags put a plain text frame after the special one, which shows
 * whether the walk through the frames continued at the right byte.
 */
#include "core/tags/Id3v2Reader.h"
#include "support/TagFixtures.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using testsupport::appendBytes;
using testsupport::Bytes;
using testsupport::Id3v2Builder;

// syllables() leaves out the empty spare row that rows() ends with, so these lists hold only what
// the tag contains.
std::vector<std::string> syllableTexts(const Id3v2Reader::Result& r) {
    std::vector<std::string> texts;
    for (const SyltEntry& e : r.syltEntries.syllables())
        texts.push_back(e.text);
    return texts;
}

std::vector<double> syllableTimes(const Id3v2Reader::Result& r) {
    std::vector<double> times;
    for (const SyltEntry& e : r.syltEntries.syllables())
        times.push_back(e.time);
    return times;
}

// A cover whose bytes hold the patterns unsynchronisation changes (0xFF then 0x00 or 0xE0+).
const Bytes kImage{0x89, 'P', 'N', 'G', 0xFF, 0x00, 0xFF, 0xE3, 0x12, 0xFF};

// The order of the calls is the order of the frames, and the checks on otherFrames depend on it.
// The tag is built anew at each call, so a test can alter its own copy.
Id3v2Builder fullTag() {
    Id3v2Builder tag;
    tag.text("TIT2", "Caff\u00e8 Notte")                      // ISO-8859-1
        .text("TPE1", "L\u00e9a \u039b\u03cd\u03c1\u03b1", 1) // UTF-16 with byte-order mark
        .text("TALB", "Album")
        .text("TYER", "1999")
        .text("TCON", "(17)")
        .text("TRCK", "3/12")
        .text("TCOM", "Composer")
        .comment("", "432 Hz")
        .link("", "https://example.org/a")
        .link("Home", "https://example.org/b")
        .unsyncedLyrics("", "Hello\r\nWorld")
        .sylt({{"Hel", 1000}, {"lo", 2000}, {"\nWorld", 3000}}, 2, 0, "Words")
        .picture("image/png", 3, "Cover", kImage)
        .text("TXXX", "user text")
        .text("TPE2", "Orchestra \u00e8", 1)
        .frame("PRIV", {'o', 'w', 'n', 0, 1, 2})
        .padding(256);
    return tag;
}

TEST(Id3v2Reader, ReadsEveryResultOfATag) {
    const Id3v2Reader::Result r = Id3v2Reader::parse(fullTag().bytes());
    EXPECT_TRUE(r.info.tagRead) << r.problem;
    EXPECT_EQ(r.info.title, "Caff\u00e8 Notte");
    EXPECT_EQ(r.info.artist, "L\u00e9a \u039b\u03cd\u03c1\u03b1");
    EXPECT_EQ(r.info.album, "Album");
    EXPECT_EQ(r.info.year, "1999");
    EXPECT_EQ(r.info.genreText, "(17)");
    EXPECT_EQ(r.info.trackNumber, 3);
    EXPECT_EQ(r.info.trackTotal, 12);
    EXPECT_EQ(r.info.composer, "Composer");
    EXPECT_EQ(r.info.comment, "432 Hz");
    // Links are joined with a bar, and one that has a description is shown as description, arrow
    // and address.
    EXPECT_EQ(Id3TagInfo::joined(r.info.links), "https://example.org/a|Home->https://example.org/b");
    EXPECT_EQ(r.info.unsyncedLyrics, "Hello\r\nWorld");
    // This text is put together from the synchronised syllables, not copied from the
    // unsynchronised frame: Hel and lo join, and the line feed before World becomes a CR LF pair.
    EXPECT_EQ(r.info.syncedLyricText, "Hello\r\nWorld");
    EXPECT_EQ(r.info.syltDescriptor, "Words");
    ASSERT_EQ(r.info.pictures.size(), 1u);
    const Id3Picture& cover = r.info.pictures[0];
    EXPECT_EQ(cover.typeName, "Front Cover");
    EXPECT_EQ(cover.mimeType, "image/png");
    EXPECT_EQ(cover.description, "Cover");
    ASSERT_EQ(cover.imageSize, kImage.size());
    // The picture isn't copied into the result, only located. Its offset counts from the first
    // byte of the parsed data, so cutting the same bytes out of the tag has to give the image
    // back.
    const Bytes tag = fullTag().bytes();
    EXPECT_EQ(Bytes(tag.begin() + cover.imageOffset, tag.begin() + cover.imageOffset + cover.imageSize),
              kImage);
    // frameOffset points at the frame's header, which starts with its four-letter ID, while
    // imageOffset points past the header and the description fields.
    EXPECT_EQ(std::string(tag.begin() + cover.frameOffset, tag.begin() + cover.frameOffset + 4), "APIC");
    ASSERT_EQ(r.info.otherFrames.size(), 3u);
    EXPECT_EQ(r.info.otherFrames[0].id, "TXXX");
    EXPECT_EQ(r.info.otherFrames[0].preview, "user text");
    EXPECT_EQ(r.info.otherFrames[1].preview, "Orchestra \u00e8");
    EXPECT_EQ(r.info.otherFrames[2].id, "PRIV");
    EXPECT_EQ(r.info.otherFrames[2].size, 6u);
    // The preview leaves out the first byte of the frame, where text frames keep their encoding,
    // and turns the bytes 0, 1 and 2 into spaces. Six bytes of content therefore give five
    // characters.
    EXPECT_EQ(r.info.otherFrames[2].preview, "wn   ");
}

TEST(Id3v2Reader, SyltRowsMarkLineStartsAndKeepASpareRow) {
    const Id3v2Reader::Result r = Id3v2Reader::parse(fullTag().bytes());
    ASSERT_TRUE(r.hasSylt);
    EXPECT_EQ(syllableTexts(r), (std::vector<std::string>{"/Hel", "lo", "/World"}));
    EXPECT_EQ(syllableTimes(r), (std::vector<double>{1000, 2000, 3000}));
    // Three syllables and one empty row at the end make four.
    ASSERT_EQ(r.syltEntries.rows().size(), 4u);
    EXPECT_EQ(r.syltEntries.rows().back().text, "");
    EXPECT_EQ(r.info.syltLines, (std::vector<std::string>{"Hello", "World"}));
}

TEST(Id3v2Reader, SyltLineEndAfterASyllableStartsTheNextLine) {
    Id3v2Builder tag;
    tag.sylt({{"One\n", 10}, {"Two", 20}, {"Three\n", 30}});
    const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
    // The line feed belongs to the end of One, so the slash moves to the syllable after it. The
    // feed after Three has no syllable to mark and adds neither a row nor an empty line.
    EXPECT_EQ(syllableTexts(r), (std::vector<std::string>{"/One", "/Two", "Three"}));
    EXPECT_EQ(r.info.syltLines, (std::vector<std::string>{"One", "TwoThree"}));
    EXPECT_EQ(r.info.syncedLyricText, "One\r\nTwoThree");
}

TEST(Id3v2Reader, SyltWithoutLineFeedsIsOneLine) {
    Id3v2Builder tag;
    tag.sylt({{"a", 1}, {"b", 2}, {"c", 3}});
    const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
    EXPECT_EQ(r.info.syltLines, (std::vector<std::string>{"abc"}));
    // The first syllable gets its slash even when the tag has no line feed at all.
    EXPECT_EQ(syllableTexts(r), (std::vector<std::string>{"/a", "b", "c"}));
}

TEST(Id3v2Reader, SyltInUtf16WithByteOrderMarks) {
    Id3v2Builder tag;
    // Encoding 1 is UTF-16, where each text carries its own byte-order mark. The line feed of the
    // second syllable is a two-byte unit after that mark and must still be found.
    tag.sylt({{"Cant\u00f2", 500}, {"\n\u00absi\u00bb", 900}}, 2, 1, "Testo");
    const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
    EXPECT_TRUE(r.info.tagRead) << r.problem;
    EXPECT_EQ(r.info.syltDescriptor, "Testo");
    EXPECT_EQ(syllableTexts(r), (std::vector<std::string>{"/Cant\u00f2", "/\u00absi\u00bb"}));
    EXPECT_EQ(syllableTimes(r), (std::vector<double>{500, 900}));
}

TEST(Id3v2Reader, SyltInMpegFramesTurnsIntoMillisecondsOfTheSongsFrames) {
    // 48 kHz Layer III: 1152 samples = 24 ms a frame.
    Id3v2Builder tag;
    // Timestamp format 1 counts MPEG frames instead of milliseconds, so the stamp 125 at 24 ms a
    // frame has to become 3000 ms.
    tag.sylt({{"One", 0}, {"Two", 125}}, 1);
    Bytes file = tag.bytes();
    // The frame length depends on the sample rate, which the parser takes from the audio that
    // follows the tag.
    appendBytes(file, testsupport::mpegFrames(4, 48000));
    const Id3v2Reader::Result r = Id3v2Reader::parse(file);
    EXPECT_EQ(r.syltTimestampFormat, SyltFrame::kMpegFrames);
    EXPECT_DOUBLE_EQ(r.syltMsPerFrame, 24.0);
    EXPECT_EQ(syllableTimes(r), (std::vector<double>{0, 3000}));

    // Without audio after the tag the common 44.1 kHz frame length is assumed.
    const Id3v2Reader::Result bare = Id3v2Reader::parse(tag.bytes());
    // At 44100 Hz a frame lasts about 26.12 ms, so frame 125 falls near 3265.3 ms.
    EXPECT_NEAR(bare.syltEntries.syllables()[1].time, 125 * 1152 * 1000.0 / 44100, 1e-9);
}

TEST(Id3v2Reader, UnsynchronisedTagReadsLikeThePlainOne) {
    Id3v2Builder plain = fullTag();
    Id3v2Builder unsynced = fullTag();
    unsynced.unsynchronised();
    const Bytes unsyncedBytes = unsynced.bytes();
    // If the sizes were equal, nothing would have been stuffed and the comparison below would
    // prove nothing.
    ASSERT_NE(unsyncedBytes.size(), plain.bytes().size()); // the cover's 0xFF bytes were stuffed
    const Id3v2Reader::Result a = Id3v2Reader::parse(plain.bytes());
    const Id3v2Reader::Result b = Id3v2Reader::parse(unsyncedBytes);
    EXPECT_TRUE(b.unsynchronised);
    EXPECT_TRUE(b.info.tagRead) << b.problem;
    EXPECT_EQ(b.info.title, a.info.title);
    EXPECT_EQ(b.info.artist, a.info.artist);
    EXPECT_EQ(syllableTexts(b), syllableTexts(a));
    ASSERT_EQ(b.info.pictures.size(), 1u);
    // The size must be that of the restored image, without the zero bytes that were inserted into
    // the tag.
    EXPECT_EQ(b.info.pictures[0].imageSize, kImage.size());
}

TEST(Id3v2Reader, ExtendedHeaderOfSixOrTenBytesIsSkipped) {
    for (bool crc : {false, true}) {
        Id3v2Builder tag;
        // The checksum makes the extended header four bytes longer. If the parser skipped the
        // wrong length, it would look for the first frame in the middle of other data and miss the
        // title.
        tag.padding(32).extendedHeader(crc).text("TIT2", "After");
        const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
        EXPECT_TRUE(r.extendedHeader);
        EXPECT_TRUE(r.info.tagRead) << r.problem;
        EXPECT_EQ(r.info.title, "After") << "crc " << crc;
    }
}

TEST(Id3v2Reader, OtherMajorVersionsGiveNoResults) {
    // Only version 2.3 is read. The tag is still reported as present, with a problem text, so a
    // caller can tell an unsupported tag from a file without one.
    for (std::uint8_t version : {2, 4}) {
        Id3v2Builder tag;
        tag.majorVersion(version).text("TIT2", "Title");
        const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
        EXPECT_TRUE(r.present);
        EXPECT_FALSE(r.info.tagRead);
        EXPECT_EQ(r.info.title, "");
        EXPECT_NE(r.problem.find("not read"), std::string::npos);
    }
}

TEST(Id3v2Reader, CompressedAndEncryptedFramesAreSkippedWithoutLosingTheNext) {
    Id3v2Builder tag;
    // In the second flag byte of a 2.3 frame, 0x80 means compressed and 0x40 encrypted. The
    // frame's size is still readable, so the walk can step over the content, and the tag counts as
    // read.
    tag.frame("TIT2", {0, 'x', 'y', 'z'}, 0x80).frame("TALB", {0, 'q'}, 0x40).text("TPE1", "Next");
    const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
    EXPECT_TRUE(r.info.tagRead);
    EXPECT_EQ(r.info.title, "");
    EXPECT_EQ(r.info.album, "");
    EXPECT_EQ(r.info.artist, "Next");
}

TEST(Id3v2Reader, LongTextFrameIsReadWholeAndTheNextFollows) {
    // With the encoding byte in front, 299 characters make a frame body of 300 bytes. That is more
    // than one size byte can state, so the upper size bytes have to be used as well.
    const std::string long300(299, 'x');
    Id3v2Builder tag;
    tag.text("TIT2", long300).text("TPE1", "Next");
    const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
    EXPECT_EQ(r.info.title, long300);
    EXPECT_EQ(r.info.artist, "Next");
}

TEST(Id3v2Reader, TrackNumberAndTotal) {
    struct Case {
        const char* text;
        int number, total;
    };
    // Number and total are judged separately: 7/x keeps the 7 and loses only the total. A value
    // that isn't accepted, like 300, gives 0, and none of these texts stops the frames after it
    // from being read.
    for (const Case& c :
         {Case{"3/12", 3, 12}, Case{"12", 12, 0}, Case{"A/B", 0, 0}, Case{"300", 0, 0}, Case{"7/x", 7, 0}}) {
        Id3v2Builder tag;
        tag.text("TRCK", c.text).text("TIT2", "still read");
        const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
        EXPECT_EQ(r.info.trackNumber, c.number) << c.text;
        EXPECT_EQ(r.info.trackTotal, c.total) << c.text;
        EXPECT_EQ(r.info.title, "still read") << c.text;
    }
}

TEST(Id3v2Reader, PictureTypeNames) {
    // Type 20 is the last one with a name of its own, and 21 checks that a number beyond the list
    // falls back to Other. The first entry spells out the pair type so that the braced entries
    // after it can convert to it.
    for (auto [type, name] : {std::pair<int, const char*>{0, "Other"},
                              {3, "Front Cover"},
                              {17, "A Bright Colored Fish???"},
                              {20, "Publisher Logo"},
                              {21, "Other"}}) {
        Id3v2Builder tag;
        tag.picture("image/jpeg", static_cast<std::uint8_t>(type), "", {1, 2, 3});
        const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
        ASSERT_EQ(r.info.pictures.size(), 1u);
        EXPECT_EQ(r.info.pictures[0].typeName, name) << type;
    }
}

TEST(Id3v2Reader, CommentOrLinkWithoutTerminatorEndsTheWalkKeepingEarlierResults) {
    for (const char* id : {"COMM", "WXXX"}) {
        Id3v2Builder tag;
        // After the encoding byte the content has no zero byte, so the end of the description
        // can't be found. The parser gives up there: the title before the frame stays, the artist
        // after it isn't read, and the problem text names the frame.
        tag.text("TIT2", "Kept").frame(id, {0, 'e', 'n', 'g', 'x'}).text("TPE1", "Lost");
        const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
        EXPECT_FALSE(r.info.tagRead) << id;
        EXPECT_EQ(r.info.title, "Kept");
        EXPECT_EQ(r.info.artist, "");
        EXPECT_NE(r.problem.find(id), std::string::npos) << r.problem;
    }
}

TEST(Id3v2Reader, DescribedCommentsDoNotHideTheSongsComment) {
    Id3v2Builder tag;
    // The described comment comes second, so a reader that simply kept the last comment would
    // return its text instead of 432.
    tag.comment("", "432").comment("iTunNORM", " 0000 0001");
    EXPECT_EQ(Id3v2Reader::parse(tag.bytes()).info.comment, "432");
}

TEST(Id3v2Reader, NoTagAtAll) {
    const Id3v2Reader::Result r = Id3v2Reader::parse(testsupport::mpegFrames(2));
    EXPECT_FALSE(r.present);
    EXPECT_FALSE(r.info.tagRead);
    EXPECT_FALSE(r.hasSylt);
    // Even without a tag the row list holds its one empty spare row, so it is never empty here.
    EXPECT_EQ(r.syltEntries.rows().size(), 1u);
}

} // namespace
} // namespace sonavel::core
