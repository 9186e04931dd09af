/*
 * Two display helpers for tag results: one joins a list into a single text, the other names a
 * picture type. Both depend only on their argument and change nothing.
 */
#include "core/tags/Id3TagInfo.h"

#include <array>

namespace sonavel::core {

std::string Id3TagInfo::joined(const std::vector<std::string>& entries) {
    std::string text;
    // The separator goes before each entry but the first, so "a" and "b" give "a|b" and an empty
    // list gives an empty text. A "|" inside an entry is not escaped.
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i ? "|" : "") + entries[i];
    return text;
}

std::string_view Id3TagInfo::pictureTypeName(std::uint8_t type) {
    // The type byte is the index, so the order of the names matters: 3 is "Front Cover" and 20 is
    // "Publisher Logo". The table is static, so the returned view stays valid.
    static constexpr std::array<std::string_view, 21> kNames{"Other",
                                                             "32x32 Icon",
                                                             "Other Icon",
                                                             "Front Cover",
                                                             "Back Cover",
                                                             "Leaflet Page",
                                                             "Media",
                                                             "Lead Performer",
                                                             "Artist",
                                                             "Conductor",
                                                             "Band",
                                                             "Composer",
                                                             "Lyricist",
                                                             "Recording Location",
                                                             "During Recording",
                                                             "During Performance",
                                                             "Movie Capture",
                                                             "A Bright Colored Fish???",
                                                             "Illustration",
                                                             "Band Logo",
                                                             "Publisher Logo"};
    // Types from 21 up have no entry and share the name of type 0.
    return type < kNames.size() ? kNames[type] : "Other";
}

} // namespace sonavel::core
