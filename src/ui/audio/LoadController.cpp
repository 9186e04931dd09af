#include "ui/audio/LoadController.h"

#include "core/app/MainWindowLayout.h"
#include "core/app/SettingsFiles.h"
#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"
#include "ui/audio/WidgetOps.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/SonaButton.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>

namespace sonavel::ui {

namespace {
using namespace widgetops;
constexpr double kTicksPerBarStep = 120.0;

void erase(const WindowParts& w, std::string_view name) {
    if (auto* p = w.control<PictureBox>(name))
        p->clear();
}
} // namespace

LoadController::LoadController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context) {
    if (auto* b = m_window.control<QAbstractButton>("CmdCarica"))
        connect(b, &QAbstractButton::clicked, this, &LoadController::load);
}

void LoadController::resetControls() {
    setText(m_window, "LblFreq", QString());
    for (std::size_t i = 0; i < core::kTargetCount; ++i) {
        if (auto* b = m_window.control<SonaButton>("CmdSolf(" + std::to_string(i) + ")"))
            b->setBackColour(toQColor(core::kTargetNormal));
    }
    enable(m_window, {"WindowsMediaPlayer1"}, false);
    m_ctx.conversion.ConvertCancelRequested = false;
    m_ctx.tuning.SelectedPitchOffset = 0.0;

    for (const char* name : {"SldMp3(0)", "SldMp3(1)", "Vscroll1", "Hstempo", "HscrollTempo"})
        setValue(m_window, name, 0);
    setValue(m_window, "SldTempo", 10);
    for (const char* name : {"LblTone", "LblPitch", "LblToneM"})
        setText(m_window, name, QStringLiteral("0"));
    for (const char* name : {"Lbltmp", "LblTempo", "LbltKTM"})
        setText(m_window, name, QStringLiteral("0%"));
    setChecked(m_window, "Chkrem", false);
    enable(m_window, {"Chkrem"}, false);
}

void LoadController::load() {
    app::PlayerHooks& hooks = m_ctx.session.hooks();

    enableMenu(m_window, {"MnuOpenSong"}, false);
    enable(m_window, {"CmdCarica"}, false);
    setText(m_window, "LblPrenota", QString());
    core::visionLoad(m_ctx.appFolder, m_ctx.startup.settings);
    m_ctx.song.FreshLoad = true;
    m_ctx.tuning.DefaultToneFlag = false;
    erase(m_window, "Picture3");
    resetControls();
    enable(m_window, {"CmdRec"}, true);
    show(m_window, {"LblFreq"}, true);
    app::callHook(hooks.KZBTagClear);
    emit displaysClearRequested();

    enable(m_window, {"CmdPlw", "CmdStw", "CmdRec", "Chkrem"}, false);
    m_ctx.recorder.RecordArmed = false;
    m_ctx.song.AudioBusy = false;
    m_ctx.song.SongEnded = false;

    m_ctx.song.CurrentSongPath.clear();
    core::visionLoad(m_ctx.appFolder, m_ctx.startup.settings);
    enable(m_window, {"Cmd_play"}, false);
    emit tempFilesRemovalRequested();
    emit variablesResetRequested();

    if (m_ctx.song.ReinitBeforeLoad) {
        m_ctx.song.ReinitBeforeLoad = false;
        // The paused song goes with the old output; the output itself is reopened on the
        // default device (PerPausa keeps one that is still open).
        m_ctx.session.release();
        emit outputReopenRequested();
        if (!m_ctx.engine.isInitialised())
            return; // the program is ending: the output could not be reopened
    }

    QDir::setCurrent(QString::fromStdString(m_ctx.appFolder.string()));
    setValue(m_window, "Vscroll1", 0);
    m_ctx.song.PreparedSongPath.clear();
    m_ctx.song.CurrentSongPath.clear();

    const std::optional<QString> chosen = m_ctx.dialogs.openFile(loadSongRequest(m_ctx.songDialogFolder));
    if (!chosen || chosen->isEmpty()) {
        enable(m_window, {"Cmd_play", "BtnMix"}, false);
        enable(m_window, {"CmdCarica"}, true);
        enableMenu(m_window, {"MnuOpenSong"}, true);
        return;
    }

    m_ctx.songDialogFolder = QFileInfo(*chosen).absolutePath();
    if (auto* list = m_window.control<QListWidget>("LyricsRef"))
        list->clear();
    app::callHook(hooks.clearEmbeddedLyricsFlag);
    m_ctx.song.CurrentSongPath = chosen->toStdString();

    if (core::songKindOf(m_ctx.song.CurrentSongPath) != core::SongKind::Midi) {
        emit audioSongChosen();
        enable(m_window, {"CmdPlw"}, true);
        app::callHook(hooks.requestMidiRecreate);
        if (core::lastCharsUpper(m_ctx.song.PreparedSongPath, 3) == "KZB" && m_ctx.song.FreshLoad)
            enable(m_window, {"CmdPlw"}, false);
        return;
    }
    loadMidi();
}

