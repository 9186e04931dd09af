#include "core/tags/Id3v2Span.h"

#include <fstream>

namespace sonavel::core {

std::optional<std::uint64_t> Id3v2Span::tagSize(const std::uint8_t* h, std::size_t size) {
    if (size < kHeaderSize || h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF)
        return std::nullopt;
    std::uint64_t body = 0;
    for (int i = 6; i < 10; ++i) {
        if (h[i] & 0x80)
            return std::nullopt; // sizes are sync-safe: seven bits per byte
        body = (body << 7) | h[i];
    }
    const bool footer = h[3] >= 4 && (h[5] & 0x10) != 0;
    return kHeaderSize + body + (footer ? kHeaderSize : 0);
}

std::vector<std::uint8_t> Id3v2Span::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff fileSize = in ? std::streamoff(in.tellg()) : -1;
    std::uint8_t header[kHeaderSize] = {};
    if (fileSize < 0 || !in.seekg(0) || !in.read(reinterpret_cast<char*>(header), kHeaderSize))
        return {};
    // The header's size is checked against the file before anything is allocated: ten bytes
    // claiming a 256 MiB tag must not cost 256 MiB.
    const auto size = tagSize(header, kHeaderSize);
    if (!size || *size > static_cast<std::uint64_t>(fileSize))
        return {};
    std::vector<std::uint8_t> tag(static_cast<std::size_t>(*size));
    std::copy(header, header + kHeaderSize, tag.begin());
    if (!in.read(reinterpret_cast<char*>(tag.data() + kHeaderSize),
                 static_cast<std::streamsize>(*size - kHeaderSize)))
        return {};
    return tag;
}

} // namespace sonavel::core
