#pragma once
// Makes the player for a kind of song. Free function; UI thread only.

#include "app/SongPlayer.h"
#include "app/SongRecord.h"
#include "core/audio/SongKind.h"

#include <memory>
#include <string>

namespace sonavel::app {

// The player for `kind`, bound to the song record's PlaybackHandle (and an archive's tracks)
// and end flag. An archive is unpacked into `archiveFolder`.
std::unique_ptr<SongPlayer> makeSongPlayer(core::SongKind kind, engine::Engine& engine, SongRecord& song,
                                           const std::string& archiveFolder = {});

} // namespace sonavel::app
