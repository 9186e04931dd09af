#pragma once
// The loaded song as the rest of the program shares it: its path, the handle of what plays
// and the flags of its life from load to end. Owned by the Session; UI thread only, except
// SongEnded, which the engine's end sync sets from the mixing thread.

#include "engine/Engine.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace sonavel::app {

// One of the sixteen per-channel records of the archive and MIDI mixer (seven 16-bit fields).
struct MixerChannelRecord {
    std::array<std::int16_t, 7> fields{0, 0, 0, -1, 0, 64, 0};
};

struct SongRecord {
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

    // Effects that live on the song's streams and go with them.
    engine::FxHandle PitchFxHandle;       // the retuning shifter on PlaybackHandle
    engine::DspHandle VocalRemoverHandle; // vocal-remover processor on PlaybackHandle
    engine::FxHandle EqualiserFx;         // voice equaliser on TrackHandles[1]

    // Karaoke position and mixer of the song.
    std::int32_t SylIndex = 0;
    std::array<MixerChannelRecord, 16> MixerChannels{};
};

} // namespace sonavel::app
