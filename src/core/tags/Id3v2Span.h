#pragma once
// Finds the ID3v2 tag at the start of an MP3 file and hands back its bytes unchanged (header,
// frames, padding and footer), so a converted copy can carry the same tag. Does not parse
// frames. Pure file reading; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonavel::core {

class Id3v2Span {
public:
    static constexpr std::size_t kHeaderSize = 10;
    // Total size of the tag that `header` (its first 10 bytes) starts, footer included;
    // nullopt when the bytes are no ID3v2 header.
    static std::optional<std::uint64_t> tagSize(const std::uint8_t* header, std::size_t size);
    // The whole tag at the start of `path`; empty when there is none or the file is shorter
    // than the tag claims.
    static std::vector<std::uint8_t> read(const std::string& path);
};

} // namespace sonavel::core
