#include "ui/audio/PositionController.h"

#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "ui/app/MainWindow.h"
#include "ui/app/QtText.h"
#include "ui/audio/PlayerController.h"
#include "ui/audio/WidgetOps.h"

#include <QAbstractSlider>
#include <QLineEdit>

#include <cmath>

namespace sonavel::ui {

namespace {
using namespace widgetops;
constexpr double kTicksPerBarStep = 120.0; // a MIDI song's bar counts ticks / 120

} // namespace

PositionController::PositionController(MainWindow& window, ShellContext& context)
    : QObject(&window), m_window(window), m_ctx(context) {
    if (QTimer* t = m_window.timer("tmrMidiTest"))
        connect(t, &QTimer::timeout, this, &PositionController::refreshBar);
    if (QTimer* t = m_window.timer("TimTps"))
        connect(t, &QTimer::timeout, this, &PositionController::showElapsed);
    if (QTimer* t = m_window.timer("tmrPlaybackPosition"))
        connect(t, &QTimer::timeout, this, &PositionController::playbackPosition);
    if (auto* bar = m_window.control<QAbstractSlider>("Sldposition")) {
        connect(bar, &QAbstractSlider::sliderPressed, this, &PositionController::grabBar);
        connect(bar, &QAbstractSlider::sliderReleased, this, &PositionController::releaseBar);
    }
    if (auto* volume = m_window.control<QAbstractSlider>("SldVolume"))
        connect(volume, &QAbstractSlider::valueChanged, this, &PositionController::applyVolume);
}

PlayerHooks* PositionController::hooks() const {
    auto* player = m_window.controller<PlayerController>();
    return player ? &player->hooks() : nullptr;
}

void PositionController::refreshBar() {
    const core::AppState& s = m_ctx.state;
    engine::Engine& e = m_ctx.engine;
    auto* bar = m_window.control<QAbstractSlider>("Sldposition");
    if (s.PlaybackHandle == 0 || !bar)
        return;
    const core::SongKind kind = core::songKindOf(s.CurrentSongPath);
    if (kind != core::SongKind::Midi) {
        const double seconds =
            e.channelBytes2Seconds(s.PlaybackHandle, e.channelGetPosition(s.PlaybackHandle));
        if (seconds >= 0)
            bar->setValue(static_cast<int>(seconds));
    } else {
        const std::int64_t ticks = e.channelGetPosition(s.PlaybackHandle, engine::PosMode::MidiTick);
        if (ticks >= 0)
            bar->setValue(static_cast<int>(static_cast<double>(ticks) / kTicksPerBarStep));
        if (PlayerHooks* h = hooks())
            callHook(h->showMidiTempo);
    }
    if (kind == core::SongKind::Archive) {
        const engine::Handle first = s.TrackHandles[0];
        const double seconds = e.channelBytes2Seconds(first, e.channelGetPosition(first));
        if (seconds >= 0)
            bar->setValue(static_cast<int>(seconds));
    }
}

void PositionController::showElapsed() {
    const core::AppState& s = m_ctx.state;
    engine::Engine& e = m_ctx.engine;
    const engine::Handle h =
        core::songKindOf(s.CurrentSongPath) == core::SongKind::Archive ? s.TrackHandles[0] : s.PlaybackHandle;
    const std::int64_t bytes = e.channelGetPosition(h);
    if (bytes < 0)
        return;
    const auto elapsed = core::TimeFormat::elapsed(e.channelBytes2Seconds(h, bytes));
    if (!elapsed)
        return;
    setText(m_window, "lblS", qs(elapsed->secondsText));
    setText(m_window, "lblM", qs(elapsed->minutesText));
}

void PositionController::playbackPosition() {
    const core::AppState& s = m_ctx.state;
    if (m_ctx.engine.channelIsActive(s.PlaybackHandle) != engine::ActiveState::Stopped) {
        (void)m_ctx.engine.channelGetLevel(s.PlaybackHandle);
        return;
    }
    setValue(m_window, "SliderPosition", 0);
    setText(m_window, "lblTrackPosition", QString());
}

void PositionController::grabBar() {
    if (m_ctx.state.RecordArmed)
        return;
    runTimer(m_window, {"tmrMidiTest"}, false);
    if (core::songKindOf(m_ctx.state.CurrentSongPath) == core::SongKind::Archive) {
        if (PlayerHooks* h = hooks())
            callHook(h->refreshTrackPositions);
    }
}

void PositionController::releaseBar() {
    core::AppState& s = m_ctx.state;
    engine::Engine& e = m_ctx.engine;
    auto* bar = m_window.control<QAbstractSlider>("Sldposition");
    if (!bar)
        return;
    const double value = bar->value();
    switch (core::songKindOf(s.CurrentSongPath)) {
    case core::SongKind::Archive:
        runTimer(m_window, {"tmrMidiTest"}, true);
        for (int i = 0; i < s.TrackCount && i < static_cast<int>(s.TrackHandles.size()); ++i) {
            const engine::Handle track = s.TrackHandles[static_cast<std::size_t>(i)];
            e.channelSetPosition(track, e.channelSeconds2Bytes(track, value));
        }
        if (PlayerHooks* h = hooks())
            callHook(h->refreshTrackPositions);
        break;
    case core::SongKind::Audio:
        e.channelSetPosition(s.PlaybackHandle, e.channelSeconds2Bytes(s.PlaybackHandle, value));
        runTimer(m_window, {"tmrMidiTest"}, true);
        break;
    case core::SongKind::Midi:
        e.channelSetPosition(s.PlaybackHandle, std::llround(value * kTicksPerBarStep),
                             engine::PosMode::MidiTick);
        runTimer(m_window, {"tmrMidiTest"}, true);
        break;
    }
}

void PositionController::applyVolume() {
    const core::AppState& s = m_ctx.state;
    auto* volume = m_window.control<QAbstractSlider>("SldVolume");
    if (!volume || core::songKindOf(s.CurrentSongPath) == core::SongKind::Midi)
        return;
    const float gain = static_cast<float>(100 - volume->value()) / 100.0f;
    m_ctx.engine.channelSetAttribute(s.PlaybackHandle, engine::Attribute::Volume, gain);
}

void PositionController::UpdatePositionLabel() {
    const core::AppState& s = m_ctx.state;
    const float ratio = m_ctx.engine.tempoGetRateRatio(s.PlaybackHandle);
    auto* bar = m_window.control<QAbstractSlider>("Sldposition");
    if (ratio == 0.0f || !bar)
        return;
    if (const auto text = core::TimeFormat::tempoScaledLength(bar->maximum(), ratio))
        setText(m_window, "lblTime", qs(*text));
}

} // namespace sonavel::ui
