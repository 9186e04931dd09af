/*
 * Pulls blocks from a source, runs them through the stages in priority order and buffers the
 * result in m_fifo, from which reads of any size are served. Syncs met on the way are only queued
 * under m_mutex; dispatchSyncs() calls them once the lock is released. Methods ending in Locked
 * expect the caller to hold m_mutex, and the stage, sync and encoder list methods take no lock
 * themselves. Seeking and looping both go through resetChainLocked(), which empties the buffer and
 * restarts the frame count.
 */
#include "engine/Channel.h"

#include "engine/OutputDevice.h"
#include "engine/encoder/ChannelEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sonavel::engine {

namespace {
constexpr std::size_t kSourceBlockFrames = 1024;
}

Channel::Channel(Handle handle, SampleFormat format, std::uint32_t flags)
    : m_handle(handle), m_format(format), m_flags(flags),
      // Only played channels keep their latest output (decoding channels are read directly).
      m_history((flags & flags::kDecode) ? 0 : static_cast<std::size_t>(kHistoryFrames) * format.chans,
                0.0f) {
    // This capacity is also the limit that queueEventSyncsLocked() checks before it adds an entry.
    m_firing.reserve(kMaxFiring);
    m_block.reserve(kSourceBlockFrames * format.chans);
}

Channel::~Channel() = default;

std::size_t Channel::read(float* out, std::size_t frames, bool record, bool* jumped) {
    const std::size_t produced = readKeepingSyncs(out, frames, record, jumped);
    dispatchSyncs();
    runNestedSyncs();
    return produced;
}

// Does the reading but leaves the queued syncs waiting, so that the caller can choose when to fire
// them with runPendingSyncs().
std::size_t Channel::readKeepingSyncs(float* out, std::size_t frames, bool record, bool* jumped) {
    std::size_t produced = 0;
    {
        std::lock_guard lock(m_mutex);
        if (jumped) {
            *jumped = m_jumped;
            // The mark is cleared only when it is handed over; a read that passes no pointer
            // leaves it for a later one.
            m_jumped = false;
        }
        produced = pullLocked(out, frames);
        if (record)
            recordLocked(out, produced);
        // A decoding channel's puller may wait for the encoder; the mixing thread never does.
        for (auto& encoder : m_encoders)
            encoder->deliver(out, produced, isDecoding());
    }
    return produced;
}

void Channel::runPendingSyncs() {
    dispatchSyncs();
    runNestedSyncs();
}

void Channel::noteMixedThrough(std::int64_t end) {
    std::lock_guard lock(m_mutex);
    m_mixedThrough = end;
}

// Returns whether syncs are still waiting to be heard, judged before the due ones are called.
bool Channel::fireHeardSyncs(double aheadSeconds) {
    bool waiting = false;
    {
        std::lock_guard lock(m_mutex);
        queueHeardSyncsLocked(aheadSeconds);
        waiting = heardSyncsWaitingLocked();
    }
    dispatchSyncs();
    return waiting;
}

bool Channel::lastReadStarved() const {
    std::lock_guard lock(m_mutex);
    return m_lastReadStarved;
}

// Repeats until the queue is empty, because a sync called here may queue further ones. Each batch
// is moved into a fixed array, and every entry shares ownership of its procedure, so a sync
// removed in the meantime can still be called from the batch.
void Channel::dispatchSyncs() {
    for (;;) {
        std::array<Firing, kMaxFiring> firing;
        std::size_t count = 0;
        {
            std::lock_guard lock(m_mutex);
            count = std::min(m_firing.size(), firing.size());
            std::move(m_firing.begin(), m_firing.begin() + static_cast<long>(count), firing.begin());
            m_firing.erase(m_firing.begin(), m_firing.begin() + static_cast<long>(count));
        }
        if (count == 0)
            return;
        // The channel's lock is released: a sync may call back into the engine.
        for (std::size_t i = 0; i < count; ++i)
            (*firing[i].proc)(firing[i].sync, m_handle, firing[i].data);
    }
}

