#pragma once
// Turns the bytes of tag fields into UTF-8 text: ISO-8859-1, UTF-16 with or without a byte-order
// mark, UTF-8, and the zero-terminated strings ID3v2 frames are made of. Pure functions on
// bytes; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonavel::core {

using ByteView = std::span<const std::uint8_t>;

class TagText {
public:
    // ID3v2 text-encoding bytes. Version 2.3 knows 0 and 1; 2 and 3 come from later versions
    // and are decoded as well. Any other value is read as ISO-8859-1.
    static constexpr std::uint8_t kLatin1 = 0;
    static constexpr std::uint8_t kUtf16 = 1;
    static constexpr std::uint8_t kUtf16BigEndian = 2;
    static constexpr std::uint8_t kUtf8 = 3;

    // One zero-terminated string read from `from`: its text, the offset after the terminator
    // (or the end of the data) and whether a terminator was found.
    struct Piece {
        std::string text;
        std::size_t next = 0;
        bool terminated = false;
    };

    static std::string latin1(ByteView bytes);
    // A leading byte-order mark chooses the order; without one `bigEndian` does. An odd last
    // byte is dropped; a broken surrogate becomes U+FFFD.
    static std::string utf16(ByteView bytes, bool bigEndian = false);
    // Valid UTF-8 is kept as it is; anything else is read as ISO-8859-1.
    static std::string utf8OrLatin1(ByteView bytes);
    // A whole field in `encoding`, zero terminators at its end dropped.
    static std::string decode(ByteView bytes, std::uint8_t encoding);
    // The string at `from`: one zero byte ends it, two zero bytes on a two-byte boundary for
    // the UTF-16 encodings.
    static Piece terminated(ByteView data, std::size_t from, std::uint8_t encoding);

    static bool isUtf8(ByteView bytes);
    static void appendUtf8(std::string& out, char32_t codePoint);
    // Blanks (spaces, tabs, line ends) removed from both ends.
    static std::string_view trimmed(std::string_view text);
};

} // namespace sonavel::core
