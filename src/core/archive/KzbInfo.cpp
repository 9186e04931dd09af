#include "core/archive/KzbInfo.h"

namespace sonavel::core {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Moves past one line end (CR LF, LF or a lone CR).
std::size_t skipLineEnd(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '\r')
        ++at;
    if (at < text.size() && text[at] == '\n')
        ++at;
    return at;
}

// Reads one field starting at `at`; returns the position where the next field starts.
std::size_t readField(std::string_view text, std::size_t at, std::string& field) {
    while (at < text.size() && isBlank(text[at]))
        ++at;
    std::size_t end = at;
    if (at < text.size() && text[at] == '"') {
        const std::size_t close = text.find('"', at + 1);
        const std::size_t stop = close == std::string_view::npos ? text.size() : close;
        field.assign(text.substr(at + 1, stop - at - 1));
        end = close == std::string_view::npos ? text.size() : close + 1;
        // Whatever follows the closing quote up to the separator is dropped.
        while (end < text.size() && text[end] != ',' && !isLineEnd(text[end]))
            ++end;
    } else {
        while (end < text.size() && text[end] != ',' && !isLineEnd(text[end]))
            ++end;
        std::size_t last = end;
        while (last > at && isBlank(text[last - 1]))
            --last;
        field.assign(text.substr(at, last - at));
    }
    if (end < text.size() && text[end] == ',')
        return end + 1;
    return skipLineEnd(text, end);
}

} // namespace

KzbInfo readKzbInfo(std::string_view text) {
    KzbInfo info;
    std::size_t at = 0;
    for (std::string& field : info.fields) {
        if (at >= text.size())
            break;
        at = readField(text, at, field);
    }
    return info;
}

std::array<std::string, 5> kzbLabelCaptions(const KzbInfo& info) {
    return {std::string(9, ' ') + info.title(), std::string(18, ' ') + info.performer(),
            std::string(13, ' ') + info.authors(), std::string(15, ' ') + info.publisher(),
            std::string(11, ' ') + info.key()};
}

} // namespace sonavel::core
