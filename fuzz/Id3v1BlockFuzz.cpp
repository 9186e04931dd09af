// The ID3v1 block reader: the last 128 bytes of a file, parsed from memory and read by path;
// whatever it reads must survive being written and read again unchanged.

#include "FuzzFile.h"
#include "core/tags/Id3v1Block.h"

#include <cstdlib>

using sonavel::core::Id3v1Block;

namespace {
bool same(const Id3v1Block& a, const Id3v1Block& b) {
    return a.title == b.title && a.artist == b.artist && a.album == b.album && a.year == b.year &&
           a.comment == b.comment && a.track == b.track && a.genre == b.genre;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto fromFile = Id3v1Block::read(sonavel::fuzz::fileHolding(data, size));
    if (size < Id3v1Block::kSize) {
        if (fromFile)
            std::abort(); // a file shorter than a block holds none
        return 0;
    }
    const auto parsed = Id3v1Block::parse(data + size - Id3v1Block::kSize);
    if (parsed.has_value() != fromFile.has_value() || (parsed && !same(*parsed, *fromFile)))
        std::abort();
    if (parsed) {
        const auto again = Id3v1Block::parse(parsed->bytes().data());
        if (!again || !same(*parsed, *again))
            std::abort();
    }
    return 0;
}
