#pragma once
// Plays a MIDI or KAR file: the engine's MIDI stream of the song (44100 Hz, freed by the
// engine when it ends), whose end sync only raises the song's end flag. Positions are in the
// position bar's MIDI units, ticks / 120. The handle lives in the song record as
// PlaybackHandle, so the lyric, tempo and melody duties reach the same stream. Owned by the
// Session; UI thread only (the end sync runs on the mixing thread and only sets the flag).

#include "app/SongPlayer.h"

#include <atomic>

namespace sonavel::app {

class MidiSongPlayer : public SongPlayer {
public:
    static constexpr double kTicksPerBarStep = 120.0;

    MidiSongPlayer(engine::Engine& engine, engine::Handle& playbackHandle, std::atomic<bool>& ended);

    bool open(const std::string& path) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(double barValue) override; // bar value x 120 = the tick to go to
    std::optional<double> position() const override;
    std::optional<double> elapsedSeconds() const override;
    double length() const override;
    // A MIDI song's loudness is its sound font's volume: the player's volume slider leaves it.
    void setVolume(float gain) override;

private:
    engine::Engine& m_engine;
    engine::Handle& m_handle;
    std::atomic<bool>& m_ended;
};

} // namespace sonavel::app
