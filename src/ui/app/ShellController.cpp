/*
 * Takes the program from a checked set of modules to an idle main window, and later shuts it down.
 * initialize runs first, before there is a window; load then resets the displays, reads the
 * settings, checks module versions, opens the audio devices and idles the controls. A false from
 * either means the program must end. Results go into the shared context, and two signals tell the
 * owners of lyrics and drawings to reset their own state. The exit routes end in endProgram, whose
 * flag lets a later close request through unasked.
 */
#include "ui/app/ShellController.h"

#include "core/app/AppFolder.h"
#include "core/app/AudioErrorText.h"
#include "core/app/MainWindowLayout.h"
#include "core/app/RecordInputs.h"
#include "core/app/SettingsFiles.h"
#include "core/app/SpectrumPalette.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace sonavel::ui {

namespace {
constexpr int kExitWaitMs = 2000;
constexpr const char* kSoundFontFile = "chorium.SF2";
} // namespace

ShellController::ShellController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_panel(ShellPanel::resolve(window)), m_ctx(context) {
}

// Probes by creating a stereo 44100 Hz float stream and freeing it at once. The stored flag is
// kFloat or 0, so it can be combined with other stream flags without a test.
void ShellController::floatTest(ShellContext& ctx) {
    const engine::Handle h = ctx.engine.streamCreate(44100, 2, engine::flags::kFloat, {});
    if (h != 0) {
        ctx.engine.channelFree(h);
        ctx.startup.FloatSampleFlag = engine::flags::kFloat;
    } else {
        ctx.startup.FloatSampleFlag = 0;
    }
}

