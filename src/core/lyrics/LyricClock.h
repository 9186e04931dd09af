#pragma once
// The lyric highlight's clock step (each tick of Timer1): compares the playback time with the
// next syllable's start and says which syllable record is to be drawn, one at most per tick.
// Also the playback time in the tables' unit for each kind of song, and which stream the
// audio lyric clock (tmrSYLTmp3) reads. One per program run (SyncStarted lives for the run);
// UI thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sonavel::core {

class LyricTables;

// What the playback time of the song is read from.
struct LyricTime {
    bool MidiPlaying = false;       // a MIDI song plays: its time advances with lyric events only
    std::int32_t LastLyricTick = 0; // tick of the last lyric or text event heard
    double MsPerTick = 0;           // milliseconds per tick at the song's first tempo
    double AudioLyricSeconds = 0;   // position of an audio or multitrack song, in seconds
};

class LyricClock {
public:
    // The stream whose position the audio lyric clock turns into AudioLyricSeconds.
    enum class Source { PlaybackHandle, ArchiveTrack0 };

    static constexpr int kTimer1IntervalMs = 1;
    static constexpr int kAudioClockIntervalMs = 10;

    // Set at the first draw of the run and never cleared: only then is the start record drawn
    // (a preview of the first lines before anything is sung).
    bool SyncStarted = false;

    // One tick: `SylIndex` is the next syllable to highlight (0 after a load or a play start).
    // Returns the index of the record to draw now, or nothing.
    std::optional<std::size_t> tick(std::int32_t& SylIndex, const LyricTables& tables, double playbackMs);

    // The playback time in milliseconds, the unit of the syllable times: ticks x MsPerTick
    // for a MIDI song, whole milliseconds of AudioLyricSeconds otherwise.
    static double playbackMs(const LyricTime& time);

    // A multitrack song (its name ends with "KZB", any case) is timed by its first track,
    // every other song by what plays.
    static Source sourceFor(std::string_view songPath);
};

} // namespace sonavel::core
