/*
 * Carries the song's position, elapsed time and volume between the window and the session. The
 * monitor's signals bring a snapshot straight to the show methods, while refreshBar, showElapsed
 * and playbackPosition take a fresh one and run the same code. Grabbing the bar stops tmrMidiTest
 * and holds the position; releasing it seeks and starts the timer again.
 */
#include "ui/audio/PositionController.h"

#include "core/audio/TimeFormat.h"
#include "ui/app/QtText.h"
#include "ui/app/WindowParts.h"

#include <QAbstractSlider>
#include <QLabel>

namespace sonavel::ui {

PositionController::PositionController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_panel(PositionPanel::resolve(window)) {
    app::PlaybackMonitor& monitor = m_ctx.monitor;
    connect(&monitor, &app::PlaybackMonitor::positionDue, this, &PositionController::showBar);
    connect(&monitor, &app::PlaybackMonitor::elapsedDue, this, &PositionController::showElapsedOf);
    connect(&monitor, &app::PlaybackMonitor::levelDue, this, &PositionController::showLevel);
    connect(&m_panel.Sldposition, &QAbstractSlider::sliderPressed, this, &PositionController::grabBar);
    connect(&m_panel.Sldposition, &QAbstractSlider::sliderReleased, this, &PositionController::releaseBar);
    connect(&m_panel.SldVolume, &QAbstractSlider::valueChanged, this, &PositionController::applyVolume);
    // Joined to the play sequence so that the slider's present value is applied at that step
    // without the slider having to move.
    m_ctx.session.join(app::PlayStep::Volume, [this] { applyVolume(); });
}

void PositionController::refreshBar() {
    showBar(m_ctx.session.snapshot());
}

void PositionController::showBar(const app::Session::Snapshot& snapshot) {
    if (m_ctx.song.PlaybackHandle == 0)
        return;
    // A snapshot without a position leaves the bar where it is. setValue does not emit
    // sliderReleased, so showing a position never seeks.
    if (snapshot.position)
        m_panel.Sldposition.setValue(static_cast<int>(*snapshot.position));
    m_ctx.session.positionShown();
}

void PositionController::showElapsed() {
    showElapsedOf(m_ctx.session.snapshot());
}

void PositionController::showElapsedOf(const app::Session::Snapshot& snapshot) {
    if (!snapshot.elapsed)
        return;
    const auto elapsed = core::TimeFormat::elapsed(*snapshot.elapsed);
    if (!elapsed)
        return;
    m_panel.lblS.setText(qs(elapsed->secondsText));
    m_panel.lblM.setText(qs(elapsed->minutesText));
}

void PositionController::playbackPosition() {
    showLevel(m_ctx.session.snapshot());
}

// The level is read (by the snapshot) while the song plays; once it has stopped the
// off-screen track display is reset.
void PositionController::showLevel(const app::Session::Snapshot& snapshot) {
    if (snapshot.active)
        return;
    m_panel.SliderPosition.setValue(0);
    m_panel.lblTrackPosition.setText(QString());
}

void PositionController::grabBar() {
    // While a recording is armed, a press neither stops the timer nor holds the position.
    if (m_ctx.recorder.RecordArmed)
        return;
    m_window.setTimerRunning("tmrMidiTest", false);
    m_ctx.session.holdPosition();
}

void PositionController::releaseBar() {
    // The seek goes first, so that the restarted timer does not tick before the new position is
    // requested.
    m_ctx.session.seek(m_panel.Sldposition.value());
    m_window.setTimerRunning("tmrMidiTest", true);
}

void PositionController::applyVolume() {
    // The slider runs upside down: 0 gives 1.0, 30 gives 0.7 and 100 gives 0.0.
    m_ctx.session.setVolume(static_cast<float>(100 - m_panel.SldVolume.value()) / 100.0f);
}

void PositionController::UpdatePositionLabel() {
    const float ratio = m_ctx.engine.tempoGetRateRatio(m_ctx.song.PlaybackHandle);
    if (ratio == 0.0f)
        return;
    if (const auto text = core::TimeFormat::tempoScaledLength(m_panel.Sldposition.maximum(), ratio))
        m_panel.lblTime.setText(qs(*text));
}

} // namespace sonavel::ui
