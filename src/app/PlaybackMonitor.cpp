#include "app/PlaybackMonitor.h"

#include "core/app/MainWindowLayout.h"

#include <algorithm>
#include <optional>

namespace sonavel::app {

namespace {
constexpr std::array<std::string_view, 3> kNames{"tmrMidiTest", "TimTps", "tmrPlaybackPosition"};

std::optional<PlaybackMonitor::Duty> dutyNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name)
            return static_cast<PlaybackMonitor::Duty>(i);
    }
    return std::nullopt;
}

int layoutInterval(std::string_view name) {
    for (const auto& t : core::mainWindowTimers()) {
        if (t.name == name)
            return t.intervalMs;
    }
    return 0;
}
} // namespace

PlaybackMonitor::PlaybackMonitor(Session& session, QObject* parent) : QObject(parent), m_session(session) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        m_duties[i].intervalMs = layoutInterval(kNames[i]);
    // The poll must not come early, or a due duty would wait a whole further poll.
    m_poll.setTimerType(Qt::PreciseTimer);
    connect(&m_poll, &QTimer::timeout, this, &PlaybackMonitor::poll);
    m_clock.start();
}

bool PlaybackMonitor::watches(std::string_view timerName) {
    return dutyNamed(timerName).has_value();
}

std::string_view PlaybackMonitor::nameOf(Duty duty) {
    return kNames[static_cast<std::size_t>(duty)];
}

void PlaybackMonitor::setRunning(Duty duty, bool on) {
    DutyClock& d = m_duties[static_cast<std::size_t>(duty)];
    d.running = on;
    if (on)
        d.dueMs = m_clock.elapsed() + d.intervalMs;
    reschedule();
}

bool PlaybackMonitor::isRunning(Duty duty) const {
    return m_duties[static_cast<std::size_t>(duty)].running;
}

int PlaybackMonitor::interval(Duty duty) const {
    return m_duties[static_cast<std::size_t>(duty)].intervalMs;
}

void PlaybackMonitor::setRunning(std::string_view timerName, bool on) {
    if (auto duty = dutyNamed(timerName))
        setRunning(*duty, on);
}

bool PlaybackMonitor::isRunning(std::string_view timerName) const {
    const auto duty = dutyNamed(timerName);
    return duty && isRunning(*duty);
}

int PlaybackMonitor::interval(std::string_view timerName) const {
    const auto duty = dutyNamed(timerName);
    return duty ? interval(*duty) : -1;
}

// The poll runs at the shortest interval among the running duties, and only while one runs.
void PlaybackMonitor::reschedule() {
    int shortest = 0;
    for (const DutyClock& d : m_duties) {
        if (d.running && (shortest == 0 || d.intervalMs < shortest))
            shortest = d.intervalMs;
    }
    if (shortest == 0) {
        m_poll.stop();
        return;
    }
    if (!m_poll.isActive() || m_poll.interval() != shortest)
        m_poll.start(shortest);
}

void PlaybackMonitor::poll() {
    const qint64 now = m_clock.elapsed();
    std::array<bool, 3> due{};
    bool any = false;
    for (std::size_t i = 0; i < m_duties.size(); ++i) {
        DutyClock& d = m_duties[i];
        // Half a poll of slack: a tick that lands a little early still counts.
        if (!d.running || now + m_poll.interval() / 2 < d.dueMs)
            continue;
        due[i] = true;
        any = true;
        d.dueMs += d.intervalMs;
        if (d.dueMs <= now)
            d.dueMs = now + d.intervalMs; // fell behind: count from now instead of catching up
    }
    if (!any)
        return;
    const Session::Snapshot snapshot = m_session.snapshot();
    for (std::size_t i = 0; i < due.size(); ++i) {
        // A duty switched off by an earlier one in this same poll does not run.
        if (due[i] && m_duties[i].running)
            dispatch(static_cast<Duty>(i), snapshot);
    }
}

void PlaybackMonitor::runDuty(Duty duty) {
    dispatch(duty, m_session.snapshot());
}

void PlaybackMonitor::dispatch(Duty duty, const Session::Snapshot& snapshot) {
    switch (duty) {
    case Duty::Position:
        emit positionDue(snapshot);
        m_session.pollEnd();
        emit endPolled();
        break;
    case Duty::Elapsed:
        emit elapsedDue(snapshot);
        break;
    case Duty::Level:
        emit levelDue(snapshot);
        break;
    }
}

} // namespace sonavel::app
