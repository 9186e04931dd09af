/*
 * Finds the block from its end and then walks it forwards: the trailer locates the size field, the
 * size leads back to the opening marker, and each field's own size gives the step to the next one.
 * A failed check returns the block at once with a reason and the fields gathered so far. The
 * status becomes Read only when the walk ends exactly at the size field.
 */
#include "core/tags/Lyrics3Block.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace sonavel::core {

namespace {

// The bounds test comes first, so a text that would reach past the end is a mismatch and no byte
// outside is read.
bool startsWith(ByteView bytes, std::size_t at, const char* text) {
    const std::size_t n = std::strlen(text);
    return at + n <= bytes.size() &&
           std::equal(text, text + n, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Takes exactly `digits` characters, leading zeros included: "00011" gives 11, while a blank or a
// sign fails.
std::optional<std::size_t> decimal(ByteView bytes, std::size_t at, std::size_t digits) {
    if (at + digits > bytes.size())
        return std::nullopt;
    std::size_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const std::uint8_t c = bytes[at + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Lyrics3 stamps look like "[01:23]"; one is enough to call the lyrics timed.
bool hasTimeStamp(const std::string& text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i + 6 < text.size(); ++i)
        if (text[i] == '[' && digit(text[i + 1]) && digit(text[i + 2]) && text[i + 3] == ':' &&
            digit(text[i + 4]) && digit(text[i + 5]) && (text[i + 6] == ']' || text[i + 6] == '.'))
            return true;
    return false;
}

Lyrics3Block malformed(Lyrics3Block block, std::string problem) {
    block.status = Lyrics3Block::Status::Malformed;
    block.problem = std::move(problem);
    return block;
}

} // namespace

Lyrics3Block Lyrics3Block::parse(ByteView bytes) {
    Lyrics3Block block;
    if (bytes.size() < kTrailerSize || !startsWith(bytes, bytes.size() - kTrailerSize, "LYRICS"))
        return block;
    const std::size_t trailer = bytes.size() - kTrailerSize;
    if (!startsWith(bytes, trailer, "LYRICS200")) {
        block.status = Status::OtherVersion;
        return block;
    }
    if (trailer < 6)
        return malformed(block, "The Lyrics3 block has no size field.");
    const std::size_t fieldsEnd = trailer - 6;
    const auto size = decimal(bytes, fieldsEnd, 6);
    if (!size)
        return malformed(block, "The Lyrics3 block size is not six digits.");
    // The size counts from the marker up to the size field, so it is at least the marker's 11
    // bytes. It is compared with fieldsEnd first because the unsigned subtraction would otherwise
    // wrap around.
    if (*size > fieldsEnd || *size < 11 || !startsWith(bytes, fieldsEnd - *size, "LYRICSBEGIN"))
        return malformed(block, "The Lyrics3 block size does not lead to \"LYRICSBEGIN\".");

    // With fieldsEnd 40 and size 31 the marker stands at 9 and the first field at 20.
    for (std::size_t at = fieldsEnd - *size + 11; at < fieldsEnd;) {
        if (fieldsEnd - at < 8)
            return malformed(block, "A Lyrics3 field header runs past the block.");
        const auto n = decimal(bytes, at + 3, 5);
        if (!n)
            return malformed(block, "A Lyrics3 field size is not five digits.");
        // At least 8 bytes are left here, so the subtraction cannot wrap.
        if (*n > fieldsEnd - at - 8)
            return malformed(block, "A Lyrics3 field runs past the block.");
        Lyrics3Field field;
        field.id = TagText::latin1(bytes.subspan(at, 3));
        field.size = *n;
        field.data = TagText::utf8OrLatin1(bytes.subspan(at + 8, *n));
        // A later "LYR" field replaces the lyrics of an earlier one; both stay in `fields`.
        if (field.id == "LYR") {
            block.lyrics = std::string(TagText::trimmed(field.data));
            block.lyricsTimed = hasTimeStamp(block.lyrics);
        }
        block.fields.push_back(std::move(field));
        at += 8 + *n;
    }
    block.status = Status::Read;
    return block;
}

} // namespace sonavel::core
