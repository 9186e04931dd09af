/*
 * Clears what the previous song left in the controls and shared records, asks for a new file and
 * prepares it by kind. Everything is reset before the dialog opens, so cancelling leaves no song
 * loaded rather than the old one. An audio song or archive is handed on by signal, while a MIDI
 * song is opened here through the session's hooks. Both ways meet in the shared song record, whose
 * path and playback handle the later steps read.
 */
#include "ui/audio/LoadController.h"

#include "core/app/MainWindowLayout.h"
#include "core/app/SettingsFiles.h"
#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

namespace sonavel::ui {

namespace {
// Converts MIDI ticks to position bar units: a song of 48000 ticks gives a bar maximum of 400.
constexpr double kTicksPerBarStep = 120.0;
} // namespace

LoadController::LoadController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_panel(LoadPanel::resolve(window)), m_ctx(context) {
    connect(&m_panel.CmdCarica, &QAbstractButton::clicked, this, &LoadController::load);
}

// Puts the pitch and tempo controls at their neutral values and also clears the shared pitch
// offset and the conversion cancel request. Qt sliders emit valueChanged when a value really
// changes, so connected handlers can run during this reset; the labels are written after the
// sliders and therefore have the last word.
void LoadController::resetControls() {
    m_panel.LblFreq.setText(QString());
    for (SonaButton* b : m_panel.CmdSolf)
        b->setBackColour(toQColor(core::kTargetNormal));
    m_panel.WindowsMediaPlayer1.setEnabled(false);
    m_ctx.conversion.ConvertCancelRequested = false;
    m_ctx.tuning.SelectedPitchOffset = 0.0;

    for (QAbstractSlider* s :
         {m_panel.SldMp3[0], m_panel.SldMp3[1], &m_panel.Vscroll1, &m_panel.Hstempo, &m_panel.HscrollTempo})
        s->setValue(0);
    m_panel.SldTempo.setValue(10);
    for (QLabel* l : {&m_panel.LblTone, &m_panel.LblPitch, &m_panel.LblToneM})
        l->setText(QStringLiteral("0"));
    for (QLabel* l : {&m_panel.Lbltmp, &m_panel.LblTempo, &m_panel.LbltKTM})
        l->setText(QStringLiteral("0%"));
    m_panel.Chkrem.setChecked(false);
    m_panel.Chkrem.setEnabled(false);
}

void LoadController::load() {
    app::PlayerHooks& hooks = m_ctx.session.hooks();

    // Both ways into loading are locked while a load is under way. The cancelled dialog and the
    // failed MIDI stream below unlock them again.
    m_panel.MnuOpenSong.setEnabled(false);
    m_panel.CmdCarica.setEnabled(false);
    m_panel.LblPrenota.setText(QString());
    core::visionLoad(m_ctx.appFolder, m_ctx.startup.settings);
    m_ctx.song.FreshLoad = true;
    m_ctx.tuning.DefaultToneFlag = false;
    m_panel.Picture3.clear();
    resetControls();
    m_panel.CmdRec.setEnabled(true);
    m_panel.LblFreq.show();
    app::callHook(hooks.KZBTagClear);
    emit displaysClearRequested();

    m_panel.CmdPlw.setEnabled(false);
    m_panel.CmdStw.setEnabled(false);
    m_panel.CmdRec.setEnabled(false);
    m_panel.Chkrem.setEnabled(false);
    m_ctx.recorder.RecordArmed = false;
    m_ctx.song.AudioBusy = false;
    m_ctx.song.SongEnded = false;

    m_ctx.song.CurrentSongPath.clear();
    core::visionLoad(m_ctx.appFolder, m_ctx.startup.settings);
    m_panel.Cmd_play.setEnabled(false);
    emit tempFilesRemovalRequested();
    emit variablesResetRequested();

    if (m_ctx.song.ReinitBeforeLoad) {
        // Cleared before the reopening, so one request causes one reopening.
        m_ctx.song.ReinitBeforeLoad = false;
        // The paused song goes with the old output; the output itself is reopened on the
        // default device (PerPausa keeps one that is still open).
        m_ctx.session.release();
        emit outputReopenRequested();
        // This test relies on the slot having run inside the emit, as with a direct connection; a
        // queued one would leave the old engine state to be tested here.
        if (!m_ctx.engine.isInitialised())
            return; // the program is ending: the output could not be reopened
    }

    QDir::setCurrent(QString::fromStdString(m_ctx.appFolder.string()));
    m_panel.Vscroll1.setValue(0);
    // Emptied so that the archive test after the choice cannot see the previous song's prepared
    // path.
    m_ctx.song.PreparedSongPath.clear();
    m_ctx.song.CurrentSongPath.clear();

    const std::optional<QString> chosen = m_ctx.dialogs.openFile(loadSongRequest(m_ctx.songDialogFolder));
    // Cancelling and an empty name are treated alike. The song path is already empty at this
    // point, so Play has nothing to start, and only loading is unlocked.
    if (!chosen || chosen->isEmpty()) {
        m_panel.Cmd_play.setEnabled(false);
        m_panel.BtnMix.setEnabled(false);
        m_panel.CmdCarica.setEnabled(true);
        m_panel.MnuOpenSong.setEnabled(true);
        return;
    }

    // The next open dialog is given this folder, even if the chosen song then fails to open.
    m_ctx.songDialogFolder = QFileInfo(*chosen).absolutePath();
    m_panel.LyricsRef.clear();
    app::callHook(hooks.clearEmbeddedLyricsFlag);
    m_ctx.song.CurrentSongPath = chosen->toStdString();

    if (core::songKindOf(m_ctx.song.CurrentSongPath) != core::SongKind::Midi) {
        emit audioSongChosen();
        m_panel.CmdPlw.setEnabled(true);
        app::callHook(hooks.requestMidiRecreate);
        // The prepared path was emptied above, so a KZB ending here was set while the signal was
        // handled. For such a freshly loaded archive the Play button, enabled just before, is
        // locked again; the order of the two calls matters.
        if (core::lastCharsUpper(m_ctx.song.PreparedSongPath, 3) == "KZB" && m_ctx.song.FreshLoad)
            m_panel.CmdPlw.setEnabled(false);
        return;
    }
    loadMidi();
}

// Replaces the old stream by a MIDI stream and sets the bar, labels and buttons for it. The lyrics
// hook runs before the stream is created, and the sync hook only once there is a valid handle. If
// creation fails, the method leaves early with the handle at 0.
void LoadController::loadMidi() {
    engine::Engine& e = m_ctx.engine;
    app::PlayerHooks& hooks = m_ctx.session.hooks();

    app::callHook(hooks.KZBTagClear);
    m_panel.CmdMidi.setEnabled(false);
    m_panel.CmdRec.setEnabled(true);
    e.channelFree(m_ctx.song.PlaybackHandle);
    // A freed handle must not stay in the shared record, where other code takes any nonzero value
    // for an open stream.
    m_ctx.song.PlaybackHandle = 0;
    m_panel.Chkrem.setEnabled(false);
    // The session's player for the song: its transport and bar follow the MIDI stream.
    m_ctx.session.prepare();
    app::callHook(hooks.GetKaraoke, m_ctx.song.CurrentSongPath);

    // An unset hook gives 0 and so takes the same error path as a stream that could not be
    // created.
    m_ctx.song.PlaybackHandle =
        hooks.createMidiStream ? hooks.createMidiStream(m_ctx.song.CurrentSongPath) : 0;
    if (m_ctx.song.PlaybackHandle == 0) {
        emit errorReported(QStringLiteral("Can't play the file"));
        // No dead end: another song can be chosen at once.
        m_panel.CmdCarica.setEnabled(true);
        m_panel.MnuOpenSong.setEnabled(true);
        return;
    }

    const double seconds =
        e.channelBytes2Seconds(m_ctx.song.PlaybackHandle, e.channelGetLength(m_ctx.song.PlaybackHandle));
    // A negative length means that it is unknown and is stored as -1 instead of being rounded.
    m_ctx.song.SongSeconds = seconds < 0 ? -1 : core::TimeFormat::roundSeconds(seconds);
    const std::int64_t ticks = e.channelGetLength(m_ctx.song.PlaybackHandle, engine::PosMode::MidiTick);
    // The bar counts ticks for MIDI, not seconds. An unknown or zero tick length gives a maximum
    // of 0, so the bar cannot move.
    m_panel.Sldposition.setMaximum(ticks > 0 ? static_cast<int>(static_cast<double>(ticks) / kTicksPerBarStep)
                                             : 0);
    m_panel.Sldposition.setValue(0);
    m_panel.Picture3.clear();
    m_panel.lblTime.setText(QString::fromStdString(core::TimeFormat::songLength(m_ctx.song.SongSeconds)));
    app::callHook(hooks.setMidiSyncs, m_ctx.song.PlaybackHandle);

    m_panel.Cmd_play.setEnabled(true);
    m_panel.Cmd_play.show();
    m_panel.CmdPlw.hide(); // the two Play buttons share one place: only the song's kind shows
    m_ctx.song.SongTitle = core::songTitleOf(m_ctx.song.CurrentSongPath);
    m_panel.LabelSongLength.setText(QString::fromStdString(m_ctx.song.SongTitle));

    // These two sliders are set to zero and locked for a freshly loaded MIDI song.
    for (QAbstractSlider* s : {&m_panel.Slider2_3, &m_panel.SldMidi}) {
        s->setValue(0);
        s->setEnabled(false);
    }
    app::callHook(hooks.PreparePitchPanel, true);
    m_panel.Hstempo.hide();
    m_panel.SldTempo.show();
    m_panel.SldTempo.setEnabled(true);

    app::callHook(hooks.markMidiLoaded);
    m_panel.LblMidi.show();
    m_panel.CmdOn.setEnabled(true);
    m_panel.CmdOff.setEnabled(false);
}

} // namespace sonavel::ui
