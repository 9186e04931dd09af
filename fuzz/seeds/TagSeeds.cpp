// Seeds of the tag readers: blocks built by the writer the converter uses, and headers of
// every ID3v2 version with and without footer.

#include "core/tags/Id3v1Block.h"
#include "seeds/SeedWriter.h"

using namespace sonavel::fuzz;
using sonavel::core::Id3v1Block;

namespace {
Bytes withBlock(Bytes head, const Id3v1Block& tag) {
    const auto block = tag.bytes();
    head.insert(head.end(), block.begin(), block.end());
    return head;
}

// Writes the size as four 7-bit groups, highest first: 300 becomes 0, 0, 2, 44. `present` is
// independent of `body`, so a seed can hold fewer or more bytes than it declares.
Bytes id3v2(std::uint8_t version, std::uint8_t flags, std::uint32_t body, std::size_t present) {
    Bytes b{'I', 'D', '3', version, 0, flags};
    for (int shift = 21; shift >= 0; shift -= 7)
        b.push_back(static_cast<std::uint8_t>((body >> shift) & 0x7F));
    for (std::size_t i = 0; i < present; ++i)
        b.push_back(static_cast<std::uint8_t>(i < 4 ? "TIT2"[i] : i));
    return b;
}
} // namespace

SONAVEL_FUZZ_SEEDS(id3v1_block) {
    Id3v1Block tag;
    tag.title = "Title";
    tag.artist = "Artist";
    tag.album = "Album";
    tag.year = "1999";
    tag.comment = "432 Hz";
    tag.genre = 12;
    out.add("v1", withBlock({}, tag));
    // The same tag is reused, so each later seed keeps the fields that are not reassigned.
    tag.track = 7;
    out.add("v1.1-after-audio", withBlock(Bytes(300, 0xFF), tag));
    // Forty characters exceed the 30 bytes ID3v1 gives a title and the 28 left for a comment
    // beside a track number.
    tag.title = std::string(40, 'x');
    tag.comment = std::string(40, 'c');
    out.add("v1.1-full-fields", withBlock({}, tag));
    out.add("no-tag", Bytes(128, 'A'));
    out.add("short", bytesOf("TAG"));
}

SONAVEL_FUZZ_SEEDS(id3v2_span) {
    out.add("v3", id3v2(3, 0, 20, 20));
    out.add("v4-footer", id3v2(4, 0x10, 10, 30));
    // Declares 100 bytes of body but supplies 5.
    out.add("v2-truncated", id3v2(2, 0, 100, 5));
    out.add("header-only", id3v2(4, 0, 0, 0));
    // Spelled out by hand because id3v2() masks each size byte with 0x7F and could not produce
    // 0x80.
    out.add("not-synchsafe", Bytes{'I', 'D', '3', 3, 0, 0, 0x80, 0, 0, 1});
}
