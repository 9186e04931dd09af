#pragma once
// The karaoke display of audio and multitrack songs: at each load of an audio song it fills
// the lyric tables from the song's Lyrics3 block or SYLT frame; when the song starts it runs
// the audio position clock (tmrSYLTmp3, AudioLyricSeconds) and the highlight clock (Timer1),
// which draws the four-row display into Picture3. Stop and end switch both clocks off
// through the transport table. Created by the main window; UI thread only.

#include "core/lyrics/LyricClock.h"
#include "core/lyrics/LyricsLayout.h"
#include "core/midi/LyricTables.h"
#include "core/tags/SyltFrame.h"
#include "ui/app/ShellContext.h"
#include "ui/midi/LyricsPanel.h"
#include "ui/midi/LyricsRenderer.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sonavel::ui {

class WindowParts;

class LyricsController : public QObject {
    Q_OBJECT
public:
    LyricsController(WindowParts& window, ShellContext& context);

    // The tables the display reads. Every load empties them; a MIDI song's extraction fills
    // them after its load.
    core::LyricTables& tables() { return m_tables; }
    // The playback time's sources; MIDI playback sets MidiPlaying, LastLyricTick, MsPerTick.
    core::LyricTime& lyricTime() { return m_time; }
    // LastLyricTick as the MIDI player's lyric syncs store it (on the mixing thread); each
    // Timer1 tick takes its latest value.
    void followMidiLyricTick(std::shared_ptr<const std::atomic<std::int32_t>> tick);

    // Fills the tables from time-tagged text (a multitrack song's lyric file) or from SYLT
    // rows (its lyric track) and starts both clocks when there are lyrics.
    bool Show_Lyrics(const std::string& text);
    bool showSylt(const core::SyltEntries& entries);

    // One tick of each clock, as the timers run them.
    void timer1Tick();
    void audioClockTick();

    // The display drawn last; nothing before the first draw.
    const std::optional<core::LyricsFrame>& lastFrame() const { return m_lastFrame; }
    // The colours the display is drawn in.
    LyricsInks inks() const;

private:
    void songLoaded();
    void songStarted();
    void runClocks(bool on);

    ShellContext& m_ctx;
    LyricsPanel m_panel;
    core::LyricTables m_tables;
    core::LyricClock m_clock;
    core::LyricTime m_time;
    LyricsRenderer m_renderer;
    std::optional<core::LyricsFrame> m_lastFrame;
    std::shared_ptr<const std::atomic<std::int32_t>> m_midiLyricTick;
};

} // namespace sonavel::ui
