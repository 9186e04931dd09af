#pragma once
// Makes the player for a kind of song. Audio and MIDI songs have theirs; archives are still
// played through the player hooks, and their player joins here. Free function; UI thread only.

#include "app/SongPlayer.h"
#include "app/SongRecord.h"
#include "core/audio/SongKind.h"

#include <memory>

namespace sonavel::app {

// The player for `kind`, bound to the song record's PlaybackHandle and end flag; empty for a
// kind that has no player yet.
std::unique_ptr<SongPlayer> makeSongPlayer(core::SongKind kind, engine::Engine& engine, SongRecord& song);

} // namespace sonavel::app
