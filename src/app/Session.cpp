/*
 * Takes one song from load to end, moving the transport state along and signalling each change,
 * while a player made for the song's kind does the sounding. An audio song's Play goes through
 * prepare(), open() and start(); nothing here calls runPhase(), so the caller has to place the
 * three phases around them. Where no player is held, pausing, reading and seeking work straight on
 * the record's PlaybackHandle. The player outlives release() and is replaced only by the next
 * prepare().
 */
#include "app/Session.h"

#include "app/ArchiveSongPlayer.h"
#include "app/SongPlayerFactory.h"
#include "core/audio/TimeFormat.h"

#include <cmath>

namespace sonavel::app {

namespace {
PlayPhase phaseOf(PlayStep step) {
    switch (step) {
    case PlayStep::PitchPanel:
        return PlayPhase::Prepare;
    case PlayStep::CustomSettings:
    case PlayStep::Volume:
    case PlayStep::Recording:
    case PlayStep::VocalRemover:
    case PlayStep::Retune:
        return PlayPhase::Configure;
    case PlayStep::BeatDetection:
    case PlayStep::BassBoost:
        return PlayPhase::Start;
    }
    // Reached only by a value outside the enumerators; with no default label above, compilers can
    // warn when a new step is left out.
    return PlayPhase::Start;
}
} // namespace

Session::Session(engine::Engine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

Session::~Session() = default;

// Worked out from the path at each call, so a new CurrentSongPath changes the answer at once,
// while m_player stays the old song's until prepare().
core::SongKind Session::kind() const {
    return core::songKindOf(m_song.CurrentSongPath);
}

// The step's enum value is its index, so m_steps must hold as many lists as PlayStep has values
// (eight, 0 to 7).
void Session::join(PlayStep step, std::function<void()> action) {
    m_steps[static_cast<std::size_t>(step)].push_back(std::move(action));
}

void Session::runPhase(PlayPhase phase) {
    // Scanning in enum order gives the steps their fixed order: Configure runs indices 1 to 5,
    // CustomSettings to Retune. An action must not join the step being run, since push_back could
    // invalidate the inner loop's iterators.
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        if (phaseOf(static_cast<PlayStep>(i)) != phase)
            continue;
        for (const auto& action : m_steps[i])
            action();
    }
}

void Session::setTransport(Transport transport) {
    if (m_transport == transport)
        return;
    // Stored before the signal, so a directly connected slot that asks transport() gets the new
    // state.
    m_transport = transport;
    emit transportChanged(transport);
}

void Session::markLoaded() {
    setTransport(Transport::Loaded);
    emit loaded();
}

bool Session::prepare() {
    m_player = makeSongPlayer(kind(), m_engine, m_song, m_archiveFolder);
    if (kind() == core::SongKind::Archive) {
        callHook(m_hooks.playArchive);
        return false;
    }
    return true;
}

ArchiveSongPlayer* Session::archivePlayer() {
    return dynamic_cast<ArchiveSongPlayer*>(m_player.get());
}

bool Session::open() {
    if (!m_player)
        m_player = makeSongPlayer(kind(), m_engine, m_song, m_archiveFolder);
    if (m_player)
        m_player->open(m_song.CurrentSongPath);
    // The result of the player's open() is not used: a negative length() is what marks a file that
    // could not be opened.
    const double seconds = m_player ? m_player->length() : -1.0;
    m_song.SongSeconds = seconds < 0 ? -1 : core::TimeFormat::roundSeconds(seconds);
    return m_song.SongSeconds >= 0;
}

void Session::start() {
    if (m_player)
        m_player->play();
    m_song.AudioBusy = true;
    setTransport(Transport::Playing);
    emit started();
}

void Session::togglePause() {
    m_song.ReinitBeforeLoad = true;
    // Pause stays pressable after a song ended or stopped: the flag still toggles (the next
    // press after a new Play resumes), but with no stream there is nothing to pause or resume.
    const bool hasStream = m_song.PlaybackHandle != 0;
    if (!m_song.Paused) {
        if (m_player)
            m_player->pause();
        else
            m_engine.channelPause(m_song.PlaybackHandle);
        m_song.Paused = true;
        if (hasStream) {
            setTransport(Transport::Paused);
            emit paused();
        }
    } else {
        if (m_player)
            m_player->play();
        else
            m_engine.channelPlay(m_song.PlaybackHandle, false);
        m_song.Paused = false;
        if (hasStream) {
            setTransport(Transport::Playing);
            emit resumed();
        }
    }
}

void Session::release() {
    if (m_player)
        m_player->stop();
    // What another subsystem opened (a MIDI stream) goes the same way.
    m_engine.channelFree(m_song.PlaybackHandle);
    // Zero is what togglePause() reads as no stream; the shifter lived on that stream, so its
    // handle is dropped too.
    m_song.PlaybackHandle = 0;
    m_song.PitchFxHandle = {};
}

void Session::stop() {
    m_song.AudioBusy = false;
    release();
    m_song.FreshLoad = false;
    setTransport(Transport::Stopped);
    emit stopped();
}

void Session::pollEnd() {
    if (!m_song.SongEnded)
        return;
    // The flag stays up for a MIDI song, so each poll calls the hook again until midiEnded()
    // clears it. The other kinds clear it below, so their end is signalled once.
    if (kind() == core::SongKind::Midi) {
        callHook(m_hooks.MidiEnd);
        return;
    }
    m_song.SongEnded = false;
    setTransport(Transport::Ended);
    emit ended();
}

void Session::midiEnded() {
    m_song.SongEnded = false;
    release();
    m_song.FreshLoad = false;
    setTransport(Transport::Ended);
    emit ended();
}

// Switching off leads to Idle, not back to the state held before the conversion.
void Session::converting(bool on) {
    setTransport(on ? Transport::Converting : Transport::Idle);
}

Session::Snapshot Session::snapshot() const {
    Snapshot s;
    if (m_player) {
        s.position = m_player->position();
        s.elapsed = m_player->elapsedSeconds();
    } else {
        s.position = handlePosition();
        s.elapsed = handleElapsed();
    }
    s.active = m_engine.channelIsActive(m_song.PlaybackHandle) != engine::ActiveState::Stopped;
    if (s.active)
        s.level = m_engine.channelGetLevel(m_song.PlaybackHandle);
    return s;
}

void Session::positionShown() {
    if (kind() == core::SongKind::Midi)
        callHook(m_hooks.showMidiTempo);
}

void Session::holdPosition() {
    if (kind() == core::SongKind::Archive)
        callHook(m_hooks.refreshTrackPositions);
}

void Session::seek(double barValue) {
    if (m_player)
        m_player->seek(barValue);
    else
        seekHandles(barValue);
    if (kind() == core::SongKind::Archive)
        callHook(m_hooks.refreshTrackPositions);
}

void Session::setVolume(float gain) {
    if (m_player)
        m_player->setVolume(gain);
}

namespace {
constexpr double kTicksPerBarStep = 120.0; // a MIDI song's bar counts ticks / 120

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

std::optional<double> Session::handlePosition() const {
    if (kind() == core::SongKind::Midi) {
        const std::int64_t ticks =
            m_engine.channelGetPosition(m_song.PlaybackHandle, engine::PosMode::MidiTick);
        if (ticks < 0)
            return std::nullopt;
        // Tick 960 reads as 8.0 on the bar. seekHandles() multiplies back and rounds to a whole
        // tick, so 2.504 goes to tick 300.
        return static_cast<double>(ticks) / kTicksPerBarStep;
    }
    return secondsAt(m_engine, m_song.PlaybackHandle);
}

// Seconds for a MIDI stream as well, so there it differs from handlePosition(); for audio the two
// agree.
std::optional<double> Session::handleElapsed() const {
    return secondsAt(m_engine, m_song.PlaybackHandle);
}

void Session::seekHandles(double barValue) {
    engine::Engine& e = m_engine;
    switch (kind()) {
    case core::SongKind::Archive:
        break; // its player seeks
    case core::SongKind::Audio:
        e.channelSetPosition(m_song.PlaybackHandle, e.channelSeconds2Bytes(m_song.PlaybackHandle, barValue));
        break;
    case core::SongKind::Midi:
        e.channelSetPosition(m_song.PlaybackHandle, std::llround(barValue * kTicksPerBarStep),
                             engine::PosMode::MidiTick);
        break;
    }
}

} // namespace sonavel::app
