#pragma once
// The 128-byte ID3v1 tag at the end of an MP3 file: read from a file, and built anew with a
// given comment (the converter names its target there). Fields are raw single-byte text
// (Windows-1252 in practice), kept as bytes. Pure value code; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sonavel::core {

class Id3v1Block {
public:
    static constexpr std::size_t kSize = 128;
    using Bytes = std::array<std::uint8_t, kSize>;

    std::string title, artist, album, year, comment;
    int track = 0;   // ID3v1.1 track number, 0 = none
    int genre = 255; // 255 = none

    // Parses the last 128 bytes of `path`; nullopt when they are no "TAG" block.
    static std::optional<Id3v1Block> read(const std::string& path);
    static std::optional<Id3v1Block> parse(const std::uint8_t* bytes);
    // The 128 bytes: fields cut to their widths and zero-padded; a track makes it ID3v1.1
    // (comment up to 28 bytes).
    Bytes bytes() const;
};

} // namespace sonavel::core
