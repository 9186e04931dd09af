#pragma once
// Capitals for lyric text in UTF-8, as the karaoke display and the printout show it: ASCII and
// the accented Latin letters (ISO-8859-1 range) of Italian, French, Spanish and German songs.
// Pure function; any thread.

#include <string>
#include <string_view>

namespace sonavel::core {

class LyricCase {
public:
    static std::string upper(std::string_view text);
};

} // namespace sonavel::core
