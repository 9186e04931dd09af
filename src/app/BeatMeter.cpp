/*
 * Measures tempo by passing requests from the owner's thread to one worker and posting the results
 * back. Song starts and the periodic timer both feed the queue; the worker decodes one request at
 * a time. Each request carries the generation current when it was made, and cancel() advances that
 * number, so deliver() can recognise stale results.
 */
#include "app/BeatMeter.h"

#include <algorithm>
#include <cmath>

namespace sonavel::app {

BeatMeter::BeatMeter(QObject* parent) : QObject(parent) {
    connect(&m_periodic, &QTimer::timeout, this, [this] { measurePeriodicSpan(); });
    m_worker = std::thread([this] { work(); });
}

// The flag is set under the lock before the wake-up, so the worker cannot miss it. The join must
// follow, as destroying a joinable std::thread ends the program.
BeatMeter::~BeatMeter() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_worker.join();
}

void BeatMeter::measureSong(const std::string& path) {
    cancel();
    enqueue({m_generation, path, 0.0, kSongOpeningSeconds});
}

void BeatMeter::startPeriodic(const std::string& path, double periodSeconds,
                              std::function<double()> positionSeconds) {
    // The negated comparison also rejects NaN, which `periodSeconds <= 0.0` would let through.
    if (!(periodSeconds > 0.0) || !std::isfinite(periodSeconds)) {
        stopPeriodic();
        return;
    }
    m_periodicPath = path;
    // A 5-second period still measures 12 seconds, so successive stretches overlap by 7. The
    // timer's cap of one day keeps the milliseconds within int.
    m_periodicSpan = std::max(periodSeconds, kShortestPeriodicSpan);
    m_position = std::move(positionSeconds);
    m_periodic.start(static_cast<int>(std::min(periodSeconds, 86400.0) * 1000.0));
}

void BeatMeter::stopPeriodic() {
    m_periodic.stop();
}

void BeatMeter::cancel() {
    ++m_generation;
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

void BeatMeter::measurePeriodicSpan() {
    const double end = m_position ? m_position() : 0.0;
    if (!(end > 0.0))
        return;
    // At 100 seconds a 12-second span covers 88 to 100; at 8 seconds it covers 0 to 8.
    enqueue({m_generation, m_periodicPath, std::max(0.0, end - m_periodicSpan), end});
}

void BeatMeter::enqueue(Request request) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
}

void BeatMeter::work() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_closing)
                return;
            // The request is moved out and the lock released before decoding, so callers can queue
            // or cancel during a long measurement.
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        float bpm = 0.0f;
        const engine::Handle stream = m_decoder.streamCreateFile(
            request.path, engine::flags::kDecode | engine::flags::kFloat | engine::flags::kUnicode);
        if (stream != 0)
            bpm = m_decoder.bpmDecodeGet(stream, request.start, request.end,
                                         engine::flags::kBpmMult2 | engine::flags::kFreeSource);
        // A failed open or a reading of 0 sends nothing. The queued call runs deliver() on this
        // object's thread, where m_generation may be read without a lock.
        if (bpm > 0.0f)
            QMetaObject::invokeMethod(
                this, [this, generation = request.generation, bpm] { deliver(generation, bpm); },
                Qt::QueuedConnection);
    }
}

void BeatMeter::deliver(std::uint64_t generation, float bpm) {
    if (generation != m_generation)
        return;
    m_lastBpm = bpm;
    emit measured(bpm);
}

} // namespace sonavel::app
