/*
 * Checks what is read from the end of an MP3: the ID3v1 tag, the reference tuning taken from its
 * comment, and a Lyrics3 block. Test files are a few audio frames followed by the wanted parts,
 * since both tags are found by counting back from the end. The ID3v1 tag comes last when there is
 * one, with the lyrics block directly before it. Damage to the block must not cost the song its
 * ID3v1 tag.
 */
#include "core/tags/Mp3TailTags.h"
#include "core/tuning/ConvertedFile.h"
#include "support/AudioFixtures.h"
#include "support/TagFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using testsupport::appendBytes;
using testsupport::Bytes;
using testsupport::id3v1Tag;
using testsupport::lyrics3Block;

// Parts are appended in the order given, so the last one ends the file. An ID3v1 tag has to be
// passed last to be found.
Bytes song(std::initializer_list<Bytes> parts) {
    Bytes file = testsupport::mpegFrames(3);
    for (const Bytes& part : parts)
        appendBytes(file, part);
    return file;
}

TEST(Mp3TailTags, Id3v1CommentNamesTheReferenceTuning) {
    struct Case {
        const char* comment;
        std::optional<double> tuning;
        const char* text;
    };
    // The tuning is the number the comment starts with, and spaces are passed over, so " 4 32"
    // reads as 432. If the comment starts with letters there is no tuning, and its text becomes 0
    // even though a number follows later.
    for (const Case& c :
         {Case{"432", 432.0, "432"}, Case{"432 Hz", 432.0, "432"}, Case{" 4 32", 432.0, "432"},
          Case{"439.5", 439.5, "439.5"}, Case{"Hz 432", std::nullopt, "0"}, Case{"", std::nullopt, "0"}}) {
        const Mp3TailTags tags = Mp3TailTags::parse(song({id3v1Tag("Title", "Artist", c.comment)}));
        ASSERT_TRUE(tags.id3v1) << c.comment;
        EXPECT_EQ(tags.id3v1->title, "Title");
        EXPECT_EQ(tags.id3v1->artist, "Artist");
        EXPECT_EQ(tags.referenceTuning, c.tuning) << c.comment;
        EXPECT_EQ(tags.referenceTuningText, c.text) << c.comment;
        EXPECT_FALSE(tags.lyrics3.present());
    }
}

TEST(Mp3TailTags, RecognisesTheTuningOfOurOwnConvertedSongs) {
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("encoded.mp3"), testsupport::mpegFrames(8));
    // The source's comment is empty, so the 528 found later can only come from the value passed to
    // assemble, while the title has to be carried over from the source.
    testsupport::writeBytes(dir.file("source.mp3"), song({id3v1Tag("Song", "Band", "")}));
    std::string message;
    ASSERT_TRUE(ConvertedFile::assemble(dir.file("encoded.mp3"), dir.file("source.mp3"), dir.file("out.mp3"),
                                        "528", message))
        << message;
    std::string error;
    const auto tags = Mp3TailTags::read(dir.file("out.mp3"), error);
    ASSERT_TRUE(tags) << error;
    EXPECT_EQ(tags->referenceTuning, 528.0);
    EXPECT_EQ(tags->referenceTuningText, "528");
    EXPECT_EQ(tags->id3v1->title, "Song");
}

TEST(Mp3TailTags, ShortFileHasNoTagAndNoBlock) {
    // An ID3v1 tag takes 128 bytes, so 100 bytes can't hold one, and looking back that far would
    // pass the start of the data.
    const Mp3TailTags tags = Mp3TailTags::parse(Bytes(100, 'T'));
    EXPECT_FALSE(tags.id3v1);
    EXPECT_FALSE(tags.lyrics3.present());
    EXPECT_EQ(tags.referenceTuningText, "0");
}

TEST(Mp3TailTags, Lyrics3BeforeAnId3v1TagOrAtTheEnd) {
    // The blank before the first time tag and the blank and line end after the last word are
    // expected to be trimmed, while the line break between the two lines stays.
    const Bytes block = lyrics3Block({{"IND", "11"}, {"LYR", " [00:01]Hello\r\n[00:03]World \r\n"}});
    for (bool withId3v1 : {true, false}) {
        const Bytes file = withId3v1 ? song({block, id3v1Tag("T", "A", "432")}) : song({block});
        const Mp3TailTags tags = Mp3TailTags::parse(file);
        EXPECT_EQ(tags.id3v1.has_value(), withId3v1);
        ASSERT_TRUE(tags.lyrics3.read()) << tags.lyrics3.problem;
        EXPECT_EQ(tags.lyrics3.lyrics, "[00:01]Hello\r\n[00:03]World");
        EXPECT_TRUE(tags.lyrics3.lyricsTimed);
        ASSERT_EQ(tags.lyrics3.fields.size(), 2u);
        EXPECT_EQ(tags.lyrics3.fields[0].id, "IND");
        EXPECT_EQ(tags.lyrics3.fields[0].size, 2u);
    }
}

