#pragma once
// What the MIDI stream's syncs leave for the window: the tick of the last lyric or text event
// heard and a note that the song's tempo changed (or the position was set). The syncs run on
// the engine's mixing thread and only store here; the window's timers read. Shared by the
// MIDI player's controller and every sync it sets, so it outlives a stream still mixing
// while the window closes. Any thread.

#include <atomic>
#include <cstdint>

namespace sonavel::app {

struct MidiSyncState {
    std::atomic<std::int32_t> LastLyricTick{0};
    std::atomic<bool> TempoChanged{false};
};

} // namespace sonavel::app
