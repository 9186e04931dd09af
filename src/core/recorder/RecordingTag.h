#pragma once
// The ID3v1 tag of a saved recording: its comment names the reference tuning the song was
// played at ("432", "440", "528"), so that the player recognises the file later. An existing
// tag has its five text fields overwritten (title, artist, album, year, comment; the genre
// byte stays); otherwise a 128-byte tag is appended. Text fields are padded with spaces or
// cut to their widths. Pure file code; any thread.

#include <array>
#include <cstdint>
#include <string>

namespace sonavel::core {

// The reference tuning a MIDI fine tune plays at: 5632 "432", 8192 "440", 9472 "528";
// any other value keeps `current`.
std::string tuningTextForFineTune(std::int32_t fineTune, const std::string& current);

// The 125 bytes after "TAG" up to the genre byte: title 30, artist 30, album 30, year 4,
// comment 30, with title = `title`, comment = `tuning` and the others empty.
std::array<std::uint8_t, 124> recordingTagFields(const std::string& title, const std::string& tuning);

// Writes the tag into `path`; false with a sentence in `message`.
bool writeRecordingTag(const std::string& path, const std::string& title, const std::string& tuning,
                       std::string& message);

} // namespace sonavel::core
