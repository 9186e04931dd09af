/*
 * Damages ID3v2 tags in memory and checks what the reader still hands back. Id3v2Builder writes a
 * well-formed tag, a test overwrites or appends bytes, and Id3v2Reader returns a Result whose info
 * and syltEntries keep what was read before the damage. Damage to the tag's structure clears
 * tagRead and fills problem, while damage inside one frame's content leaves tagRead set. A long
 * LRC text and noisy MP3 tails are checked as well.
 */
#include "core/lyrics/TimedLyricText.h"
#include "core/tags/Id3v2Reader.h"
#include "core/tags/Mp3TailTags.h"
#include "support/AudioFixtures.h"
#include "support/TagFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using testsupport::appendBytes;
using testsupport::Bytes;
using testsupport::Id3v2Builder;

// A tag whose header is rewritten to claim `size` bytes after it.
Bytes withClaimedSize(Bytes tag, std::uint32_t size) {
    // The size sits in bytes 6 to 9, seven bits each with the highest first, so the top bit of
    // each byte stays clear. A size of 200 is 1 * 128 + 72 and becomes 0, 0, 1, 72.
    for (int i = 0; i < 4; ++i)
        tag[6 + i] = static_cast<std::uint8_t>((size >> (21 - 7 * i)) & 0x7F);
    return tag;
}

TEST(TagBadInput, FrameSizePastTheTagEndStopsTheWalkKeepingEarlierFrames) {
    Id3v2Builder tag;
    tag.text("TIT2", "Kept").frame("TPE1", Bytes(40, 'x'));
    Bytes bytes = tag.bytes();
    // Index 32 skips the 10-byte tag header, the 15 bytes of TIT2 (10 of frame header, one for the
    // encoding, four letters) and 7 bytes of TPE1, landing on the last byte of its size. The size
    // goes from 40 to 127, more than the tag has left.
    bytes[10 + 15 + 7] = 0x7F; // TPE1 now claims 0x7F.. bytes
    const Id3v2Reader::Result r = Id3v2Reader::parse(bytes);
    EXPECT_FALSE(r.info.tagRead);
    EXPECT_EQ(r.info.title, "Kept");
    EXPECT_EQ(r.info.artist, "");
    EXPECT_NE(r.problem.find("TPE1"), std::string::npos) << r.problem;
}

TEST(TagBadInput, HugeTagSizeOnASmallFileReadsWhatIsThere) {
    Id3v2Builder tag;
    tag.text("TIT2", "Small").sylt({{"La", 10}});
    Bytes bytes = withClaimedSize(tag.bytes(), (1u << 28) - 1);
    bytes.resize(1024, 0xAA); // no padding: the rest is no frame
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("small.mp3"), bytes);
    std::string error;
    const auto r = Id3v2Reader::read(dir.file("small.mp3"), error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->tagSize, (1u << 28) - 1);
    EXPECT_FALSE(r->info.tagRead);
    EXPECT_EQ(r->info.title, "Small");
    EXPECT_EQ(r->syltEntries.syllables().size(), 1u);
    EXPECT_FALSE(r->problem.empty());

    // Zeros after the frames are padding, even when the file is shorter than the tag claims.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(tag.bytes().size()), bytes.end(), 0);
    // The header still claims 268435455 bytes; only the filler changed from 0xAA to 0, so the
    // filler alone decides between a problem and a good read.
    const Id3v2Reader::Result padded = Id3v2Reader::parse(bytes);
    EXPECT_TRUE(padded.info.tagRead) << padded.problem;
}

TEST(TagBadInput, SyltWithoutTerminatorOrCutInsideATimeStampKeepsTheSyllablesBefore) {
    Bytes data{0, 'e', 'n', 'g', 2, 1, 0};
    appendBytes(data, testsupport::encodeTagText("Ok", 0, true));
    appendBytes(data, {0, 0, 0, 50});
    Bytes cutStamp = data;
    // A whole text with its zero, then two of the four time stamp bytes.
    appendBytes(cutStamp, {'B', 'a', 'd', 0, 0, 0});
    Bytes noTerminator = data;
    appendBytes(noTerminator, Bytes(5000, 'z'));
    for (const Bytes& frame : {cutStamp, noTerminator}) {
        Id3v2Builder tag;
        tag.frame("SYLT", frame).text("TIT2", "After");
        const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
        EXPECT_TRUE(r.info.tagRead) << r.problem;
        ASSERT_EQ(r.syltEntries.syllables().size(), 1u);
        EXPECT_EQ(r.syltEntries.syllables()[0].text, "/Ok");
        EXPECT_EQ(r.info.title, "After");
    }
    // A descriptor without its end gives no syllables at all.
    Id3v2Builder bare;
    bare.frame("SYLT", {0, 'e', 'n', 'g', 2, 1, 'd', 'e', 's', 'c'});
    const Id3v2Reader::Result r = Id3v2Reader::parse(bare.bytes());
    EXPECT_TRUE(r.hasSylt);
    EXPECT_TRUE(r.syltEntries.syllables().empty());
}

