/*
 * Plays a MIDI song through a shared handle that open() sets and stop() clears. Two units run side
 * by side: seek() and position() use bar steps derived from ticks, while elapsedSeconds() and
 * length() use seconds. Values from one pair must not be passed to the other without conversion.
 */
#include "app/MidiSongPlayer.h"

#include "app/ChannelSeconds.h"

#include <cmath>

namespace sonavel::app {

namespace {
constexpr std::uint32_t kOutputRate = 44100;
}

MidiSongPlayer::MidiSongPlayer(engine::Engine& engine, engine::Handle& playbackHandle,
                               std::atomic<bool>& ended)
    : m_engine(engine), m_handle(playbackHandle), m_ended(ended) {}

bool MidiSongPlayer::open(const std::string& path) {
    engine::Engine& e = m_engine;
    // With kAutoFree the engine releases the stream itself, so the end callback needs only the
    // flag and makes no engine call.
    m_handle = e.midiStreamCreateFile(path, engine::flags::kAutoFree | engine::flags::kUnicode, kOutputRate);
    if (m_handle == 0)
        return false;
    std::atomic<bool>* ended = &m_ended;
    e.channelSetSync(m_handle, engine::SyncType::End, 0,
                     [ended](engine::Handle, engine::Handle, std::uint32_t) { *ended = true; });
    return true;
}

void MidiSongPlayer::play() {
    m_engine.channelPlay(m_handle, false);
}

void MidiSongPlayer::pause() {
    m_engine.channelPause(m_handle);
}

void MidiSongPlayer::stop() {
    m_engine.channelFree(m_handle);
    m_handle = 0; // nothing plays: say so plainly rather than keep a stale handle
}

// Rounds to the nearest tick: bar value 2.5 goes to tick 300, and position() turns 300 back into
// 2.5.
void MidiSongPlayer::seek(double barValue) {
    m_engine.channelSetPosition(m_handle, std::llround(barValue * kTicksPerBarStep),
                                engine::PosMode::MidiTick);
}

std::optional<double> MidiSongPlayer::position() const {
    const std::int64_t ticks = m_engine.channelGetPosition(m_handle, engine::PosMode::MidiTick);
    // A negative tick means the engine gave no position, which is reported as empty and not as a
    // bar value.
    if (ticks < 0)
        return std::nullopt;
    return static_cast<double>(ticks) / kTicksPerBarStep;
}

std::optional<double> MidiSongPlayer::elapsedSeconds() const {
    return channelSeconds(m_engine, m_handle);
}

double MidiSongPlayer::length() const {
    return m_engine.channelBytes2Seconds(m_handle, m_engine.channelGetLength(m_handle));
}

void MidiSongPlayer::setVolume(float) {}

} // namespace sonavel::app
