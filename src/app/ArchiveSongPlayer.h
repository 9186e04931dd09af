#pragma once
// Plays a multitrack song archive: unpacks it into the archive working folder and mixes its
// tracks (tempo streams over the unpacked members) in one mixer, the song's PlaybackHandle,
// whose end sync frees it and raises the song's end flag. The tracks live in the song record
// (TrackHandles, TrackCount), so the effects, the volumes and the settings reach them.
// Position and time are track 0's; a seek moves every track in one mixing step. Owned by the
// Session; UI thread only (the end sync runs on the mixing thread and touches only the engine
// and the flag).

#include "app/SongPlayer.h"
#include "app/SongRecord.h"
#include "core/archive/ArchiveUnpacker.h"

#include <string>
#include <vector>

namespace sonavel::app {

class ArchiveSongPlayer : public SongPlayer {
public:
    ArchiveSongPlayer(engine::Engine& engine, SongRecord& song, std::string unpackFolder);

    // Unpacks `path` into the unpack folder (which the caller has emptied) and builds the mix
    // of the tracks found there. The mixer is made even when nothing could be unpacked (it
    // then ends at once); false when unpacking failed (unpackResult() says why).
    bool open(const std::string& path) override;
    void play() override;
    void pause() override;
    void stop() override; // frees the mixer and the tracks
    void seek(double barValue) override;
    std::optional<double> position() const override;
    std::optional<double> elapsedSeconds() const override;
    double length() const override; // track 0's length
    void setVolume(float gain) override;

    const core::UnpackResult& unpackResult() const { return m_unpack; }
    const std::vector<std::string>& trackNames() const { return m_names; }
    const std::string& unpackFolder() const { return m_folder; }

private:
    engine::Engine& m_engine;
    SongRecord& m_song;
    std::string m_folder;
    core::UnpackResult m_unpack;
    std::vector<std::string> m_names;
};

} // namespace sonavel::app
