#pragma once
// Lyric text with time tags, one line per tag: "[mm:ss.xx]Words". Read from a lyric file of a
// multitrack song ("LIRICA.LRC", "syncro.LRC") or from the lyrics of a Lyrics3 block. Each tagged
// line becomes one entry shown as a whole line at its time. Pure parsing; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonavel::core {

struct TimedLyricLine {
    double startMs = 0; // whole seconds of the tag (hundredths are not used) in milliseconds
    std::string text;   // the words after the line's last "]", in capitals, blanks around removed
};

class TimedLyricText {
public:
    // Tags with this many characters or more between the brackets are not time tags.
    static constexpr std::size_t kLongestTag = 8;

    std::vector<TimedLyricLine> lines; // by time; lines with equal times keep their text order
    bool hasTimeTags = false;          // at least one line carried a usable time tag

    // `text` is UTF-8 or ISO-8859-1; lines end with CR LF, LF or CR. A line with several tags
    // ("[00:10.00][01:10.00]Chorus") gives one entry per tag.
    static TimedLyricText parse(std::string_view text);
    // The lines of a lyric file that are not blank, each ended with CR LF; nullopt when the
    // file cannot be read.
    static std::optional<std::string> readFile(const std::string& path);
};

} // namespace sonavel::core
