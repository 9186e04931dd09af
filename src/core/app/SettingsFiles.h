#pragma once
// The two small settings files of the application folder, config.dqv and recording.dqv.
// Read at start-up and at every song load by the UI thread. Reading is silent: a missing
// file changes nothing, a short or malformed line fills only what it can.

#include <cstdint>
#include <filesystem>
#include <string>

namespace sonavel::core {

struct Settings {
    std::string SettingsMarker;       // field 1 of config.dqv ("OK")
    std::uint8_t SettingsByte = 0;    // field 2
    bool SettingsFlag = false;        // field 9
    std::int16_t SettingsNumber = 0;  // field 12
    std::int16_t RecorderSetting = 0; // the one field of recording.dqv
};

inline constexpr const char* kConfigFile = "config.dqv";
inline constexpr const char* kRecordingFile = "recording.dqv";

// Reads config.dqv from `appFolder` into `settings`.
void confload(const std::filesystem::path& appFolder, Settings& settings);

// Reads recording.dqv from `appFolder` into `settings.RecorderSetting`.
void visionLoad(const std::filesystem::path& appFolder, Settings& settings);

} // namespace sonavel::core
