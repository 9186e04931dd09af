// The ID3v2 span finder: the header's size from memory and the whole tag read by path. A tag
// handed back is exactly the size the header claims and the file's own first bytes.

#include "FuzzFile.h"
#include "core/tags/Id3v2Span.h"

#include <cstdlib>
#include <cstring>

using sonavel::core::Id3v2Span;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto claimed = Id3v2Span::tagSize(data, size);
    const auto tag = Id3v2Span::read(sonavel::fuzz::fileHolding(data, size));
    if (tag.empty())
        return 0;
    if (!claimed || *claimed != tag.size() || tag.size() > size ||
        std::memcmp(tag.data(), data, tag.size()) != 0)
        std::abort();
    return 0;
}
