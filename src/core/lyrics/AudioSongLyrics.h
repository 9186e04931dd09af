#pragma once
// The embedded lyrics of an audio song (MP3 or WAV), read into the shared lyric tables in the
// order the player tries its sources: a Lyrics3 block with time tags, else the SYLT frame of
// the song's ID3v2 tag. Shared by the window's lyrics display and `sonavel-cli lyrics`. Reads
// the file's head and tail only; any thread, one tables record at a time.

#include <string>

namespace sonavel::core {

class LyricTables;

// Fills `tables` (emptied first) and returns HasLyrics; false with the tables empty when the
// file cannot be read or holds no timed lyrics.
bool readAudioSongLyrics(const std::string& path, LyricTables& tables);

} // namespace sonavel::core
