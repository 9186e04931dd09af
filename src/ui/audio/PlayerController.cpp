/*
 * Runs an audio song from preparation through play, pause and stop to its natural end. Each step
 * applies a transport stage, which sets the controls for the song's kind, and leaves the stream
 * itself to the session. play() repeats the preparation of PlayAudio() and then opens, configures
 * and starts the stream, with other controllers' joined steps run in phases between. Song, tuning
 * and recorder state live in the shared context, and an armed recorder changes how pause, stop and
 * the end of a song behave.
 */
#include "ui/audio/PlayerController.h"

#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "core/tuning/PitchShift.h"
#include "ui/app/QtText.h"
#include "ui/app/WindowParts.h"
#include "ui/audio/TransportApplier.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>

namespace sonavel::ui {

namespace {
constexpr double kReference432 = 432.0;
} // namespace

PlayerController::PlayerController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_panel(PlayerPanel::resolve(window)) {
    connect(&m_panel.CmdPlw, &QAbstractButton::clicked, this, &PlayerController::play);
    connect(&m_panel.CmdPause, &QAbstractButton::clicked, this, &PlayerController::pause);
    connect(&m_panel.CmdStw, &QAbstractButton::clicked, this, &PlayerController::stop);
    connect(&m_panel.cmdplaystop, &QAbstractButton::clicked, this, &PlayerController::stopSong);
    connect(&m_ctx.session, &app::Session::ended, this, &PlayerController::Mp3End);
    // The monitor polls the end flag after the bar's refresh; the MIDI duties follow.
    connect(&m_ctx.monitor, &app::PlaybackMonitor::endPolled, this,
            [this] { app::callHook(hooks().midiTick); });
    // Joins the pitch shift to the play sequence as its Retune step, so applyTarget() runs through
    // the session's phases and not by a direct call from play().
    m_ctx.session.join(app::PlayStep::Retune, [this] { applyTarget(); });
}

void PlayerController::apply(core::TransportStage stage) {
    applyTransport(m_window, core::transportControls(stage, m_ctx.session.kind()));
}

void PlayerController::eraseLyricsPanel() {
    m_panel.Picture3.clear();
}

// Readies the current song without starting it. Returns false when the session cannot prepare it,
// leaving the controls at the Preparing stage. On success the old stream is released, title, tags
// and lyrics are read, and only then is the song marked as loaded.
bool PlayerController::PlayAudio() {
    app::SongRecord& s = m_ctx.song;
    app::callHook(hooks().KZBTagClear);
    app::callHook(hooks().resetArchiveTracks);
    apply(core::TransportStage::Preparing);
    eraseLyricsPanel();
    if (!m_ctx.session.prepare())
        return false;

    apply(core::TransportStage::PreparedAudio);
    s.AudioBusy = false;
    m_panel.TextR.setText(QStringLiteral("5"));
    eraseLyricsPanel();
    m_ctx.session.release();
    s.SongTitle = core::songTitleOf(s.CurrentSongPath);
    m_panel.LabelSongLength.setText(qs(s.CurrentSongPath));
    s.SylIndex = 0;
    app::callHook(hooks().readTagsAndLyrics, s.CurrentSongPath);
    apply(core::TransportStage::Loaded);
    m_ctx.session.markLoaded();
    return true;
}

void PlayerController::play() {
    app::SongRecord& s = m_ctx.song;
    // A playing MIDI song must be stopped first; the press is refused and the stored answer is
    // that of the message box.
    if (s.MidiPlaying) {
        m_ctx.startup.LastMessageAnswer =
            static_cast<int>(m_ctx.dialogs.message(QStringLiteral("PREMI STOP"), QStringLiteral("Sonavel"),
                                                   MessageIcon::Question, MessageButtons::Ok));
        return;
    }
    if (s.CurrentSongPath.empty()) {
        apply(core::TransportStage::NoSong);
        return;
    }
    apply(core::TransportStage::PlayPressed);
    if (!PlayAudio())
        return;

    // The flag is used up here, so the two lyrics timers start once for each time it is set.
    if (s.HasSyncedLyrics) {
        s.HasSyncedLyrics = false;
        for (const char* name : {"Timer1", "tmrSYLTmp3"})
            m_window.setTimerRunning(name, true);
    }
    apply(core::TransportStage::Opening);
    // Prepare steps run before a stream is open, Configure steps between opening and starting, and
    // Start steps once it plays. A step that needs the playback handle therefore belongs in one of
    // the later two.
    m_ctx.session.runPhase(app::PlayPhase::Prepare);

    // An end flagged by the previous stream but not yet seen by a tick must not end this one.
    s.SongEnded = false;
    const bool opened = m_ctx.session.open();
    m_panel.lblTime.setText(qs(core::TimeFormat::songLength(s.SongSeconds)));
    if (!opened) {
        m_ctx.dialogs.message(QStringLiteral("File non Valido, PREMI STOP"), QStringLiteral("Sonavel"),
                              MessageIcon::None, MessageButtons::Ok);
        return;
    }

    // The bar counts whole seconds for audio: a song of 215 seconds gives the range up to 215. Its
    // length is known only after open(), so this cannot move further up.
    m_panel.Sldposition.setMaximum(s.SongSeconds);
    m_panel.Sldposition.setValue(0);
    apply(core::TransportStage::Opened);
    m_ctx.session.runPhase(app::PlayPhase::Configure);
    m_ctx.session.start();
    apply(core::TransportStage::Playing);
    m_ctx.session.runPhase(app::PlayPhase::Start);
}

void PlayerController::applyTarget() {
    app::TuningChoice& t = m_ctx.tuning;
    // Only the number at the front of the text is compared. If it is 432, the offset is set to 0
    // before the shift below is applied, so an offset of, say, 1.5 chosen earlier is dropped.
    if (core::leadingNumber(t.ReferenceTuningText) == kReference432) {
        m_ctx.dialogs.message(QStringLiteral("Frequenza 432"), QString(), MessageIcon::Question,
                              MessageButtons::Ok);
        t.SelectedPitchOffset = 0.0;
    }
    // With the default tone flag set, no shift is applied and the stored effect handle stays as it
    // was.
    if (!t.DefaultToneFlag)
        m_ctx.song.PitchFxHandle =
            core::setPitchShift(m_ctx.engine, m_ctx.song.PlaybackHandle, t.SelectedPitchOffset);
}

// An armed recorder blocks pausing; otherwise the same press pauses or resumes.
void PlayerController::pause() {
    if (m_ctx.recorder.RecordArmed)
        return;
    m_ctx.session.togglePause();
}

// The controls and displays change before the session stops the stream. With the recorder armed,
// the Play button is not freed here, and the recording is finished last, when the stream has
// already been stopped.
void PlayerController::stop() {
    app::callHook(hooks().clearEqualiserFlag);
    m_ctx.song.AudioBusy = false;
    apply(core::TransportStage::Stopped);
    emit displaysClearRequested();
    m_ctx.session.stop();
    m_panel.Sldposition.setValue(0);
    if (!m_ctx.recorder.RecordArmed)
        m_panel.CmdPlw.setEnabled(true);
    emit menusReleased();
    if (m_ctx.recorder.RecordArmed)
        app::callHook(hooks().FinishRecording);
}

// Natural end of an audio song. It releases the stream where stop() stops it, and does nothing
// while the recorder is armed.
void PlayerController::Mp3End() {
    // A MIDI song's end is MidiEnd's.
    if (m_ctx.recorder.RecordArmed || m_ctx.session.kind() == core::SongKind::Midi)
        return;
    apply(core::TransportStage::Ended);
    emit displaysClearRequested();
    m_ctx.session.release();
    emit menusReleased();
}

// Does one poll by hand, in the monitor's order: the end flag first, then the MIDI duties.
void PlayerController::endOfSongTick() {
    m_ctx.session.pollEnd();
    app::callHook(hooks().midiTick);
}

void PlayerController::keyDown(int key) {
    if (key == Qt::Key_S)
        stopSong();
}

// The path alone picks the route, not whether anything is playing. An empty path or a kind without
// a stop route does nothing.
void PlayerController::stopSong() {
    const std::string& path = m_ctx.song.CurrentSongPath;
    if (path.empty())
        return;
    switch (core::stopKeyRouteOf(path)) {
    case core::StopKeyRoute::AudioStop:
        stop();
        break;
    case core::StopKeyRoute::MidiStop:
        app::callHook(hooks().midiStop);
        break;
    case core::StopKeyRoute::None:
        break;
    }
}

} // namespace sonavel::ui
