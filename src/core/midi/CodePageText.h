#pragma once
// The 8-bit texts of MIDI and KAR files (the Western Windows code page, 1252) turned into the
// UTF-8 capitals that the lyric tables hold. Pure functions; any thread.

#include <string>
#include <string_view>

namespace sonavel::core {

class CodePageText {
public:
    // Each byte as its code-page character, in UTF-8. Bytes the code page leaves undefined
    // (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same value.
    static std::string toUtf8(std::string_view bytes);
    // Capitals within the code page: a-z, the accented letters (à -> À, ÿ -> Ÿ, š -> Š ...);
    // ß and µ stay as they are.
    static std::string toUpper(std::string_view bytes);
    // Both: the capitals of the 8-bit text, in UTF-8.
    static std::string upperUtf8(std::string_view bytes) { return toUtf8(toUpper(bytes)); }
};

} // namespace sonavel::core
