/*
 * Converts lyric text to UTF-8, cuts it into lines, collects an entry for each usable time tag and
 * sorts the entries by time. readFile() prepares a file's text in a form that parse() accepts, but
 * does not parse it.
 */
#include "core/lyrics/TimedLyricText.h"

#include "core/lyrics/LyricCase.h"
#include "core/tags/TagText.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sonavel::core {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "mm:ss" or "mm:ss.xx": minutes from the first two characters, seconds from the fourth and
// fifth; nullopt when they are not digits.
std::optional<int> tagSeconds(std::string_view tag) {
    // Only length and digits are tested, not the separators. "01:23.45" gives 83 seconds; "ar:Abc"
    // is refused.
    if (tag.size() < 5 || !isDigit(tag[0]) || !isDigit(tag[1]) || !isDigit(tag[3]) || !isDigit(tag[4]))
        return std::nullopt;
    return ((tag[0] - '0') * 10 + (tag[1] - '0')) * 60 + (tag[3] - '0') * 10 + (tag[4] - '0');
}

void takeLine(std::string_view line, TimedLyricText& result) {
    line = TagText::trimmed(line);
    const std::size_t lastClose = line.rfind(']');
    if (line.find('[') == std::string_view::npos || lastClose == std::string_view::npos)
        return;
    // Taken once and shared by the line's tags; words standing between two tags are dropped.
    const std::string words = LyricCase::upper(TagText::trimmed(line.substr(lastClose + 1)));
    // Stopping before the last "]" guarantees that each "[" visited has a closing bracket after
    // it.
    for (std::size_t open = line.find('['); open != std::string_view::npos && open < lastClose;) {
        const std::size_t close = line.find(']', open);
        const std::string_view tag = line.substr(open + 1, close - open - 1);
        // "01:23.45" has exactly 8 characters and passes; "01:23.456" has 9 and is skipped.
        if (tag.size() <= TimedLyricText::kLongestTag)
            if (const auto seconds = tagSeconds(tag)) {
                result.lines.push_back({*seconds * 1000.0, words});
                result.hasTimeTags = true;
            }
        open = line.find('[', close);
    }
}

} // namespace

TimedLyricText TimedLyricText::parse(std::string_view text) {
    TimedLyricText result;
    const std::string utf8 =
        TagText::utf8OrLatin1({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    // A view into `utf8`, which must live until the loop ends; the entries hold their own strings.
    std::string_view rest = utf8;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        takeLine(rest.substr(0, end), result);
        if (end == std::string_view::npos)
            break;
        // CR LF is removed as one line end, a lone CR or LF as one character.
        rest.remove_prefix(end + (rest.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
    // Needed because a repeated chorus puts its later times among earlier lines.
    std::stable_sort(result.lines.begin(), result.lines.end(),
                     [](const TimedLyricLine& a, const TimedLyricLine& b) { return a.startMs < b.startMs; });
    return result;
}

std::optional<std::string> TimedLyricText::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the CR of a CR LF ending, so it is taken off before the uniform ending
        // is added.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!TagText::trimmed(line).empty())
            text += line + "\r\n";
    }
    // Reaching the end of the file also stops getline; only bad() marks a real read error.
    if (in.bad())
        return std::nullopt;
    return text;
}

} // namespace sonavel::core
