#pragma once
// An encoder attached to a channel: every frame the channel hands on (pulled from a decoding
// channel or mixed for the device) is converted to 16-bit and queued; a writer thread of its
// own feeds the queue to an external encoder process or a WAV file, so the pulling thread
// computes the next block while the encoder takes this one. Owned by the engine's encoder
// table (shared with the channel it listens to); deliver() runs on the pulling or mixing
// thread, everything else on any thread.

#include "engine/Engine.h"
#include "engine/encoder/EncodeStatus.h"
#include "engine/encoder/EncoderProcess.h"
#include "engine/encoder/PcmFormat.h"
#include "engine/encoder/WavFileWriter.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sonavel::engine {

class ChannelEncoder {
public:
    // Queue length: about 1.5 s of CD audio, so a played channel rides out a slow encoder
    // and a decoding channel runs well ahead of it.
    static constexpr std::size_t kQueueFrames = 65536;
    static constexpr std::size_t kWriteFrames = 8192; // the most one pipe write takes

    ChannelEncoder(Handle channel, std::uint32_t flags);
    // Closes the input, waits for the encoder and the writer thread.
    ~ChannelEncoder();
    ChannelEncoder(const ChannelEncoder&) = delete;
    ChannelEncoder& operator=(const ChannelEncoder&) = delete;

    // Start the sink and the writer thread. False with message() on failure (nothing runs).
    bool startProcess(const EncoderLaunch& launch, const PcmFormat& format);
    bool startWavFile(const std::string& path, const PcmFormat& format);

    // Queues `frames` interleaved float frames. With `mayBlock` (decoding channels) it waits
    // for room; without (played channels) it never waits: a full queue marks the encoder
    // failed ("fell behind") and the block is dropped.
    void deliver(const float* samples, std::size_t frames, bool mayBlock);

    // Ends the input: the writer drains the queue and finishes the encoder. Never waits.
    void close();
    // close(), then waits for the writer thread; the final status. Any number of calls.
    EncodeStatus wait();
    bool isActive() const;

    Handle channel() const { return m_channel; }
    std::uint32_t flags() const { return m_flags; }
    const std::string& message() const { return m_startMessage; }

private:
    void run();
    void failLocked(std::string message);

    const Handle m_channel;
    const std::uint32_t m_flags;
    PcmFormat m_format;
    std::unique_ptr<EncoderProcess> m_process;
    std::unique_ptr<WavFileWriter> m_wav;
    std::string m_startMessage;

    mutable std::mutex m_mutex;
    std::condition_variable m_spaceOrClose; // producer waits for room
    std::condition_variable m_dataOrClose;  // writer waits for data
    std::vector<std::int16_t> m_ring;
    std::size_t m_readFrame = 0;  // ring positions in frames
    std::size_t m_fillFrames = 0; // queued frames
    bool m_closing = false;
    bool m_done = false;
    bool m_failed = false;
    std::string m_failMessage;
    EncodeStatus m_status;

    std::mutex m_joinMutex;
    std::thread m_writer;
};

} // namespace sonavel::engine
