/*
 * Passes float blocks from a producer thread to one writer thread through a ring of 16-bit frames,
 * and from there into an encoder process or a WAV file. A successful start sizes the ring and
 * launches run(); deliver() fills the ring, run() empties it, and close() lets run() drain what is
 * queued before it finishes the sink and stores the final status. One mutex guards the ring
 * positions and the state flags, with a condition variable for each direction. wait() joins the
 * writer before it reads the status.
 */
#include "engine/encoder/ChannelEncoder.h"

#include "engine/encoder/SampleConvert.h"

#include <algorithm>

namespace sonavel::engine {

ChannelEncoder::ChannelEncoder(Handle channel, std::uint32_t flags) : m_channel(channel), m_flags(flags) {}

ChannelEncoder::~ChannelEncoder() {
    wait();
}

bool ChannelEncoder::startProcess(const EncoderLaunch& launch, const PcmFormat& format) {
    m_format = format;
    m_process = std::make_unique<EncoderProcess>();
    if (!m_process->start(launch, format)) {
        m_startMessage = m_process->errorMessage();
        m_process->finish();
        m_process.reset();
        return false;
    }
    // Sized before the thread exists, because run() reads from it. An empty ring is also how
    // deliver() and isActive() recognise an encoder that never started.
    m_ring.assign(kQueueFrames * format.channels, 0);
    m_writer = std::thread([this] { run(); });
    return true;
}

bool ChannelEncoder::startWavFile(const std::string& path, const PcmFormat& format) {
    m_format = format;
    m_wav = std::make_unique<WavFileWriter>();
    if (!m_wav->open(path, format)) {
        m_startMessage = m_wav->errorMessage();
        m_wav->discard();
        m_wav.reset();
        return false;
    }
    m_ring.assign(kQueueFrames * format.channels, 0);
    m_writer = std::thread([this] { run(); });
    return true;
}

void ChannelEncoder::failLocked(std::string message) {
    if (!m_failed) {
        m_failed = true;
        m_failMessage = std::move(message);
    }
}

void ChannelEncoder::deliver(const float* samples, std::size_t frames, bool mayBlock) {
    const std::size_t chans = m_format.channels;
    std::unique_lock lock(m_mutex);
    while (frames > 0) {
        // Checked again after every wait, so a producer blocked on a full ring returns when
        // close() is called; its remaining frames are not queued.
        if (m_closing || m_done || m_ring.empty())
            return;
        std::size_t room = kQueueFrames - m_fillFrames;
        if (room == 0) {
            if (!mayBlock) {
                failLocked("the encoder fell behind the playing channel; frames were lost");
                return;
            }
            m_spaceOrClose.wait(lock, [&] { return m_fillFrames < kQueueFrames || m_closing || m_done; });
            continue;
        }
        if (!mayBlock && room < frames) {
            failLocked("the encoder fell behind the playing channel; frames were lost");
            return;
        }
        // Convert straight into the ring, in at most two pieces around its end.
        const std::size_t writeFrame = (m_readFrame + m_fillFrames) % kQueueFrames;
        // With writeFrame at 65000 and 1000 frames to place in an otherwise roomy ring, the first
        // pass copies 536 frames up to the end and the second copies 464 from the start.
        const std::size_t n = std::min({room, frames, kQueueFrames - writeFrame});
        SampleConvert::floatToInt16(samples, m_ring.data() + writeFrame * chans, n * chans);
        m_fillFrames += n;
        samples += n * chans;
        frames -= n;
        m_dataOrClose.notify_one();
    }
}

void ChannelEncoder::run() {
    const std::size_t chans = m_format.channels;
    // After a failed write the loop still releases queued frames without writing them, otherwise a
    // blocking producer would wait for room that never comes.
    bool sinkOk = true;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_dataOrClose.wait(lock, [&] { return m_fillFrames > 0 || m_closing; });
        // Closing alone does not end the loop; the queue must be empty too, so frames accepted
        // before close() still get their turn.
        if (m_fillFrames == 0 && m_closing)
            break;
        // Bounded writes hand room back to the producer while the encoder reads.
        const std::size_t n = std::min({m_fillFrames, kQueueFrames - m_readFrame, kWriteFrames});
        const std::int16_t* data = m_ring.data() + m_readFrame * chans;
        lock.unlock();
        // The ring part being written is not touched by the producer until it is released.
        if (sinkOk)
            sinkOk = m_process ? m_process->write(data, n) : m_wav->write(data, n);
        lock.lock();
        m_readFrame = (m_readFrame + n) % kQueueFrames;
        m_fillFrames -= n;
        m_spaceOrClose.notify_all();
    }
    lock.unlock();

    EncodeStatus status;
    if (m_process) {
        status.exitStatus = m_process->finish();
        status.ok = m_process->ok() && status.exitStatus == 0;
        status.message = m_process->errorMessage();
        if (!status.ok && status.message.empty())
            status.message = "the encoder ended with status " + std::to_string(status.exitStatus);
    } else {
        status.ok = m_wav->close();
        status.exitStatus = 0;
        status.message = m_wav->errorMessage();
    }

    lock.lock();
    // Lost frames spoil an otherwise good finish, but an error from the sink itself keeps its own
    // message.
    if (m_failed && status.ok) {
        status.ok = false;
        status.message = m_failMessage;
    }
    m_status = status;
    m_done = true;
    m_spaceOrClose.notify_all();
}

void ChannelEncoder::close() {
    std::lock_guard lock(m_mutex);
    m_closing = true;
    m_dataOrClose.notify_all();
    m_spaceOrClose.notify_all();
}

EncodeStatus ChannelEncoder::wait() {
    close();
    {
        // A separate mutex lets several threads call wait() while only one joins. Holding m_mutex
        // here would deadlock, since run() needs it to finish.
        std::lock_guard join(m_joinMutex);
        if (m_writer.joinable())
            m_writer.join();
    }
    std::lock_guard lock(m_mutex);
    // With the writer joined, this is only reached when no writer was ever started, so the default
    // status of not ok and -1 is returned.
    if (!m_done) {
        EncodeStatus never;
        never.message = m_startMessage;
        return never;
    }
    return m_status;
}

bool ChannelEncoder::isActive() const {
    std::lock_guard lock(m_mutex);
    return !m_closing && !m_done && !m_ring.empty();
}

} // namespace sonavel::engine