void LoadController::loadMidi() {
    engine::Engine& e = m_ctx.engine;
    app::PlayerHooks& hooks = m_ctx.session.hooks();

    app::callHook(hooks.KZBTagClear);
    enable(m_window, {"CmdMidi"}, false);
    enable(m_window, {"CmdRec"}, true);
    e.channelFree(m_ctx.song.PlaybackHandle);
    m_ctx.song.PlaybackHandle = 0;
    enable(m_window, {"Chkrem"}, false);
    app::callHook(hooks.GetKaraoke, m_ctx.song.CurrentSongPath);

    m_ctx.song.PlaybackHandle =
        hooks.createMidiStream ? hooks.createMidiStream(m_ctx.song.CurrentSongPath) : 0;
    if (m_ctx.song.PlaybackHandle == 0) {
        emit errorReported(QStringLiteral("Can't play the file"));
        return;
    }

    const double seconds =
        e.channelBytes2Seconds(m_ctx.song.PlaybackHandle, e.channelGetLength(m_ctx.song.PlaybackHandle));
    m_ctx.song.SongSeconds = seconds < 0 ? -1 : core::TimeFormat::roundSeconds(seconds);
    if (auto* bar = m_window.control<QAbstractSlider>("Sldposition")) {
        const std::int64_t ticks = e.channelGetLength(m_ctx.song.PlaybackHandle, engine::PosMode::MidiTick);
        bar->setMaximum(ticks > 0 ? static_cast<int>(static_cast<double>(ticks) / kTicksPerBarStep) : 0);
        bar->setValue(0);
    }
    erase(m_window, "Picture3");
    setText(m_window, "lblTime",
            QString::fromStdString(core::TimeFormat::songLength(m_ctx.song.SongSeconds)));
    app::callHook(hooks.setMidiSyncs, m_ctx.song.PlaybackHandle);

    enable(m_window, {"Cmd_play"}, true);
    show(m_window, {"Cmd_play"}, true);
    m_ctx.song.SongTitle = core::songTitleOf(m_ctx.song.CurrentSongPath);
    setText(m_window, "LabelSongLength", QString::fromStdString(m_ctx.song.SongTitle));

    for (const char* name : {"Slider2(3)", "SldMidi"}) {
        setValue(m_window, name, 0);
        enable(m_window, {name}, false);
    }
    app::callHook(hooks.PreparePitchPanel, true);
    show(m_window, {"Hstempo"}, false);
    show(m_window, {"SldTempo"}, true);
    enable(m_window, {"SldTempo"}, true);

    app::callHook(hooks.markMidiLoaded);
    show(m_window, {"LblMidi"}, true);
    enable(m_window, {"CmdOn"}, true);
    enable(m_window, {"CmdOff"}, false);
}

} // namespace sonavel::ui
