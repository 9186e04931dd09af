#pragma once
// Per-song settings files in the SONGCUSTOM working folder ("<song file name>.txt"): one value
// per line, lines ended by CR LF, whole numbers written with a blank before a non-negative
// value and a blank after every value, true/false as the words True and False. Audio and
// MIDI files are read back; the multitrack file is written only. Reading is forgiving: a
// field the file cannot give (missing, empty, not a number, out of range) keeps the value the
// caller passed in. Pure functions plus small file helpers; any thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonavel::core {

inline constexpr int kSongSettingsEqBands = 7;

// Audio song, 18 lines.
struct AudioSongSettings {
    bool equaliserButton = false;               // line 1; stored for the record, not restored
    int vocalRemover = 0;                       // line 2: 1 ticks the vocal remover
    int tempo = 0;                              // line 5: audio tempo slider, -30 ... 30
    int pitch = 0;                              // line 6: audio pitch slider, -8 ... 8
    int volume = 50;                            // line 7: master volume slider, 0 ... 100
    std::array<int, kSongSettingsEqBands> eq{}; // lines 9-15: band sliders, -10 ... 10

    bool vocalRemoverTicked() const { return vocalRemover == 1; }
};

// MIDI song, 18 lines.
struct MidiSongSettings {
    std::string soundFontPath; // line 1
    int tempo = 10;            // line 5: MIDI tempo slider, 0 ... 20
    int pitch = 0;             // line 6 (and 16-18): MIDI pitch slider, -10 ... 10
    int fontVolume = 5;        // line 7: 10 - volume slider, 0 ... 9 (font volume = value / 10)
    std::array<int, kSongSettingsEqBands> eq{}; // lines 8-14
    int melodyVolume = 127;                     // line 15: 0 mutes the melody, anything else plays it

    bool melodyOn() const { return melodyVolume != 0; }
};

// Multitrack song, written only.
struct MultitrackTrackSetting {
    int volume = 50; // track volume slider
    int audible = 0; // track check box, 0 or 1
};
struct MultitrackSongSettings {
    bool equaliserButton = false;               // line 4
    int tempo = 0;                              // line 5
    int pitch = 0;                              // line 6
    int master = 0;                             // line 7
    std::array<int, kSongSettingsEqBands> eq{}; // lines 8-14
    std::vector<MultitrackTrackSetting> tracks; // two lines each
    bool compressorOn = false;
    int compressorLevel = 2;
    int volume = 50;
    bool reverbOn = false;
    int reverbLevel = 20;
};

std::string formatAudioSettings(const AudioSongSettings& settings);
std::string formatMidiSettings(const MidiSongSettings& settings);
std::string formatMultitrackSettings(const MultitrackSongSettings& settings);

// Fill `settings` from the text of a settings file; every field the text cannot give keeps
// its value. Lines may end in CR LF, LF or CR alone.
void readAudioSettings(std::string_view text, AudioSongSettings& settings);
void readMidiSettings(std::string_view text, MidiSongSettings& settings);

// "<appFolder>/SONGCUSTOM/<file name of songPath>.txt".
std::filesystem::path songSettingsPath(const std::filesystem::path& appFolder, const std::string& songPath);

// Writes `content` to `file` through a temporary file renamed into place, so that a failed
// write never leaves a half-written file behind. False when it could not be written.
bool writeSongSettings(const std::filesystem::path& file, const std::string& content);

// The start of a settings file (at most kSongSettingsReadLimit bytes, enough for every
// layout); nullopt when the file cannot be opened.
inline constexpr std::size_t kSongSettingsReadLimit = 64 * 1024;
std::optional<std::string> readSongSettingsText(const std::filesystem::path& file);

// readSongSettingsText + read...Settings; false (settings untouched) when there is no file.
bool loadAudioSettings(const std::filesystem::path& file, AudioSongSettings& settings);
bool loadMidiSettings(const std::filesystem::path& file, MidiSongSettings& settings);

} // namespace sonavel::core
