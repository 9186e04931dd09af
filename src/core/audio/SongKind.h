#pragma once
// What kind of song a path names, judged only by the end of its name: the player, the
// targets and the key S all derive it on demand rather than storing it.

#include <string>
#include <string_view>

namespace sonavel::core {

enum class SongKind { Audio, Midi, Archive };

// "mid"/"kar" (any case) is MIDI, "KZB" (any case) an archive, everything else audio.
SongKind songKindOf(std::string_view path);

// Which stop the key S runs for a song path: audio Stop for names ending in "KZB" or "XT"
// (upper-cased) or "mp3"/"wav" (lower-cased), MIDI Stop for "mid"/"kar"; nothing otherwise.
enum class StopKeyRoute { None, AudioStop, MidiStop };
StopKeyRoute stopKeyRouteOf(std::string_view path);

// True when the last three characters, lower-cased, are "mp3" or "wav".
bool hasAudioEnding(std::string_view path);

// The last n characters of text (all of it when shorter), ASCII lower- or upper-cased.
std::string lastCharsLower(std::string_view text, std::size_t n);
std::string lastCharsUpper(std::string_view text, std::size_t n);

} // namespace sonavel::core
