#pragma once
// The one clock that watches the playing song: a single polling timer takes one snapshot of
// the session (position, level, activity) and hands it to the duties that are due. The
// duties keep the names and intervals of the window's layout: tmrMidiTest (the bar, then the
// end flag), TimTps (the elapsed time) and tmrPlaybackPosition (the level). Each is switched
// on and off by name like a timer. Owned by AppModel; UI thread only.

#include "app/Session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <string_view>

namespace sonavel::app {

class PlaybackMonitor : public QObject {
    Q_OBJECT
public:
    enum class Duty { Position, Elapsed, Level };

    explicit PlaybackMonitor(Session& session, QObject* parent = nullptr);

    // True for the timer names this monitor stands for.
    static bool watches(std::string_view timerName);
    static std::string_view nameOf(Duty duty);

    void setRunning(Duty duty, bool on); // on restarts the duty's interval from now
    bool isRunning(Duty duty) const;
    int interval(Duty duty) const;
    // The same by timer name; unknown names are ignored (not running, interval -1).
    void setRunning(std::string_view timerName, bool on);
    bool isRunning(std::string_view timerName) const;
    int interval(std::string_view timerName) const;

    // One tick of the polling timer: runs the duties whose interval has passed.
    void poll();
    // Runs one duty now, as if it had fallen due.
    void runDuty(Duty duty);

signals:
    void positionDue(const sonavel::app::Session::Snapshot& snapshot); // then the end flag is polled
    void endPolled();                                                  // after the end flag
    void elapsedDue(const sonavel::app::Session::Snapshot& snapshot);
    void levelDue(const sonavel::app::Session::Snapshot& snapshot);

private:
    struct DutyClock {
        int intervalMs = 0;
        bool running = false;
        qint64 dueMs = 0;
    };
    void dispatch(Duty duty, const Session::Snapshot& snapshot);
    void reschedule();

    Session& m_session;
    QTimer m_poll;
    QElapsedTimer m_clock;
    std::array<DutyClock, 3> m_duties;
};

} // namespace sonavel::app
