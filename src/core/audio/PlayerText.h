#pragma once
// Texts the player derives from a song path or a stored setting: the song's title and the
// number a text reads as. Pure functions; any thread.

#include <string>
#include <string_view>

namespace sonavel::core {

// The file name of `path` (after its last "/") without its last four characters
// ("/music/Song.mp3" -> "Song"); empty when the name is four characters or shorter.
std::string songTitleOf(std::string_view path);

// The number at the start of `text`, as a BASIC-style Val reads it: leading blanks skipped,
// digits with an optional sign and decimal point, anything after them ignored; 0 when the
// text starts with no number ("432" -> 432, " 432 Hz" -> 432, "abc" -> 0).
double leadingNumber(std::string_view text);

} // namespace sonavel::core