bool ShellController::initialize(ShellContext& ctx) {
    QDir::setCurrent(QString::fromStdString(ctx.appFolder.string()));
    if (auto failure = core::checkModulesPresent(ctx.modules)) {
        ctx.dialogs.message(QString::fromStdString(failure->message), QString::fromStdString(failure->title),
                            MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    ctx.engine.setConfig(engine::ConfigOption::FloatDsp, 1);
    floatTest(ctx);
    ctx.song.VocalRemoverHandle = {};
    ctx.startup.OutputRate = 44100;
    return true;
}

bool ShellController::load() {
    m_window.setTimerRunning("tmrPlaybackPosition", false);
    m_window.setTimerRunning("tmrMidiTest", false);
    centreOnScreen();
    Clear();
    core::MakeDir(m_ctx.appFolder);
    core::confload(m_ctx.appFolder, m_ctx.startup.settings);

    m_panel.OptTime0.setChecked(true);
    m_ctx.healing.HealingDuration = 1200;

    m_panel.Picture3.setBackColour(QColor(64, 64, 64));
    // A default-constructed colour counts as not set, so this must follow confload. A saved colour
    // equal to it is replaced by the red or white default too.
    if (m_ctx.startup.LyricsHighlightColour == core::Rgb{})
        m_ctx.startup.LyricsHighlightColour = {255, 0, 0};
    if (m_ctx.startup.LyricsTextColour == core::Rgb{})
        m_ctx.startup.LyricsTextColour = {255, 255, 255};

    if (auto failure = core::checkModuleVersions(m_ctx.modules)) {
        m_ctx.dialogs.message(QString::fromStdString(failure->message),
                              QString::fromStdString(failure->title), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }

    m_ctx.engine.setConfig(engine::ConfigOption::FloatDsp, 1);
    m_ctx.startup.MidiTempoFactor = 1.0f;
    BASSDLL();

    // BASSDLL runs its own test only when both devices opened. Without a recording device, this
    // call is the one that tests the open output.
    floatTest(m_ctx);
    m_ctx.startup.OutputRate = 44100;
    m_ctx.song.EqualiserFx = {};
    m_panel.LblFreq.setHidden(false);

    m_ctx.startup.SpectrumColumn = 0;
    m_ctx.startup.SpectrumMode = 3;
    m_ctx.startup.SpectrumBitmapHeader = core::kSpectrumBitmapHeader;
    m_ctx.startup.SpectrumPalette = core::spectrumPalette();

    loadSoundFont();

    ZeroVariables();
    m_window.windowWidget()->setWindowTitle(QString::fromStdString(std::string(core::mainWindowTitle())));

    m_panel.Check1_3.setChecked(false);
    m_panel.Check1_3.setEnabled(false);
    m_panel.Slider2_3.setEnabled(false);
    m_panel.SldMidi.setEnabled(false);
    m_window.timer("Timer3")->stop();
    m_panel.Picture2.setEnabled(false);
    m_panel.cmdplaystop.setEnabled(false);
    m_ctx.song.AudioBusy = false;
    m_ctx.song.SongEnded = false;
    return true;
}

// The path is stored even without a loader, and the handle then stays 0. A loader that returns 0
// gets one second try.
void ShellController::loadSoundFont() {
    m_ctx.startup.SoundFontPath = (m_ctx.appFolder / kSoundFontFile).string();
    m_ctx.startup.SoundFontHandle = 0;
    if (m_soundFontLoader) {
        m_ctx.startup.SoundFontHandle = m_soundFontLoader(m_ctx.startup.SoundFontPath);
        if (m_ctx.startup.SoundFontHandle == 0)
            m_ctx.startup.SoundFontHandle = m_soundFontLoader(m_ctx.startup.SoundFontPath);
    }
}

void ShellController::setSoundFontLoader(std::function<engine::Handle(const std::string&)> loader) {
    m_soundFontLoader = std::move(loader);
}

void ShellController::centreOnScreen() {
    QWidget& window = *m_window.windowWidget();
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The screen's own origin is added so that a second monitor works: on a 1920 wide screen
    // starting at x = 1920, an 800 wide window goes to 1920 + 960 - 400 = 2480.
    window.move(area.left() + area.width() / 2 - window.width() / 2,
                area.top() + area.height() / 2 - window.height() / 2);
}

void ShellController::BASSDLL() {
    engine::Engine& e = m_ctx.engine;
    QDir::setCurrent(QString::fromStdString(m_ctx.appFolder.string()));
    // An output left open would make the init below fail as already open, so the engine is
    // released first.
    e.free();
    e.setConfig(engine::ConfigOption::FloatDsp, 1);
    // Both results are taken before they are combined, so a missing recording device does not keep
    // the output from being opened.
    const bool recordOpen = e.recordInit(0);
    const bool outputOpen = e.init(1, 44100, 0);
    if (recordOpen && outputOpen) {
        floatTest(m_ctx);
        const auto inputs = core::listRecordInputs([&e](int i) { return e.recordGetInput(i); });
        for (const auto& name : inputs.names)
            m_panel.cmbInput.addItem(QString::fromLatin1(name.c_str()));
        m_panel.cmbInput.setCurrentIndex(inputs.selected);
        m_ctx.recorder.RecordInputIndex = inputs.selected;
    }
    m_ctx.recorder.RecordBufferSize = 200000;
    m_ctx.recorder.RecordBuffer.release();
}

bool ShellController::PerPausa() {
    // An output that is already open is what the caller wants: ending the program then
    // would lose the user's session for nothing.
    if (m_ctx.engine.init(-1, 44100, 0) || m_ctx.engine.errorGetCode() == engine::ErrorCode::Already)
        return true;
    // Error_ reads the engine's last error, so no engine call that changes it may be added between
    // the failed init and this line.
    Error_(QStringLiteral("Can't initialize device"));
    endProgram();
    return false;
}

void ShellController::Error_(const QString& message) {
    const int code = static_cast<int>(m_ctx.engine.errorGetCode());
    m_ctx.dialogs.message(QString::fromStdString(core::audioErrorText(message.toStdString(), code)),
                          QString::fromUtf8(core::kAudioErrorTitle.data(),
                                            static_cast<qsizetype>(core::kAudioErrorTitle.size())),
                          MessageIcon::Warning, MessageButtons::Ok);
}

void ShellController::Clear() {
    for (PictureBox* p : {&m_panel.Picture5, &m_panel.Picture1, &m_panel.Picture3})
        p->clear();
    m_window.timer("Timer3")->stop();
    m_panel.Picture6.setHidden(true);
    m_panel.LblRem.setHidden(true);
    emit displaysCleared();
}

void ShellController::ZeroVariables() {
    m_ctx.song.SylIndex = 0;
    m_ctx.song.MixerChannels.fill(app::MixerChannelRecord{});
    for (QAbstractSlider* sl : {&m_panel.Slider2_3, &m_panel.SldMidi}) {
        sl->setValue(0);
        sl->setEnabled(false);
    }
    m_panel.Check1_3.setChecked(false);
    emit variablesZeroed();
}

void ShellController::KillTemp() {
    core::KillTemp(m_ctx.appFolder);
}

bool ShellController::askExit() {
    const MessageAnswer answer =
        m_ctx.dialogs.message(QStringLiteral("Exit ?"), QString::fromLatin1(core::kAppTitle),
                              MessageIcon::Information, MessageButtons::YesNo);
    m_ctx.startup.LastMessageAnswer = static_cast<int>(answer);
    // An answer other than Yes keeps the program running.
    return answer == MessageAnswer::Yes;
}

void ShellController::onCloseRequested(QCloseEvent* event) {
    // endProgram has already run, so a close that follows from quitting is not asked about again.
    if (m_ending) {
        event->accept();
        return;
    }
    // Ignored first, so that a No leaves the window open; accepted only after the shutdown steps.
    event->ignore();
    if (!askExit())
        return;
    finishExit(true);
    event->accept();
}

void ShellController::exitFromMenu() {
    if (m_ending || !askExit())
        return;
    finishExit(false);
}

void ShellController::exitOnSignal() {
    if (!m_ending)
        finishExit(false, false);
}

// Shared by the window, menu and signal exits; only onCloseRequested has the temporary files
// removed. ending is emitted while the engine is still open, so listeners can stop their work on
// live handles.
void ShellController::finishExit(bool killTemp, bool pause) {
    emit ending();
    // The recording device goes first: its procedure must not append to a released buffer.
    m_ctx.engine.recordFree();
    m_ctx.recorder.RecordChannel = 0;
    m_ctx.recorder.RecordBuffer.release();
    m_ctx.engine.free();
    // Comes after the engine is freed, so that none of its streams still holds a temporary file
    // open.
    if (killTemp)
        KillTemp();
    if (pause)
        m_ctx.dialogs.wait(kExitWaitMs);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Closing the main window here would bring a close request while m_ending is still false,
        // and the user would be asked again.
        if (w != m_window.windowWidget() && w->isVisible())
            w->close();
    }
    endProgram();
}

void ShellController::endProgram() {
    // Set before quit, which may close the window and so re-enter onCloseRequested.
    m_ending = true;
    if (m_ctx.quit)
        m_ctx.quit();
}

} // namespace sonavel::ui
