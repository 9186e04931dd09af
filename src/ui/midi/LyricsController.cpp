/*
 * Turns playback position into the drawn lyrics picture with two timers. One stores the audio
 * position in the shared time record; the other converts that record to milliseconds, asks the
 * lyric clock for a due record and draws its frame. Loading resets the position and prepares the
 * tables, and the clocks start only once the song starts or lyric text or rows are handed in.
 */
#include "ui/midi/LyricsController.h"

#include "core/audio/SongKind.h"
#include "core/lyrics/AudioSongLyrics.h"
#include "core/lyrics/LyricTableFiller.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/PictureBox.h"

#include <QTimer>

namespace sonavel::ui {

namespace {
QColor colourOf(core::Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}
} // namespace

LyricsController::LyricsController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_ctx(context), m_panel(LyricsPanel::resolve(window)) {
    connect(&m_panel.Timer1, &QTimer::timeout, this, &LyricsController::timer1Tick);
    connect(&m_panel.tmrSYLTmp3, &QTimer::timeout, this, &LyricsController::audioClockTick);
    connect(&m_ctx.session, &app::Session::loaded, this, &LyricsController::songLoaded);
    connect(&m_ctx.session, &app::Session::started, this, &LyricsController::songStarted);
    connect(&m_ctx.session, &app::Session::stopped, this, [this] { runClocks(false); });
}

void LyricsController::songLoaded() {
    m_ctx.song.SylIndex = 0;
    m_time.AudioLyricSeconds = 0;
    // The clocks stop before the tables change, so no tick draws from a half-prepared song.
    runClocks(false);
    const std::string& path = m_ctx.song.CurrentSongPath;
    // A MIDI song's tables were just rebuilt from its own lyric events (GetKaraoke, through
    // tables()) before the song was marked loaded.
    if (core::songKindOf(path) == core::SongKind::Midi)
        return;
    // Songs that are neither MIDI nor audio end up with empty tables here, so the previous song's
    // lyrics do not linger.
    m_tables.clear();
    if (core::songKindOf(path) != core::SongKind::Audio)
        return;
    core::readAudioSongLyrics(path, m_tables);
}

// Rewinds the highlight for a replay without reading the lyrics again. MIDI songs leave the clocks
// as they are; for others, missing lyrics stop them.
void LyricsController::songStarted() {
    m_ctx.song.SylIndex = 0;
    m_time.AudioLyricSeconds = 0;
    if (core::songKindOf(m_ctx.song.CurrentSongPath) != core::SongKind::Midi)
        runClocks(m_tables.HasLyrics);
}

// Returns whether the text gave any lyrics; if it gave none, clocks still running from earlier
// lyrics are stopped.
bool LyricsController::Show_Lyrics(const std::string& text) {
    m_ctx.song.SylIndex = 0;
    const bool any = core::LyricTableFiller::showLyrics(text, m_tables);
    runClocks(any);
    return any;
}

bool LyricsController::showSylt(const core::SyltEntries& entries) {
    m_ctx.song.SylIndex = 0;
    const bool any = core::LyricTableFiller::mp3Sylt(entries, m_tables);
    runClocks(any);
    return any;
}

void LyricsController::runClocks(bool on) {
    for (QTimer* t : {&m_panel.Timer1, &m_panel.tmrSYLTmp3})
        on ? t->start() : t->stop();
}

// Archives are timed by their first track's handle, other songs by the single playback handle. A
// negative position or time is a failed reading and leaves the last good time in place.
void LyricsController::audioClockTick() {
    const app::SongRecord& s = m_ctx.song;
    const engine::Handle handle =
        core::LyricClock::sourceFor(s.CurrentSongPath) == core::LyricClock::Source::ArchiveTrack0
            ? s.TrackHandles[0]
            : s.PlaybackHandle;
    const std::int64_t bytes = m_ctx.engine.channelGetPosition(handle);
    if (bytes < 0)
        return;
    const double seconds = m_ctx.engine.channelBytes2Seconds(handle, bytes);
    if (seconds >= 0)
        m_time.AudioLyricSeconds = seconds;
}

// Shared ownership keeps the counter alive while this controller reads it; a null pointer leaves
// the last tick unchanged.
void LyricsController::followMidiLyricTick(std::shared_ptr<const std::atomic<std::int32_t>> tick) {
    m_midiLyricTick = std::move(tick);
}

void LyricsController::timer1Tick() {
    m_time.MidiPlaying = m_ctx.song.MidiPlaying;
    // Relaxed order is enough because the number stands alone and no other data is published with
    // it. It must be stored before playbackMs() reads the time record.
    if (m_midiLyricTick)
        m_time.LastLyricTick = m_midiLyricTick->load(std::memory_order_relaxed);
    const auto record = m_clock.tick(m_ctx.song.SylIndex, m_tables, core::LyricClock::playbackMs(m_time));
    // No record means nothing new to show, so the picture and the last frame stay as they are.
    if (!record)
        return;
    m_lastFrame = core::LyricsLayout::forRecord(m_tables, *record);
    m_panel.Picture3.setImageUnscaled(m_renderer.TypeItX5Pic(*m_lastFrame, m_panel.Picture3.size(), inks()));
}

// The `current` ink is not set here and keeps its default; the background follows the picture box.
LyricsInks LyricsController::inks() const {
    LyricsInks inks;
    inks.highlight = colourOf(m_ctx.startup.LyricsHighlightColour);
    inks.text = colourOf(m_ctx.startup.LyricsTextColour);
    inks.background = m_panel.Picture3.backColour();
    return inks;
}

} // namespace sonavel::ui
