/*
 * Picks the player class for a song's kind; audio and MIDI players get only the handle and end
 * flag, an archive's the whole record and its folder.
 */
#include "app/SongPlayerFactory.h"

#include "app/ArchiveSongPlayer.h"
#include "app/AudioSongPlayer.h"
#include "app/MidiSongPlayer.h"

namespace sonavel::app {

std::unique_ptr<SongPlayer> makeSongPlayer(core::SongKind kind, engine::Engine& engine, SongRecord& song,
                                           const std::string& archiveFolder) {
    switch (kind) {
    case core::SongKind::Audio:
        return std::make_unique<AudioSongPlayer>(engine, song.PlaybackHandle, song.SongEnded);
    case core::SongKind::Midi:
        return std::make_unique<MidiSongPlayer>(engine, song.PlaybackHandle, song.SongEnded);
    case core::SongKind::Archive:
        return std::make_unique<ArchiveSongPlayer>(engine, song, archiveFolder);
    }
    // Only a value outside the enumerators gets here; Session tests its player for null.
    return nullptr;
}

} // namespace sonavel::app
