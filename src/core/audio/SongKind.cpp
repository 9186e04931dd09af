/*
 * Classifies a path by its last two or three characters after ASCII case folding, without looking
 * for a dot or opening the file. The classifiers share one suffix helper but test separate lists,
 * so a new ending has to be considered in each of them.
 */
#include "core/audio/SongKind.h"

#include <string>

namespace sonavel::core {

namespace {
std::string lastChars(std::string_view text, std::size_t n, bool upper) {
    // Testing the length first keeps the unsigned subtraction from wrapping on a short text.
    std::string out(text.size() > n ? text.substr(text.size() - n) : text);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
} // namespace

std::string lastCharsLower(std::string_view text, std::size_t n) {
    return lastChars(text, n, false);
}
std::string lastCharsUpper(std::string_view text, std::size_t n) {
    return lastChars(text, n, true);
}

SongKind songKindOf(std::string_view path) {
    const std::string lower = lastCharsLower(path, 3);
    if (lower == "mid" || lower == "kar")
        return SongKind::Midi;
    if (lastCharsUpper(path, 3) == "KZB")
        return SongKind::Archive;
    // An empty path or an unknown ending lands here too: "a.ogg" is Audio, yet hasAudioEnding is
    // false for it and stopKeyRouteOf gives None.
    return SongKind::Audio;
}

bool hasAudioEnding(std::string_view path) {
    const std::string lower = lastCharsLower(path, 3);
    return lower == "mp3" || lower == "wav";
}

StopKeyRoute stopKeyRouteOf(std::string_view path) {
    const std::string last3 = lastCharsLower(path, 3);
    if (lastCharsUpper(path, 3) == "KZB" || lastCharsUpper(path, 2) == "XT" || last3 == "mp3" ||
        last3 == "wav")
        return StopKeyRoute::AudioStop;
    if (last3 == "mid" || last3 == "kar")
        return StopKeyRoute::MidiStop;
    return StopKeyRoute::None;
}

} // namespace sonavel::core