TEST(Mp3TailTags, Lyrics3WithoutTimeTags) {
    const Mp3TailTags tags = Mp3TailTags::parse(song({lyrics3Block({{"LYR", "Just words\r\nno times"}})}));
    ASSERT_TRUE(tags.lyrics3.read());
    EXPECT_EQ(tags.lyrics3.lyrics, "Just words\r\nno times");
    EXPECT_FALSE(tags.lyrics3.lyricsTimed);
}

TEST(Mp3TailTags, Lyrics3TextInLatin1BecomesUtf8) {
    // The single byte 0xE8 is the accented e in ISO-8859-1 and becomes two bytes in UTF-8.
    const Mp3TailTags tags = Mp3TailTags::parse(song({lyrics3Block({{"LYR", "Perch\xe8"}})}));
    EXPECT_EQ(tags.lyrics3.lyrics, "Perch\u00e8");
}

TEST(Mp3TailTags, DamagedLyrics3Blocks) {
    const Bytes good = lyrics3Block({{"LYR", "[00:01]Hi"}});
    // Overwrites bytes of a copy, starting the given distance from its end. The text must not be
    // longer than that distance, or the copy would run past the buffer.
    auto changed = [&](std::size_t fromEnd, const std::string& with) {
        Bytes b = good;
        std::copy(with.begin(), with.end(), b.end() - static_cast<std::ptrdiff_t>(fromEnd));
        return b;
    };
    struct Case {
        const char* name;
        Bytes block;
        Lyrics3Block::Status status;
    };
    // The block ends with six size digits and a nine-letter marker, so 15 from the end is the size
    // and 9 is the marker. A size of 11 leads back into the middle of the block, where the opening
    // word isn't found. LYRICSEND is the marker of the older format, which is recognised but not
    // treated as damage.
    const Case cases[] = {
        {"size with letters", changed(15, "0000A0"), Lyrics3Block::Status::Malformed},
        {"size too large", changed(15, "999999"), Lyrics3Block::Status::Malformed},
        {"size too small", changed(15, "000011"), Lyrics3Block::Status::Malformed},
        {"other version", changed(9, "LYRICSEND"), Lyrics3Block::Status::OtherVersion},
        {"field size past block", testsupport::bytesOf("LYRICSBEGINLYR00099abc000019LYRICS200"),
         Lyrics3Block::Status::Malformed},
        {"field size with letters", testsupport::bytesOf("LYRICSBEGINLYR0x003abc000019LYRICS200"),
         Lyrics3Block::Status::Malformed},
        {"bare trailer", testsupport::bytesOf("LYRICS200"), Lyrics3Block::Status::Malformed},
    };
    for (const Case& c : cases) {
        const Mp3TailTags tags = Mp3TailTags::parse(song({c.block, id3v1Tag("T", "A", "")}));
        EXPECT_EQ(tags.lyrics3.status, c.status) << c.name;
        EXPECT_TRUE(tags.id3v1) << c.name;
        // A problem text goes with Malformed alone; another version of the format leaves it empty.
        EXPECT_EQ(tags.lyrics3.problem.empty(), c.status != Lyrics3Block::Status::Malformed) << c.name;
    }
}

TEST(Mp3TailTags, ReadsOnlyTheTailOfALargeFile) {
    testsupport::TempDir dir;
    // Three megabytes of zeros push both tags far from the start, so they are found only by
    // working from the file's real end.
    Bytes file(3 << 20, 0);
    appendBytes(file, lyrics3Block({{"LYR", "[00:02]End"}}));
    appendBytes(file, id3v1Tag("Big", "File", "440"));
    testsupport::writeBytes(dir.file("big.mp3"), file);
    std::string error;
    const auto tags = Mp3TailTags::read(dir.file("big.mp3"), error);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->lyrics3.lyrics, "[00:02]End");
    EXPECT_EQ(tags->referenceTuningText, "440");
    // A file that can't be opened gives no result at all, unlike a file without tags, and the
    // error names it.
    EXPECT_FALSE(Mp3TailTags::read(dir.file("missing.mp3"), error));
    EXPECT_NE(error.find("missing.mp3"), std::string::npos);
}

} // namespace
} // namespace sonavel::core
