/*
 * Turns an archive into track streams under one mixer and drives them through the engine. open()
 * fills the shared song record with the mixer and track handles, and the other methods read them
 * from there instead of keeping copies. Play, pause and volume go to the mixer, while seeking and
 * the time queries go to the tracks. stop() releases both levels and zeroes their handles.
 */
#include "app/ArchiveSongPlayer.h"

#include "core/archive/ArchiveTrackSet.h"

#include <algorithm>

namespace sonavel::app {

namespace {
// A negative answer from either engine call becomes an empty result, so callers can tell "no
// position" from 0 seconds.
std::optional<double> secondsAt(const engine::Engine& e, engine::Handle h) {
    const std::int64_t bytes = e.channelGetPosition(h);
    if (bytes < 0)
        return std::nullopt;
    const double seconds = e.channelBytes2Seconds(h, bytes);
    if (seconds < 0)
        return std::nullopt;
    return seconds;
}
} // namespace

ArchiveSongPlayer::ArchiveSongPlayer(engine::Engine& engine, SongRecord& song, std::string unpackFolder)
    : m_engine(engine), m_song(song), m_folder(std::move(unpackFolder)) {}

bool ArchiveSongPlayer::open(const std::string& path) {
    m_unpack = core::unpackArchive(path, m_folder);
    core::ArchiveTrackSet set = core::buildArchiveTracks(m_engine, m_folder, core::ArchiveMixUse::Play);
    m_names = set.names;
    m_song.PlaybackHandle = set.mixer;
    m_song.TrackHandles = set.tracks;
    m_song.TrackCount = set.count();
    if (set.mixer) {
        // The callback captures plain pointers, not the player, so the engine and the song
        // record's flag must outlive the mixer. It leaves PlaybackHandle alone, which keeps its
        // old value after a natural end until stop() or another open().
        engine::Engine* engine = &m_engine;
        std::atomic<bool>* ended = &m_song.SongEnded;
        m_engine.channelSetSync(set.mixer, engine::SyncType::End, 0,
                                [engine, ended](engine::Handle, engine::Handle channel, std::uint32_t) {
                                    engine->channelFree(channel);
                                    *ended = true;
                                });
    }
    return m_unpack.ok();
}

void ArchiveSongPlayer::play() {
    m_engine.channelPlay(m_song.PlaybackHandle, false);
}

void ArchiveSongPlayer::pause() {
    m_engine.channelPause(m_song.PlaybackHandle);
}

void ArchiveSongPlayer::stop() {
    m_engine.channelFree(m_song.PlaybackHandle);
    m_song.PlaybackHandle = 0;
    for (auto& track : m_song.TrackHandles) {
        m_engine.channelFree(track);
        track = 0;
    }
}

void ArchiveSongPlayer::seek(double barValue) {
    // Every track to the same time, clamped to its own end, in one mixing step.
    std::vector<engine::ChannelPosition> targets;
    // Taking the smaller of the two counts keeps the index inside TrackHandles.
    const int count = std::min<int>(m_song.TrackCount, static_cast<int>(m_song.TrackHandles.size()));
    for (int i = 0; i < count; ++i) {
        const engine::Handle track = m_song.TrackHandles[static_cast<std::size_t>(i)];
        std::int64_t bytes = m_engine.channelSeconds2Bytes(track, std::max(0.0, barValue));
        const std::int64_t length = m_engine.channelGetLength(track);
        if (bytes < 0 || length < 0)
            continue; // a track place without a stream
        // With tracks of 180 and 240 seconds, a seek to 200 puts the first at its end and the
        // second at 200.
        targets.push_back({track, std::min(bytes, length)});
    }
    if (!targets.empty())
        m_engine.channelSetPositions(targets);
}

// The bar counts seconds for an archive, as seek() does, so both queries give the same value.
std::optional<double> ArchiveSongPlayer::position() const {
    return elapsedSeconds();
}

std::optional<double> ArchiveSongPlayer::elapsedSeconds() const {
    return secondsAt(m_engine, m_song.TrackHandles[0]);
}

double ArchiveSongPlayer::length() const {
    const engine::Handle first = m_song.TrackHandles[0];
    return m_engine.channelBytes2Seconds(first, m_engine.channelGetLength(first));
}

void ArchiveSongPlayer::setVolume(float gain) {
    m_engine.channelSetAttribute(m_song.PlaybackHandle, engine::Attribute::Volume, gain);
}

} // namespace sonavel::app
