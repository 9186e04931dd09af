#pragma once
// Text of the audio error message box (title "Error"): the caller's message, an empty line,
// the engine's last error code and the effects line. Pure; any thread.

#include <string>
#include <string_view>

namespace sonavel::core {

inline constexpr std::string_view kAudioErrorTitle = "Error";

std::string audioErrorText(std::string_view message, int errorCode);

} // namespace sonavel::core
