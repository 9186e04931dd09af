/*
 * Turns button presses, slider moves and timer ticks into calls on the listening session, then
 * redraws the column from the session's state. The sound runs beside it: starting a sound retires
 * the old stream, opens a looping one and attaches a fade to it. Retired streams wait in a list
 * while they fade and are freed by a delayed call or by the destructor. At most one stream is
 * current, and a zero handle means there is none. The session keeps counting even when no stream
 * could be opened.
 */
#include "ui/healing/HealingController.h"

#include "core/healing/ToneFade.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTimer>

namespace sonavel::ui {

namespace {

// Old streams are freed once their fade-out has certainly passed the output
// buffer.
constexpr int kReleaseDelayMs = static_cast<int>(core::ToneFade::kDefaultSeconds * 1000) + 250;

} // namespace

HealingController::HealingController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_panel(HealingPanel::resolve(window)) {
    for (int i = 0; i < core::HealingSession::kSoundCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // The index is captured by value, because the loop variable is gone by the time a button
        // is clicked.
        connect(m_panel.CmdJngle[slot], &QAbstractButton::clicked, this, [this, i] { cmdJngle(i); });
        connect(m_panel.OptTime[slot], &QAbstractButton::clicked, this, [this, i] { optTime(i); });
    }
    connect(&m_panel.CmdStopJ, &QAbstractButton::clicked, this, &HealingController::cmdStopJ);
    connect(&m_panel.Sld_Jng, &QSlider::valueChanged, this, &HealingController::sldJngChanged);

    // The display must keep pace with the sound over half an hour: precise timers
    // re-arm from their due time and do not drift.
    const std::pair<const char*, void (HealingController::*)()> timers[] = {
        {"TmrDur", &HealingController::tmrDur},
        {"TmrDigit", &HealingController::tmrDigit},
        {"Timer3", &HealingController::timer3},
    };
    for (const auto& [name, handler] : timers) {
        // A timer may be absent from the window, so each lookup is tested. A timer found running
        // is stopped, since ticks should begin only with cmdJngle.
        if (QTimer* t = m_window.timer(name)) {
            t->setTimerType(Qt::PreciseTimer);
            t->stop();
            connect(t, &QTimer::timeout, this, handler);
        }
    }
    // Checking a button from code does not emit clicked, so optTime is not called here; the
    // session's duration is published separately on the next line.
    m_panel.OptTime[0]->setChecked(true);
    m_ctx.healing.HealingDuration = m_session.healingDuration();
}

HealingController::~HealingController() {
    // The delayed release is tied to this object and will not run once it is gone, so streams
    // still fading are freed here, followed by the current one.
    releaseFadingStreams();
    if (m_stream != 0)
        m_ctx.engine.channelFree(m_stream);
}

void HealingController::cmdJngle(int index) {
    if (index < 0 || index >= core::HealingSession::kSoundCount)
        return;
    // The old stream must be retired first, because startStream overwrites m_stream and its handle
    // would be lost.
    retireStream();
    startStream(index);
    m_session.start(index);
    for (const char* name : {"TmrDur", "TmrDigit", "Timer3"}) {
        if (QTimer* t = m_window.timer(name))
            t->start(); // restarts the countdown: the first second is counted from
                        // now
    }
    // Starting a sound also returns the CmdSolf buttons to their normal colour.
    for (SonaButton* b : m_panel.CmdSolf)
        b->setBackColour(toQColor(core::kTargetNormal));
    showState();
}

void HealingController::cmdStopJ() {
    retireStream();
    m_session.stop();
    stopTimers();
    showState();
}

void HealingController::optTime(int index) {
    m_session.optTime(index);
    showState();
}

void HealingController::sldJngChanged(int value) {
    // With no stream the move needs no action: startStream reads the slider's position when it
    // opens the next one.
    if (m_stream != 0)
        m_ctx.engine.channelSetAttribute(m_stream, engine::Attribute::Volume,
                                         core::HealingSession::volumeForSlider(value));
}

void HealingController::tmrDur() {
    // A true result ends the period just as the stop button does, except that the session is not
    // told to stop again. Otherwise only the display is refreshed.
    if (m_session.tmrDurTick()) {
        retireStream();
        stopTimers();
    }
    showState();
}

void HealingController::tmrDigit() {
    m_session.tmrDigitTick();
    showState();
}

void HealingController::timer3() {
    m_session.timer3Tick();
    // The hidden phase also hides the recorder's picture, which shares this timer.
    if (m_session.timer3On() && !m_session.noteBlinkOn()) {
        // The picture is only ever hidden here; the visible phase does not bring it back.
        m_panel.Picture2.setVisible(false);
    }
    showState();
}

void HealingController::stopTimer3() {
    // Only the blink ends: the other two timers and the sound go on. Leaving out showState keeps
    // this call from redrawing the note.
    m_session.stopTimer3();
    if (QTimer* t = m_window.timer("Timer3"))
        t->stop();
}

void HealingController::startStream(int index) {
    const std::filesystem::path file = m_ctx.appFolder / core::HealingSession::soundFileName(index);
    engine::Engine& engine = m_ctx.engine;
    m_stream = engine.streamCreateFile(file.string(), m_ctx.startup.FloatSampleFlag | engine::flags::kLoop |
                                                          engine::flags::kUnicode);
    if (m_stream == 0)
        return; // a missing or unreadable file: the period runs without sound
    engine::ChannelInfo info;
    engine.channelGetInfo(m_stream, info);
    // The fade is built with the stream's own sample rate, so its information must be fetched
    // first.
    m_fade = std::make_shared<core::ToneFade>(info.freq);
    engine.channelSetDSP(
        m_stream,
        [fade = m_fade](float* samples, std::uint32_t frames, std::uint32_t chans) {
            fade->process(samples, frames, chans);
        },
        0);
    // Set before playing, so the sound begins at the slider's level.
    engine.channelSetAttribute(m_stream, engine::Attribute::Volume,
                               core::HealingSession::volumeForSlider(m_panel.Sld_Jng.value()));
    engine.channelPlay(m_stream, true);
}

// Takes the current stream out of service: it fades out and is freed a moment
// later.
void HealingController::retireStream() {
    if (m_stream == 0)
        return;
    if (m_fade) {
        // The stream keeps playing so that the callback can carry out the fade; freeing it at once
        // would cut the sound off.
        m_fade->requestFadeOut();
        m_fading.push_back({m_stream, m_fade});
        QTimer::singleShot(kReleaseDelayMs, this, &HealingController::releaseFadingStreams);
    } else {
        m_ctx.engine.channelFree(m_stream);
    }
    // Cleared at once although the stream may still be heard, so the volume slider no longer
    // reaches it and a second call does nothing.
    m_stream = 0;
    m_fade.reset();
}

void HealingController::releaseFadingStreams() {
    // An empty list is normal here, for instance when a delayed call comes after the list was
    // already cleared.
    for (const Fading& f : m_fading)
        m_ctx.engine.channelFree(f.stream);
    m_fading.clear();
}

void HealingController::stopTimers() {
    for (const char* name : {"TmrDur", "TmrDigit", "Timer3"}) {
        if (QTimer* t = m_window.timer(name))
            t->stop();
    }
}

void HealingController::showState() {
    m_panel.LblSoundM.setText(QString::fromStdString(m_session.minutesText()));
    m_panel.LblSoundM.setVisible(m_session.labelsVisible());
    m_panel.LblSoundS.setText(QString::fromStdString(m_session.secondsText()));
    m_panel.LblSoundS.setVisible(m_session.labelsVisible());
    for (int i = 0; i < core::HealingSession::kSoundCount; ++i)
        m_panel.ImgNote[static_cast<std::size_t>(i)]->setVisible(m_session.noteVisible(i));
    const int option = m_session.selectedOption();
    // An option outside the buttons' range leaves the present choice checked. Checking from code
    // emits no clicked signal, so this cannot call optTime again.
    if (option >= 0 && option < core::HealingSession::kSoundCount)
        m_panel.OptTime[static_cast<std::size_t>(option)]->setChecked(true);
    m_ctx.healing.HealingDuration = m_session.healingDuration();
}

} // namespace sonavel::ui
