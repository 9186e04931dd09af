#pragma once
// The application folder and its working folders: where Sonavel keeps every working and
// temporary file. Resolved once at start-up by the window's start-up sequence; the
// functions here are pure file-system work and may run on any thread.

#include <array>
#include <filesystem>
#include <string_view>

namespace sonavel::core {

// One spelling for each working folder; every caller uses these constants.
inline constexpr std::string_view kPlayFolder = "PLAY";
inline constexpr std::string_view kTracksFolder = "TKKK";
inline constexpr std::string_view kArchiveFolder = "TMPK";
inline constexpr std::string_view kSongCustomFolder = "SONGCUSTOM";
inline constexpr std::string_view kConvertFolder = "CONVERT";
inline constexpr std::array<std::string_view, 5> kWorkingFolders = {
    kPlayFolder, kTracksFolder, kArchiveFolder, kSongCustomFolder, kConvertFolder};

// $SONAVEL_HOME when set and not empty, else $XDG_DATA_HOME/sonavel, else
// $HOME/.local/share/sonavel (the current folder + ".sonavel" if even HOME is unset).
std::filesystem::path applicationFolder();

// Creates `folder` (and its parents). False when it cannot be created.
bool ensureApplicationFolder(const std::filesystem::path& folder);

// Creates the five working folders below `appFolder`; each failure is ignored.
void MakeDir(const std::filesystem::path& appFolder);

// Deletes the temporary working files, every failure ignored, in this order:
// LiveTrack.wav, BackingTrack.wav, syncro.LRC, every file in TKKK, every file in TMPK.
// The folders stay; sub-folders inside them are left alone.
void KillTemp(const std::filesystem::path& appFolder);

} // namespace sonavel::core