// Serves the request from m_fifo and refills it block by block. For 1000 frames with 300 buffered,
// it copies 300, decodes a block of 1024, copies 700 and leaves 324 for the next read if no stage
// changes the length. It returns fewer frames than asked when the source starves, ends, or waits
// for its end syncs.
std::size_t Channel::pullLocked(float* out, std::size_t frames) {
    const std::uint32_t chans = m_format.chans;
    std::size_t produced = 0;
    m_lastReadStarved = false;
    if (const std::int64_t blockEnd = OutputDevice::blockOutputEnd(); blockEnd >= 0 && !isDecoding())
        m_mixedThrough = blockEnd;
    // The end syncs queued by the earlier read have had their chance to run, so the next pass can
    // start.
    if (m_loopPending) {
        m_loopPending = false;
        restartLocked();
    }
    while (produced < frames) {
        const std::size_t available = (m_fifo.size() - m_fifoRead) / chans;
        if (available > 0) {
            const std::size_t take = std::min(available, frames - produced);
            std::memcpy(out + produced * chans, m_fifo.data() + m_fifoRead, take * chans * sizeof(float));
            m_fifoRead += take * chans;
            produced += take;
            // Counts frames handed out, not frames decoded, so the position does not run ahead by
            // what is still buffered.
            m_delivered += static_cast<std::int64_t>(take);
            continue;
        }
        m_fifo.clear();
        m_fifoRead = 0;
        if (!m_sourceEnded) {
            fillBlockLocked();
            if (m_starved && m_fifo.empty()) {
                m_lastReadStarved = true; // not the end: more comes on a later read
                break;
            }
            // The block may have come out empty if a stage held its samples back, so the loop
            // looks again rather than taking this for the end.
            continue;
        }
        // The source and the chain are exhausted: this is the end.
        if (!m_endReported) {
            // Later reads at the end come through here again; the flag keeps the end syncs to one
            // firing per pass.
            m_endReported = true;
            queueSyncsLocked(SyncType::End);
        }
        if (!loopsLocked())
            break;
        const bool hasEndSync = std::any_of(m_syncs.begin(), m_syncs.end(),
                                            [](const Sync& s) { return s.type == SyncType::End; });
        if (hasEndSync) {
            // Let the end syncs run (they may stop or free the channel) before the next pass.
            m_loopPending = true;
            break;
        }
        // With no end sync to wait for, the loop goes on inside the same read and leaves no gap in
        // the output.
        if (!restartLocked())
            break;
    }
    return produced;
}

void Channel::fillBlockLocked() {
    const std::uint32_t chans = m_format.chans;
    m_block.resize(kSourceBlockFrames * chans);
    m_starved = false;
    const std::size_t got = readSource(m_block.data(), kSourceBlockFrames);
    m_block.resize(got * chans);
    // A short block means the end unless the source said it was starved: 600 of 1024 frames sets
    // the flag, and those 600 are still processed.
    if (got < kSourceBlockFrames && !m_starved)
        m_sourceEnded = true;
    // An empty block at the true end does not leave here: the stages must still see m_sourceEnded
    // to give out what they hold.
    if (got == 0 && m_starved)
        return;
    for (auto& stage : m_stages)
        stage->process(m_block, chans, m_sourceEnded);
    m_fifo.insert(m_fifo.end(), m_block.begin(), m_block.end());
    // A retired stage is dropped after processing, once it reports itself idle, so its last output
    // is already in the block.
    std::erase_if(m_stages, [](const auto& stage) { return stage->retired() && stage->idle(); });
}

std::int64_t Channel::positionFrames() const {
    return m_positionBase + m_delivered;
}

bool Channel::setPositionLocked(std::int64_t frame) {
    // The seek comes first, so a refused one leaves the buffer, the stages and the position as
    // they were.
    if (!seekSource(frame))
        return false;
    resetChainLocked();
    m_positionBase = frame;
    queueSyncsLocked(SyncType::SetPosition);
    return true;
}

// Goes back to the start for a loop. Unlike setPositionLocked() it queues no SetPosition sync.
bool Channel::restartLocked() {
    if (!seekSource(0))
        return false;
    resetChainLocked();
    m_positionBase = 0;
    return true;
}

// Discards buffered output and the end state but keeps m_delivered and the stages, so the reported
// position does not change.
void Channel::dropBufferedLocked() {
    m_fifo.clear();
    m_fifoRead = 0;
    m_sourceEnded = false;
    m_endReported = false;
    m_loopPending = false;
}

// Sets m_delivered to 0, so the caller must then set m_positionBase to the new place for
// positionFrames() to be right.
void Channel::resetChainLocked() {
    m_fifo.clear();
    m_fifoRead = 0;
    m_sourceEnded = false;
    m_endReported = false;
    m_loopPending = false;
    m_delivered = 0;
    // After a jump there is nothing left to wind down, so retired stages go at once.
    std::erase_if(m_stages, [](const auto& stage) { return stage->retired(); });
    for (auto& stage : m_stages)
        stage->reset();
}

void Channel::queueSyncsLocked(SyncType type) {
    for (const auto& s : m_syncs)
        if (s.type == type && s.proc && *s.proc)
            m_firing.push_back({s.proc, s.handle});
}

// Keeps the stages in descending priority, with a new one after its equals: adding 3 to 5, 3, 1
// puts it just before the 1.
void Channel::addStage(std::unique_ptr<ChannelStage> stage) {
    const int priority = stage->priority();
    auto pos = std::find_if(m_stages.begin(), m_stages.end(),
                            [priority](const auto& s) { return s->priority() < priority; });
    m_stages.insert(pos, std::move(stage));
}

