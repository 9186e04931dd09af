#pragma once
// Saving a finished recording where the user chose: the encoder's MP3 is copied beside the
// chosen file under a temporary name, tagged (RecordingTag) and renamed over the chosen
// file only once complete, so a full disk never leaves a half-written MP3 there. Any thread.

#include <string>

namespace sonavel::core {

// False with a sentence in `message`; the chosen file is then untouched.
bool saveRecording(const std::string& encodedPath, const std::string& chosenPath, const std::string& title,
                   const std::string& tuning, std::string& message);

} // namespace sonavel::core
