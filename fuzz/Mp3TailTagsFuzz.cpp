// Feeds arbitrary bytes to the reader of a file's end (ID3v1 tag and Lyrics3 v2.00 block) as the
// last bytes of a file.
#include "core/tags/Mp3TailTags.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tags = sonavel::core::Mp3TailTags::parse(sonavel::core::ByteView(data, size));
    if (tags.lyrics3.lyrics.size() > 2 * size) // ISO-8859-1 grows at most twofold in UTF-8
        __builtin_trap();
    return 0;
}
