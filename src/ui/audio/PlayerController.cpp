#include "ui/audio/PlayerController.h"

#include "core/app/PathHelpers.h"
#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "core/tuning/PitchShift.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MenuController.h"
#include "ui/app/QtText.h"
#include "ui/app/ShellController.h"
#include "ui/audio/PositionController.h"
#include "ui/audio/WidgetOps.h"
#include "ui/healing/HealingController.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractSlider>

namespace sonavel::ui {

namespace {
using namespace widgetops;
constexpr double kReference432 = 432.0;
} // namespace

PlayerController::PlayerController(MainWindow& window, ShellContext& context)
    : QObject(&window), m_window(window), m_ctx(context) {
    if (auto* b = m_window.control<QAbstractButton>("CmdPlw"))
        connect(b, &QAbstractButton::clicked, this, &PlayerController::play);
    if (auto* b = m_window.control<QAbstractButton>("CmdPause"))
        connect(b, &QAbstractButton::clicked, this, &PlayerController::pause);
    if (auto* b = m_window.control<QAbstractButton>("CmdStw"))
        connect(b, &QAbstractButton::clicked, this, &PlayerController::stop);
    // Connected after the position controller's refresh, so a tick moves the bar first.
    if (QTimer* t = m_window.timer("tmrMidiTest"))
        connect(t, &QTimer::timeout, this, &PlayerController::endOfSongTick);
    connect(&m_window, &MainWindow::keyDown, this, [this](int key, Qt::KeyboardModifiers) { keyDown(key); });
}

void PlayerController::clearDisplays() {
    // Clear erases both waveform panels and the lyrics panel and stops the note blink.
    m_window.shell().Clear();
    if (auto* h = m_window.controller<HealingController>())
        h->stopTimer3();
}

void PlayerController::eraseLyricsPanel() {
    if (auto* p = m_window.control<PictureBox>("Picture3"))
        p->clear();
}

void PlayerController::freePlayback() {
    core::AppState& s = m_ctx.state;
    m_ctx.engine.channelFree(s.PlaybackHandle);
    // Forget the handle: a stale one would only fail, but 0 says plainly that nothing plays.
    s.PlaybackHandle = 0;
    s.PitchFxHandle = 0;
}

void PlayerController::PlayAudio() {
    core::AppState& s = m_ctx.state;
    callHook(m_hooks.KZBTagClear);
    callHook(m_hooks.resetArchiveTracks);
    show(m_window, {"LblMidi"}, false);
    enable(m_window, {"CmdOn", "CmdOff"}, false);
    setChecked(m_window, "Check1(3)", false);
    enable(m_window, {"Check1(3)", "Slider2(3)", "SldMidi"}, false);
    show(m_window, {"Vscroll1", "HscrollTempo", "LblToneM", "LblPitch", "Sldvol", "Cmd_play"}, false);
    show(m_window, {"SldMp3(0)", "SldMp3(1)", "LblTone", "SldVolume"}, true);
    enable(m_window, {"SldTempo", "LblTempo"}, false);
    eraseLyricsPanel();
    enable(m_window, {"Chkrem"}, true);
    show(m_window, {"CmdStw", "CmdPlw"}, true);
    enable(m_window, {"CmdStw", "Cmd_play"}, false);
    enable(m_window, {"CmdRec"}, true);
    enableMenu(m_window, {"MnuFile", "mnutil", "cvmenu"}, false);

    if (core::songKindOf(s.CurrentSongPath) == core::SongKind::Archive) {
        callHook(m_hooks.playArchive);
        return;
    }

    show(m_window, {"LblKZB"}, false);
    show(m_window, {"LblMp3"}, true);
    show(m_window, {"LblMidi"}, false);
    s.AudioBusy = false;
    setChecked(m_window, "Check1(3)", false);
    enableMenu(m_window, {"wavp3"}, false);
    enable(m_window, {"Slider2(3)", "SldMidi", "Check1(3)"}, false);
    if (auto* t = m_window.control("TextR"))
        t->setProperty("text", QStringLiteral("5"));
    eraseLyricsPanel();
    freePlayback();
    s.SongTitle = core::songTitleOf(s.CurrentSongPath);
    setText(m_window, "LabelSongLength", qs(s.CurrentSongPath));
    s.SylIndex = 0;
    callHook(m_hooks.readTagsAndLyrics, s.CurrentSongPath);
    enable(m_window, {"CmdStw"}, true);
}

void PlayerController::play() {
    core::AppState& s = m_ctx.state;
    if (s.MidiPlaying) {
        s.LastMessageAnswer =
            static_cast<int>(m_ctx.dialogs.message(QStringLiteral("PREMI STOP"), QStringLiteral("Sonavel"),
                                                   MessageIcon::Question, MessageButtons::Ok));
        return;
    }
    if (s.CurrentSongPath.empty()) {
        enable(m_window, {"CmdCarica"}, true);
        return;
    }
    enable(m_window, {"Chkrem"}, true);
    enable(m_window, {"CmdPlw", "CmdCarica"}, false);
    PlayAudio();
    if (core::songKindOf(s.CurrentSongPath) == core::SongKind::Archive)
        return;

    if (s.HasSyncedLyrics) {
        s.HasSyncedLyrics = false;
        runTimer(m_window, {"Timer1", "tmrSYLTmp3"}, true);
    }
    enable(m_window, {"CmdPlw"}, false);
    enable(m_window, {"CmdStw"}, true);
    enable(m_window, {"CmdRec"}, false);
    callHook(m_hooks.PreparePitchPanel, false);
    runTimer(m_window, {"tmrPlaybackPosition"}, true);

    // An end flagged by the previous stream but not yet seen by a tick must not end this one.
    s.SongEnded = false;
    openPlaybackStream();
    const double seconds =
        m_ctx.engine.channelBytes2Seconds(s.PlaybackHandle, m_ctx.engine.channelGetLength(s.PlaybackHandle));
    s.SongSeconds = seconds < 0 ? -1 : core::TimeFormat::roundSeconds(seconds);
    setText(m_window, "lblTime", qs(core::TimeFormat::songLength(s.SongSeconds)));
    if (s.SongSeconds < 0) {
        m_ctx.dialogs.message(QStringLiteral("File non Valido, PREMI STOP"), QStringLiteral("Sonavel"),
                              MessageIcon::None, MessageButtons::Ok);
        return;
    }

    enable(m_window, {"CmdMidi"}, true);
    if (auto* bar = m_window.control<QAbstractSlider>("Sldposition")) {
        bar->setMaximum(s.SongSeconds);
        bar->setValue(0);
    }
    runTimer(m_window, {"tmrMidiTest", "TimTps"}, true);

    const auto custom = m_ctx.appFolder / "SONGCUSTOM" / (core::GetFileName(s.CurrentSongPath) + ".txt");
    if (core::EsisteFile(custom.string()))
        callHook(m_hooks.ModAudio, custom.string());

    if (auto* position = m_window.controller<PositionController>())
        position->applyVolume();
    if (s.RecordArmed)
        callHook(m_hooks.StartRecording);
    if (isChecked(m_window, "Chkrem"))
        callHook(m_hooks.vocalRemoverOn);

    applyTarget();

    m_ctx.engine.channelPlay(s.PlaybackHandle, false);
    enable(m_window, {"CmdPause"}, true);
    s.AudioBusy = true;
    runTimer(m_window, {"tmrSpectrum"}, true);
    enable(m_window, {"Slider3(0)"}, false);
    callHook(m_hooks.startBeatDetection, s.PlaybackHandle);
    callHook(m_hooks.applyBassBoost);
}

// A decoding file stream under a looping tempo stream that frees it; the end sync frees the
// tempo stream at the first end so that the song never repeats. It only frees and sets the
// flag: the window acts on SongEnded at its next tmrMidiTest tick.
void PlayerController::openPlaybackStream() {
    core::AppState& s = m_ctx.state;
    engine::Engine& e = m_ctx.engine;
    e.setConfig(engine::ConfigOption::FloatDsp, 1);
    const engine::Handle source = e.streamCreateFile(s.CurrentSongPath, engine::flags::kDecode);
    s.PlaybackHandle = source ? e.tempoCreate(source, engine::flags::kFreeSource | engine::flags::kLoop) : 0;
    if (source != 0 && s.PlaybackHandle == 0)
        e.channelFree(source);
    if (s.PlaybackHandle == 0)
        return;
    engine::Engine* engine = &e;
    core::AppState* state = &s;
    e.channelSetSync(s.PlaybackHandle, engine::SyncType::End, 0,
                     [engine, state](engine::Handle, engine::Handle channel, std::uint32_t) {
                         engine->channelFree(channel);
                         state->SongEnded = true;
                     });
}

void PlayerController::applyTarget() {
    core::AppState& s = m_ctx.state;
    if (core::leadingNumber(s.ReferenceTuningText) == kReference432) {
        m_ctx.dialogs.message(QStringLiteral("Frequenza 432"), QString(), MessageIcon::Question,
                              MessageButtons::Ok);
        s.SelectedPitchOffset = 0.0;
    }
    if (!s.DefaultToneFlag)
        s.PitchFxHandle = core::setPitchShift(m_ctx.engine, s.PlaybackHandle, s.SelectedPitchOffset);
}

void PlayerController::pause() {
    core::AppState& s = m_ctx.state;
    if (s.RecordArmed)
        return;
    s.ReinitBeforeLoad = true;
    if (!s.Paused) {
        m_ctx.engine.channelPause(s.PlaybackHandle);
        s.Paused = true;
    } else {
        m_ctx.engine.channelPlay(s.PlaybackHandle, false);
        s.Paused = false;
    }
}

void PlayerController::stop() {
    core::AppState& s = m_ctx.state;
    callHook(m_hooks.clearEqualiserFlag);
    s.AudioBusy = false;
    enable(m_window, {"CmdPause", "CmdStw"}, false);
    enable(m_window, {"CmdRec"}, true);
    runTimer(m_window, {"Timer1"}, false);
    clearDisplays();
    runTimer(m_window, {"tmrSYLTmp3", "tmrSpectrum", "tmrPlaybackPosition"}, false);

    freePlayback();
    for (auto& track : s.TrackHandles) {
        m_ctx.engine.channelFree(track);
        track = 0;
    }
    setValue(m_window, "Sldposition", 0);
    s.FreshLoad = false;

    if (core::songKindOf(s.CurrentSongPath) == core::SongKind::Archive) {
        runTimer(m_window, {"TimTps", "tmrMidiTest"}, false);
        enable(m_window, {"CmdMidi"}, false);
        enable(m_window, {"BtnMix"}, true);
        setChecked(m_window, "Chkphaser", false);
        setChecked(m_window, "ChkRev", false);
    }
    if (!s.RecordArmed)
        enable(m_window, {"CmdPlw"}, true);
    m_window.menus().enamenu();
    if (s.RecordArmed)
        callHook(m_hooks.FinishRecording);
}

void PlayerController::Mp3End() {
    if (m_ctx.state.RecordArmed)
        return;
    enable(m_window, {"CmdStw"}, false);
    enable(m_window, {"CmdRec"}, true);
    runTimer(m_window, {"Timer1"}, false);
    clearDisplays();
    runTimer(m_window, {"tmrSYLTmp3", "tmrSpectrum", "tmrPlaybackPosition"}, false);
    freePlayback();
    enable(m_window, {"CmdPlw"}, true);
    m_window.menus().enamenu();
}

void PlayerController::endOfSongTick() {
    core::AppState& s = m_ctx.state;
    if (s.SongEnded) {
        if (core::songKindOf(s.CurrentSongPath) != core::SongKind::Midi) {
            s.SongEnded = false;
            Mp3End();
        } else {
            callHook(m_hooks.MidiEnd);
        }
    }
    callHook(m_hooks.midiTick);
}

void PlayerController::keyDown(int key) {
    const core::AppState& s = m_ctx.state;
    if (key != Qt::Key_S || s.CurrentSongPath.empty())
        return;
    const std::string& path = s.CurrentSongPath;
    const std::string last3 = core::lastCharsLower(path, 3);
    if (core::lastCharsUpper(path, 3) == "KZB" || core::lastCharsUpper(path, 2) == "XT" || last3 == "mp3" ||
        last3 == "wav") {
        stop();
    } else if (last3 == "mid" || last3 == "kar") {
        callHook(m_hooks.midiStop);
    }
}

} // namespace sonavel::ui
