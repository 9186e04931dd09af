/*
 * Turns tempo readings from the meter into the text of lblBPM. A Play step sets up the periodic
 * readings and then measures the song, and both kinds of reading arrive through the measured
 * signal at show(). The playback handle in the shared song record decides whether periodic
 * readings may start and whether a reading is still shown.
 */
#include "ui/audio/BeatController.h"

#include <QAbstractButton>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace sonavel::ui {

namespace {
constexpr int kLongestPeriod = 3600;
} // namespace

BeatController::BeatController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_panel(BeatPanel::resolve(window)), m_ctx(context) {
    // The line edit is the validator's parent and so deletes it.
    m_panel.txtBpmPeriod.setValidator(new QIntValidator(1, kLongestPeriod, &m_panel.txtBpmPeriod));
    connect(&m_meter, &app::BeatMeter::measured, this, &BeatController::show);
    connect(&m_panel.chkBPMCallback, &QAbstractButton::clicked, this, &BeatController::periodicSwitch);
    app::Session& session = m_ctx.session;
    session.join(app::PlayStep::BeatDetection, [this] {
        periodicSwitch();
        measureOnPlay();
    });
    for (auto signal : {&app::Session::stopped, &app::Session::ended, &app::Session::loaded})
        connect(&session, signal, this, &BeatController::stop);
}

void BeatController::measureOnPlay() {
    m_meter.measureSong(m_ctx.song.CurrentSongPath);
}

// Start and stop share this path: an unticked box, an unusable period or no open stream each end
// the periodic readings.
void BeatController::periodicSwitch() {
    const std::optional<int> seconds = period();
    if (!m_panel.chkBPMCallback.isChecked() || !seconds || m_ctx.song.PlaybackHandle == 0) {
        m_meter.stopPeriodic();
        return;
    }
    // The position is fetched through the callback when it is called, not fixed now; without a
    // known elapsed time it counts as 0.
    m_meter.startPeriodic(m_ctx.song.CurrentSongPath, *seconds, [this] {
        const app::Session::Snapshot now = m_ctx.session.snapshot();
        return now.elapsed.value_or(0.0);
    });
}

void BeatController::show(float bpm) {
    if (m_ctx.song.PlaybackHandle == 0)
        return;
    // A stream without a tempo stage plays at the file's own pace.
    const float ratio = m_ctx.engine.tempoGetRateRatio(m_ctx.song.PlaybackHandle);
    // A file measured at 125 and played at ratio 1.25 gives 156.25, shown as 156 because the
    // fraction is cut, not rounded.
    const double scaled = static_cast<double>(bpm) * (ratio > 0.0f ? ratio : 1.0f);
    m_panel.lblBPM.setText(QStringLiteral("Bpm: ") +
                           QString::number(static_cast<long long>(std::trunc(scaled))));
}

void BeatController::stop() {
    m_meter.stopPeriodic();
    m_meter.cancel();
}

// The validator lets unfinished text stand while typing, such as an empty field, so the range is
// checked again here.
std::optional<int> BeatController::period() const {
    bool ok = false;
    const int seconds = m_panel.txtBpmPeriod.text().trimmed().toInt(&ok);
    if (!ok || seconds < 1 || seconds > kLongestPeriod)
        return std::nullopt;
    return seconds;
}

} // namespace sonavel::ui