TEST(TagBadInput, OddLengthUtf16DropsTheOddByte) {
    Bytes data{1, 0xFF, 0xFE, 'H', 0, 'i', 0, '!'};
    Id3v2Builder tag;
    // TPE1 holds half a byte order mark; with the odd byte dropped nothing is left, which gives an
    // empty artist and not a problem.
    tag.frame("TIT2", data).frame("TPE1", {1, 0xFF});
    const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
    EXPECT_TRUE(r.info.tagRead);
    EXPECT_EQ(r.info.title, "Hi");
    EXPECT_EQ(r.info.artist, "");
}

TEST(TagBadInput, LoneSurrogateBecomesAReplacementCharacter) {
    Id3v2Builder tag;
    // The bytes 0x00 0xD8 are 0xD800 in little-endian order, a high surrogate with no low one
    // after it. Only that unit is replaced; the x survives.
    tag.frame("TIT2", {1, 0xFF, 0xFE, 0x00, 0xD8, 'x', 0});
    EXPECT_EQ(Id3v2Reader::parse(tag.bytes()).info.title, "\uFFFDx");
}

TEST(TagBadInput, TenThousandSyllables) {
    std::vector<testsupport::SyltSyllable> syllables;
    for (std::uint32_t i = 0; i < 10000; ++i)
        syllables.push_back({(i % 8 == 0 ? "\nla" : "la"), i * 100});
    Id3v2Builder tag;
    tag.sylt(syllables);
    const Id3v2Reader::Result r = Id3v2Reader::parse(tag.bytes());
    ASSERT_EQ(r.syltEntries.syllables().size(), 10000u);
    EXPECT_EQ(r.syltEntries.rows().size(), 10001u);
    EXPECT_EQ(r.syltEntries.syllables()[9999].time, 999900);
    EXPECT_EQ(r.info.syltLines.size(), 1250u);

    std::string lrc;
    // Minutes run from 10 to 99 and start again, so stamps repeat and go backwards; lines with
    // equal stamps must all be kept.
    for (int i = 0; i < 10000; ++i)
        lrc += "[" + std::to_string(10 + i % 90) + ":00.00]line\r\n";
    EXPECT_EQ(TimedLyricText::parse(lrc).lines.size(), 10000u);
}

TEST(TagBadInput, ExtendedHeaderOrSizeFieldsThatMakeNoSense) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes extended = Id3v2Builder().text("TIT2", "x").extendedHeader(false).bytes();
    extended[10] = 0x7F; // extended header size far past the tag
    Bytes notSyncSafe = Id3v2Builder().text("TIT2", "x").bytes();
    notSyncSafe[9] |= 0x80;
    Bytes badName = Id3v2Builder().frame("ti t", {0, 'x'}).bytes();
    Bytes shortHeader = Id3v2Builder().text("TIT2", "x").bytes();
    appendBytes(shortHeader, {'T', 'P'});
    // The claimed size has to take in the two added bytes, or they would lie past the tag's end
    // and not count as a cut frame header.
    shortHeader = withClaimedSize(shortHeader, static_cast<std::uint32_t>(shortHeader.size() - 10));
    const Case cases[] = {{"extended header", extended},
                          {"size not sync-safe", notSyncSafe},
                          {"frame name", badName},
                          {"frame header cut short", shortHeader},
                          {"header only", Bytes{'I', 'D', '3', 3, 0}}};
    for (const Case& c : cases) {
        const Id3v2Reader::Result r = Id3v2Reader::parse(c.bytes);
        EXPECT_FALSE(r.info.tagRead) << c.name;
        EXPECT_FALSE(r.problem.empty()) << c.name;
    }
}

TEST(TagBadInput, RandomBytesGiveAClearResult) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Bytes noise = testsupport::randomBytes(64 + seed * 37, seed);
        // The size field 0, 0, 8, 0 means 8 * 128 = 1024 bytes. The noise is 989 bytes long at
        // seed 25 and 1026 at seed 26, so the tag is cut short in the first 25 rounds. The flags
        // byte cycles through 0x40, 0x80, 0xC0 and 0.
        Bytes tag = {
            'I', 'D', '3', 3, static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed * 0x40),
            0,   0,   8,   0};
        appendBytes(tag, noise);
        const Id3v2Reader::Result r = Id3v2Reader::parse(tag);
        EXPECT_EQ(r.info.tagRead, r.problem.empty()) << seed;
        Bytes tail = noise;
        appendBytes(tail, testsupport::bytesOf("000100LYRICS200"));
        // The tail claims a 100-byte block, which fits even the shortest noise of 101 bytes, yet
        // random content must not pass as Read.
        EXPECT_NE(Mp3TailTags::parse(tail).lyrics3.status, Lyrics3Block::Status::Read) << seed;
    }
}

} // namespace
} // namespace sonavel::core
