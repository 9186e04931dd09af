#include "ui/audio/LoadController.h"

#include "core/app/MainWindowLayout.h"
#include "core/app/SettingsFiles.h"
#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/MainWindow.h"
#include "ui/app/ShellController.h"
#include "ui/audio/PlayerController.h"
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

void erase(const MainWindow& w, std::string_view name) {
    if (auto* p = w.control<PictureBox>(name))
        p->clear();
}
} // namespace

LoadController::LoadController(MainWindow& window, ShellContext& context)
    : QObject(&window), m_window(window), m_ctx(context), m_dialogFolder(QDir::homePath()) {
    if (auto* b = m_window.control<QAbstractButton>("CmdCarica"))
        connect(b, &QAbstractButton::clicked, this, &LoadController::load);
}

void LoadController::resetControls() {
    core::AppState& s = m_ctx.state;
    setText(m_window, "LblFreq", QString());
    for (std::size_t i = 0; i < core::kTargetCount; ++i) {
        if (auto* b = m_window.control<SonaButton>("CmdSolf(" + std::to_string(i) + ")"))
            b->setBackColour(toQColor(core::kTargetNormal));
    }
    enable(m_window, {"WindowsMediaPlayer1"}, false);
    s.ConvertCancelRequested = false;
    s.SelectedPitchOffset = 0.0;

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
    core::AppState& s = m_ctx.state;
    ShellController& shell = m_window.shell();
    auto* player = m_window.controller<PlayerController>();
    PlayerHooks noHooks;
    PlayerHooks& hooks = player ? player->hooks() : noHooks;

    enableMenu(m_window, {"MnuOpenSong"}, false);
    enable(m_window, {"CmdCarica"}, false);
    setText(m_window, "LblPrenota", QString());
    core::visionLoad(m_ctx.appFolder, s.settings);
    s.FreshLoad = true;
    s.DefaultToneFlag = false;
    erase(m_window, "Picture3");
    resetControls();
    enable(m_window, {"CmdRec"}, true);
    show(m_window, {"LblFreq"}, true);
    callHook(hooks.KZBTagClear);
    shell.Clear();

    enable(m_window, {"CmdPlw", "CmdStw", "CmdRec", "Chkrem"}, false);
    s.RecordArmed = false;
    s.AudioBusy = false;
    s.SongEnded = false;

    s.CurrentSongPath.clear();
    core::visionLoad(m_ctx.appFolder, s.settings);
    enable(m_window, {"Cmd_play"}, false);
    shell.KillTemp();
    shell.ZeroVariables();

    if (s.ReinitBeforeLoad) {
        s.ReinitBeforeLoad = false;
        // The paused song goes with the old output; the output itself is reopened on the
        // default device (PerPausa keeps one that is still open).
        m_ctx.engine.channelFree(s.PlaybackHandle);
        s.PlaybackHandle = 0;
        s.PitchFxHandle = 0;
        if (!shell.PerPausa())
            return;
    }

    QDir::setCurrent(QString::fromStdString(m_ctx.appFolder.string()));
    setValue(m_window, "Vscroll1", 0);
    s.PreparedSongPath.clear();
    s.CurrentSongPath.clear();

    const std::optional<QString> chosen = m_ctx.dialogs.openFile(loadSongRequest(m_dialogFolder));
    if (!chosen || chosen->isEmpty()) {
        enable(m_window, {"Cmd_play", "BtnMix"}, false);
        enable(m_window, {"CmdCarica"}, true);
        enableMenu(m_window, {"MnuOpenSong"}, true);
        return;
    }

    m_dialogFolder = QFileInfo(*chosen).absolutePath();
    if (auto* list = m_window.control<QListWidget>("LyricsRef"))
        list->clear();
    callHook(hooks.clearEmbeddedLyricsFlag);
    s.CurrentSongPath = chosen->toStdString();

    if (core::songKindOf(s.CurrentSongPath) != core::SongKind::Midi) {
        if (player)
            player->PlayAudio();
        enable(m_window, {"CmdPlw"}, true);
        callHook(hooks.requestMidiRecreate);
        if (core::lastCharsUpper(s.PreparedSongPath, 3) == "KZB" && s.FreshLoad)
            enable(m_window, {"CmdPlw"}, false);
        return;
    }
    if (player)
        loadMidi(*player);
}

void LoadController::loadMidi(PlayerController& player) {
    core::AppState& s = m_ctx.state;
    engine::Engine& e = m_ctx.engine;
    PlayerHooks& hooks = player.hooks();

    callHook(hooks.KZBTagClear);
    enable(m_window, {"CmdMidi"}, false);
    enable(m_window, {"CmdRec"}, true);
    e.channelFree(s.PlaybackHandle);
    s.PlaybackHandle = 0;
    enable(m_window, {"Chkrem"}, false);
    callHook(hooks.GetKaraoke, s.CurrentSongPath);

    s.PlaybackHandle = hooks.createMidiStream ? hooks.createMidiStream(s.CurrentSongPath) : 0;
    if (s.PlaybackHandle == 0) {
        m_window.shell().Error_(QStringLiteral("Can't play the file"));
        return;
    }

    const double seconds = e.channelBytes2Seconds(s.PlaybackHandle, e.channelGetLength(s.PlaybackHandle));
    s.SongSeconds = seconds < 0 ? -1 : core::TimeFormat::roundSeconds(seconds);
    if (auto* bar = m_window.control<QAbstractSlider>("Sldposition")) {
        const std::int64_t ticks = e.channelGetLength(s.PlaybackHandle, engine::PosMode::MidiTick);
        bar->setMaximum(ticks > 0 ? static_cast<int>(static_cast<double>(ticks) / kTicksPerBarStep) : 0);
        bar->setValue(0);
    }
    erase(m_window, "Picture3");
    setText(m_window, "lblTime", QString::fromStdString(core::TimeFormat::songLength(s.SongSeconds)));
    callHook(hooks.setMidiSyncs, s.PlaybackHandle);

    enable(m_window, {"Cmd_play"}, true);
    show(m_window, {"Cmd_play"}, true);
    s.SongTitle = core::songTitleOf(s.CurrentSongPath);
    setText(m_window, "LabelSongLength", QString::fromStdString(s.SongTitle));

    for (const char* name : {"Slider2(3)", "SldMidi"}) {
        setValue(m_window, name, 0);
        enable(m_window, {name}, false);
    }
    callHook(hooks.PreparePitchPanel, true);
    show(m_window, {"Hstempo"}, false);
    show(m_window, {"SldTempo"}, true);
    enable(m_window, {"SldTempo"}, true);

    callHook(hooks.markMidiLoaded);
    show(m_window, {"LblMidi"}, true);
    enable(m_window, {"CmdOn"}, true);
    enable(m_window, {"CmdOff"}, false);
}

} // namespace sonavel::ui
