#pragma once
// The beats per minute of the playing audio song, measured off the window's thread: once over
// the song's first 30 s at every play, and while periodic reports are on, again every period
// over the stretch just heard. Measurements decode the file on the meter's worker thread,
// through a decoding engine of the meter's own, so the player's channels and lock are never
// touched. Results return as a signal on the owner's thread; a result for an older request
// (another play, another song) is dropped. Owned by the beat controller; UI thread only.

#include "engine/Engine.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sonavel::app {

class BeatMeter : public QObject {
    Q_OBJECT
public:
    // The stretch one periodic reading looks at: at least this long, whatever the period, as
    // the beat tracker needs several seconds of music to lock on.
    static constexpr double kShortestPeriodicSpan = 12.0;
    static constexpr double kSongOpeningSeconds = 30.0;

    explicit BeatMeter(QObject* parent = nullptr);
    ~BeatMeter() override; // waits for a measurement under way

    // Measures `path` from 0 to 30 s (BpmStream); drops anything still pending.
    void measureSong(const std::string& path);
    // Every `periodSeconds` measures the stretch of `path` that ends at `positionSeconds()`.
    void startPeriodic(const std::string& path, double periodSeconds,
                       std::function<double()> positionSeconds);
    void stopPeriodic();
    bool periodicRunning() const { return m_periodic.isActive(); }
    // Forgets pending requests and results still on their way (the song stopped).
    void cancel();
    float lastBpm() const { return m_lastBpm; }

signals:
    // A reading at the file's own pace (not yet scaled by the playing tempo); never 0.
    void measured(float bpm);

private:
    struct Request {
        std::uint64_t generation;
        std::string path;
        double start;
        double end;
    };
    void enqueue(Request request);
    void work();
    void deliver(std::uint64_t generation, float bpm);
    void measurePeriodicSpan();

    engine::Engine m_decoder; // decoding only: no device; used on the worker thread
    QTimer m_periodic;
    std::string m_periodicPath;
    double m_periodicSpan = kShortestPeriodicSpan;
    std::function<double()> m_position;
    float m_lastBpm = 0.0f;

    std::uint64_t m_generation = 0; // UI thread
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_queue; // guarded by m_mutex
    bool m_closing = false;      // guarded by m_mutex
    std::thread m_worker;
};

} // namespace sonavel::app
