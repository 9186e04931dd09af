#pragma once
// Builds the bytes of tagged MP3 files for the tag and lyric reader tests: ID3v2.3 tags frame by
// frame (text in ISO-8859-1 or UTF-16, COMM, WXXX, USLT, SYLT, APIC, padding, extended header,
// unsynchronisation), MPEG audio frames, Lyrics3 v2.00 blocks and ID3v1 tags.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sonavel::testsupport {

using Bytes = std::vector<std::uint8_t>;

// `utf8` in a tag text encoding: 0 ISO-8859-1, 1 UTF-16 little-endian with byte-order mark,
// 2 UTF-16 big-endian; a terminator (one or two zero bytes) when `terminate`.
Bytes encodeTagText(const std::string& utf8, std::uint8_t encoding, bool terminate);
Bytes bytesOf(const std::string& text);
void appendBytes(Bytes& to, const Bytes& more);

struct SyltSyllable {
    std::string text;
    std::uint32_t time = 0;
};

class Id3v2Builder {
public:
    // A frame as given; `formatFlags` is the second flag byte (0x80 compressed, 0x40 encrypted,
    // 0x20 grouped).
    Id3v2Builder& frame(const std::string& id, const Bytes& data, std::uint8_t formatFlags = 0);
    Id3v2Builder& text(const std::string& id, const std::string& value, std::uint8_t encoding = 0);
    Id3v2Builder& comment(const std::string& description, const std::string& value,
                          std::uint8_t encoding = 0);
    Id3v2Builder& link(const std::string& description, const std::string& url);
    Id3v2Builder& unsyncedLyrics(const std::string& description, const std::string& lyrics,
                                 std::uint8_t encoding = 0);
    // timestampFormat 1 = MPEG frames, 2 = milliseconds.
    Id3v2Builder& sylt(const std::vector<SyltSyllable>& syllables, std::uint8_t timestampFormat = 2,
                       std::uint8_t encoding = 0, const std::string& descriptor = "");
    Id3v2Builder& picture(const std::string& mime, std::uint8_t type, const std::string& description,
                          const Bytes& image);
    Id3v2Builder& padding(std::size_t bytes);
    // Extended header of size 6, or 10 with a CRC.
    Id3v2Builder& extendedHeader(bool withCrc);
    Id3v2Builder& unsynchronised();
    Id3v2Builder& majorVersion(std::uint8_t version);

    // Header and body; unsynchronised on the way when asked.
    Bytes bytes() const;

private:
    Bytes m_body;
    Bytes m_extended;
    std::size_t m_padding = 0;
    bool m_unsync = false;
    std::uint8_t m_version = 3;
};

// `count` MPEG-1 Layer III frames at 128 kbit/s and `sampleRate` (44100, 48000 or 32000), silent.
Bytes mpegFrames(int count, int sampleRate = 44100);
// A Lyrics3 v2.00 block of the given fields, "LYRICSBEGIN" to "LYRICS200".
Bytes lyrics3Block(const std::vector<std::pair<std::string, std::string>>& fields);
// A 128-byte ID3v1 tag.
Bytes id3v1Tag(const std::string& title, const std::string& artist, const std::string& comment);

} // namespace sonavel::testsupport
