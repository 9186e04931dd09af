/*
 * Turns a playback position into milliseconds and steps an index, owned by the caller, through the
 * syllable table as each start time is reached.
 */
#include "core/lyrics/LyricClock.h"

#include "core/audio/SongKind.h"
#include "core/midi/LyricTables.h"

#include <cmath>

namespace sonavel::core {

std::optional<std::size_t> LyricClock::tick(std::int32_t& SylIndex, const LyricTables& tables,
                                            double playbackMs) {
    if (SylIndex <= 0)
        SylIndex = 1;
    // Record 0 is the start record, so a table without syllables gives 0 here and nothing is
    // drawn.
    const std::size_t highest = tables.SyllableTable.size() - 1;
    if (static_cast<std::size_t>(SylIndex) > highest)
        return std::nullopt;
    if (SyncStarted) {
        if (playbackMs < tables.SyllableTable[static_cast<std::size_t>(SylIndex)].StartMs)
            return std::nullopt;
    } else {
        // The first draw of the run goes back to record 0 whatever the playback time; later ones
        // start at record 1.
        SylIndex = 0;
    }
    SyncStarted = true;
    // The index moves on before the return: with syllable 3 due, 4 is stored and 3 is returned.
    ++SylIndex;
    return static_cast<std::size_t>(SylIndex - 1);
}

double LyricClock::playbackMs(const LyricTime& time) {
    if (time.MidiPlaying)
        return time.LastLyricTick * time.MsPerTick;
    // Rounds down, so a syllable is not drawn before its millisecond is complete.
    return std::floor(time.AudioLyricSeconds * 1000.0);
}

LyricClock::Source LyricClock::sourceFor(std::string_view songPath) {
    return lastCharsUpper(songPath, 3) == "KZB" ? Source::ArchiveTrack0 : Source::PlaybackHandle;
}

} // namespace sonavel::core
