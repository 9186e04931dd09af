/*
 * Converts between a 128-byte ID3v1 block and its fields. read fetches the end of a file and hands
 * it to parse, while bytes builds a block from the fields, both using the same fixed offsets.
 */
#include "core/tags/Id3v1Block.h"

#include <algorithm>
#include <fstream>

namespace sonavel::core {

namespace {

// Ends at the first zero byte or the full width, then strips trailing spaces, so both ways of
// padding read alike.
std::string field(const std::uint8_t* at, std::size_t width) {
    std::size_t n = 0;
    while (n < width && at[n] != 0)
        ++n;
    std::string text(reinterpret_cast<const char*>(at), n);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Writes no padding; the caller's array starts zeroed.
void put(std::uint8_t* at, std::size_t width, const std::string& text) {
    std::copy_n(text.begin(), std::min(width, text.size()), at);
}

} // namespace

std::optional<Id3v1Block> Id3v1Block::parse(const std::uint8_t* b) {
    if (b[0] != 'T' || b[1] != 'A' || b[2] != 'G')
        return std::nullopt;
    Id3v1Block tag;
    tag.title = field(b + 3, 30);
    tag.artist = field(b + 33, 30);
    tag.album = field(b + 63, 30);
    tag.year = field(b + 93, 4);
    // A zero at 125 followed by a non-zero byte marks a track number, which shortens the comment
    // to 28 bytes.
    const bool v11 = b[125] == 0 && b[126] != 0;
    tag.comment = field(b + 97, v11 ? 28 : 30);
    tag.track = v11 ? b[126] : 0;
    tag.genre = b[127];
    return tag;
}

std::optional<Id3v1Block> Id3v1Block::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opened at the end, so tellg gives the file size.
    if (!in || in.tellg() < static_cast<std::streamoff>(kSize))
        return std::nullopt;
    Bytes raw{};
    in.seekg(-static_cast<std::streamoff>(kSize), std::ios::end);
    if (!in.read(reinterpret_cast<char*>(raw.data()), kSize))
        return std::nullopt;
    return parse(raw.data());
}

Id3v1Block::Bytes Id3v1Block::bytes() const {
    Bytes b{};
    b[0] = 'T';
    b[1] = 'A';
    b[2] = 'G';
    put(b.data() + 3, 30, title);
    put(b.data() + 33, 30, artist);
    put(b.data() + 63, 30, album);
    put(b.data() + 93, 4, year);
    if (track > 0 && track < 256) {
        put(b.data() + 97, 28, comment);
        // The comment stops before byte 125, which stays 0 as the marker parse looks for.
        b[126] = static_cast<std::uint8_t>(track);
    } else {
        put(b.data() + 97, 30, comment);
    }
    b[127] = static_cast<std::uint8_t>(std::clamp(genre, 0, 255));
    return b;
}

} // namespace sonavel::core
