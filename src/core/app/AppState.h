#pragma once
// The state that the window's controllers share: the loaded song, the player's handles and
// flags, the chosen target and the start-up values. Owned by the main window and handed to
// each controller by reference; used on the UI thread, except SongEnded, which the engine's
// end sync sets from the mixing thread.

#include "core/app/Rgb.h"
#include "core/app/SettingsFiles.h"
#include "core/app/SpectrumPalette.h"
#include "engine/Engine.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::core {

// One of the sixteen per-channel records of the archive and MIDI mixer (seven 16-bit fields).
struct MixerChannelRecord {
    std::array<std::int16_t, 7> fields{0, 0, 0, -1, 0, 64, 0};
};

struct AppState {
    // Loaded song and player
    std::string CurrentSongPath;
    engine::Handle PlaybackHandle = 0;
    std::array<engine::Handle, 3> TrackHandles{};
    int TrackCount = 0;
    std::int32_t SongSeconds = 0;
    std::string SongTitle;
    bool FreshLoad = false;
    std::string PreparedSongPath;
    bool ReinitBeforeLoad = false;
    bool AudioBusy = false;
    bool Paused = false;
    bool MidiPlaying = false;
    std::atomic<bool> SongEnded{false}; // set by the end sync on the mixing thread
    bool HasSyncedLyrics = false;
    bool RecordArmed = false;
    bool ConvertCancelRequested = false;

    // Targets and reference tuning
    std::int16_t SelectedTargetIndex = 0;
    double SelectedPitchOffset = 0.0; // semitones; 0 = no target chosen
    std::string ReferenceTuningText;
    bool DefaultToneFlag = false;
    engine::Handle PitchFxHandle = 0;
    engine::Handle VocalRemoverHandle = 0; // vocal-remover processor on PlaybackHandle
    engine::Handle EqualiserFx = 0;        // voice equaliser on TrackHandles[1]
    std::int32_t MidiFineTune = 8192;

    // Start-up values
    std::uint32_t FloatSampleFlag = 0; // engine::flags::kFloat when float streams work
    std::uint32_t OutputRate = 44100;
    std::string SoundFontPath;
    engine::Handle SoundFontHandle = 0;
    float MidiTempoFactor = 1.0f;
    std::int32_t SpectrumMode = 3;
    std::int32_t SpectrumColumn = 0;
    BitmapInfoHeader SpectrumBitmapHeader{};
    PaletteTable SpectrumPalette{};
    std::int32_t HealingDuration = 1200; // seconds
    Rgb LyricsHighlightColour{255, 0, 0};
    Rgb LyricsTextColour{255, 255, 255};
    std::int32_t SylIndex = 0;
    std::array<MixerChannelRecord, 16> MixerChannels{};

    // Recorder side
    std::int32_t RecordInputIndex = -1;
    std::int32_t RecordBufferSize = 200000;
    std::vector<std::uint8_t> RecordBuffer;
    std::int32_t RecordBufferLength = 0;

    // Settings files and the last answer of the exit question
    Settings settings;
    int LastMessageAnswer = 0;
};

} // namespace sonavel::core