bool Channel::removeStage(Handle stage) {
    auto it = std::find_if(m_stages.begin(), m_stages.end(),
                           [stage](const auto& s) { return s->handle() == stage && !s->retired(); });
    if (it == m_stages.end())
        return false;
    // True means the stage can go at once. Otherwise it keeps processing, but findStage() and a
    // second removal no longer see it.
    if ((*it)->retire())
        m_stages.erase(it);
    else
        (*it)->markRetired(); // leaves once it has wound down (see fillBlockLocked)
    return true;
}

ChannelStage* Channel::findStage(Handle stage) {
    for (auto& s : m_stages)
        if (s->handle() == stage && !s->retired())
            return s.get();
    return nullptr;
}

// Once the queue has reached its capacity, further matches are dropped, so this does not allocate.
void Channel::queueEventSyncsLocked(SyncType type, std::uint32_t param, bool mixTime, std::uint32_t data) {
    for (const auto& s : m_syncs)
        if (s.type == type && s.param == param && s.mixTime == mixTime && s.proc && *s.proc &&
            m_firing.size() < m_firing.capacity())
            m_firing.push_back({s.proc, s.handle, data});
}

bool Channel::hasEventSyncLocked(SyncType type, bool mixTime) const {
    return std::any_of(m_syncs.begin(), m_syncs.end(),
                       [&](const Sync& s) { return s.type == type && s.mixTime == mixTime; });
}

void Channel::addSync(Handle sync, SyncType type, SyncProc proc, std::uint32_t param, bool mixTime) {
    // The procedure is held by shared pointer so that a queued firing shares it instead of copying
    // it.
    m_syncs.push_back({sync, type, std::make_shared<const SyncProc>(std::move(proc)), param, mixTime});
}

bool Channel::removeSync(Handle sync) {
    auto it =
        std::find_if(m_syncs.begin(), m_syncs.end(), [sync](const Sync& s) { return s.handle == sync; });
    if (it == m_syncs.end())
        return false;
    m_syncs.erase(it);
    return true;
}

// An empty source must not loop: without an end sync, pullLocked() would restart it forever
// without producing a frame.
bool Channel::loopsLocked() const {
    return (m_flags & flags::kLoop) && lengthFrames() != 0;
}

// Writes the samples into the ring m_history, where m_historyWrite is both the next place to write
// and the oldest sample.
void Channel::recordLocked(const float* samples, std::size_t frames) {
    const std::size_t chans = m_format.chans;
    const std::size_t total = m_history.size();
    if (total == 0)
        return;
    std::size_t count = frames * chans;
    if (count > total) {
        // More than a full ring came in, so only the newest part is kept.
        samples += count - total;
        count = total;
    }
    // The copy is split where the ring ends: with 8 places, writing 4 from place 6 fills 6 and 7,
    // then 0 and 1, and the next write starts at 2.
    const std::size_t first = std::min(count, total - m_historyWrite);
    std::memcpy(m_history.data() + m_historyWrite, samples, first * sizeof(float));
    std::memcpy(m_history.data(), samples + first, (count - first) * sizeof(float));
    m_historyWrite = (m_historyWrite + count) % total;
}

// Copies the latest frames, oldest first, without changing the ring. Frames beyond what the ring
// can hold are filled with silence at the end.
void Channel::copyHistory(float* out, std::size_t frames) const {
    const std::size_t chans = m_format.chans;
    const std::size_t total = m_history.size();
    if (total == 0) {
        std::fill(out, out + frames * chans, 0.0f);
        return;
    }
    std::size_t count = std::min(frames, static_cast<std::size_t>(kHistoryFrames)) * chans;
    // Adding total before subtracting keeps the unsigned value from wrapping: with 8 places, a
    // write position of 2 and 4 samples, the start is 6.
    const std::size_t start = (m_historyWrite + total - count) % total;
    const std::size_t first = std::min(count, total - start);
    std::memcpy(out, m_history.data() + start, first * sizeof(float));
    std::memcpy(out + first, m_history.data(), (count - first) * sizeof(float));
    if (frames * chans > count)
        std::memset(out + count, 0, (frames * chans - count) * sizeof(float));
}

void Channel::addEncoder(std::shared_ptr<ChannelEncoder> encoder) {
    m_encoders.push_back(std::move(encoder));
}

// Matches by address and gives up only this channel's reference; the encoder lives on while others
// hold it.
void Channel::removeEncoder(const ChannelEncoder* encoder) {
    std::erase_if(m_encoders, [&](const auto& e) { return e.get() == encoder; });
}

} // namespace sonavel::engine
