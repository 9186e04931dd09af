#pragma once
// Plays an audio file: a decoding file stream under a tempo stream that frees it, with an
// end sync that frees the tempo stream at the first end (the song never repeats) and only
// raises the song's end flag. The stream's handle lives in the song record as PlaybackHandle,
// so effects, the waveform and the conversion reach the same stream. Owned by the Session;
// UI thread only (the end sync runs on the mixing thread and touches only the engine and
// the flag).

#include "app/SongPlayer.h"

#include <atomic>

namespace sonavel::app {

class AudioSongPlayer : public SongPlayer {
public:
    AudioSongPlayer(engine::Engine& engine, engine::Handle& playbackHandle, std::atomic<bool>& ended);

    bool open(const std::string& path) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(double barValue) override;
    std::optional<double> position() const override;
    std::optional<double> elapsedSeconds() const override;
    double length() const override;
    void setVolume(float gain) override;

private:
    engine::Engine& m_engine;
    engine::Handle& m_handle;
    std::atomic<bool>& m_ended;
};

} // namespace sonavel::app
