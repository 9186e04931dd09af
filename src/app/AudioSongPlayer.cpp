/*
 * Plays one file through a handle that lives outside the object, so everyone holding that
 * reference sees the same stream. open() sets the handle, the transport and time methods use it,
 * and stop() resets it to 0. At a natural end the callback frees the stream but leaves the
 * handle's value until stop() or another open().
 */
#include "app/AudioSongPlayer.h"

#include "app/ChannelSeconds.h"

namespace sonavel::app {

AudioSongPlayer::AudioSongPlayer(engine::Engine& engine, engine::Handle& playbackHandle,
                                 std::atomic<bool>& ended)
    : m_engine(engine), m_handle(playbackHandle), m_ended(ended) {}

bool AudioSongPlayer::open(const std::string& path) {
    engine::Engine& e = m_engine;
    e.setConfig(engine::ConfigOption::FloatDsp, 1);
    const engine::Handle source = e.streamCreateFile(path, engine::flags::kDecode);
    m_handle = source ? e.tempoCreate(source, engine::flags::kFreeSource | engine::flags::kLoop) : 0;
    // The tempo stream takes over the source only when it is created; if that fails, the source
    // still belongs to this method and must be freed here.
    if (source != 0 && m_handle == 0)
        e.channelFree(source);
    if (m_handle == 0)
        return false;
    // Local pointers are captured by value, so the callback never reaches through the player
    // object.
    engine::Engine* engine = &e;
    std::atomic<bool>* ended = &m_ended;
    e.channelSetSync(m_handle, engine::SyncType::End, 0,
                     [engine, ended](engine::Handle, engine::Handle channel, std::uint32_t) {
                         engine->channelFree(channel);
                         *ended = true;
                     });
    return true;
}

void AudioSongPlayer::play() {
    m_engine.channelPlay(m_handle, false);
}

void AudioSongPlayer::pause() {
    m_engine.channelPause(m_handle);
}

void AudioSongPlayer::stop() {
    m_engine.channelFree(m_handle);
    // Forget the handle: a stale one would only fail, but 0 says plainly that nothing plays.
    m_handle = 0;
}

// The bar value is in seconds and is converted with the same channel that is then moved.
void AudioSongPlayer::seek(double barValue) {
    m_engine.channelSetPosition(m_handle, m_engine.channelSeconds2Bytes(m_handle, barValue));
}

std::optional<double> AudioSongPlayer::position() const {
    return elapsedSeconds();
}

std::optional<double> AudioSongPlayer::elapsedSeconds() const {
    return channelSeconds(m_engine, m_handle);
}

double AudioSongPlayer::length() const {
    return m_engine.channelBytes2Seconds(m_handle, m_engine.channelGetLength(m_handle));
}

void AudioSongPlayer::setVolume(float gain) {
    m_engine.channelSetAttribute(m_handle, engine::Attribute::Volume, gain);
}

} // namespace sonavel::app
