/*
 * Builds a WAV image in memory: begin lays down the header, append adds sample bytes behind it,
 * dropLeadingFrames closes up the front and finish writes the final sizes into the header.
 * m_length counts the used bytes, header included, and the vector is usually larger. Call finish
 * last, since the other steps change m_length without touching the header's size fields.
 */
#include "core/recorder/VoiceBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sonavel::core {

bool VoiceBuffer::begin(std::uint32_t step, std::uint32_t limit) {
    release();
    // The first allocation must at least hold the header copied in below.
    m_step = std::max<std::uint32_t>(step, kRecorderWavHeaderBytes);
    m_limit = std::max<std::uint32_t>(limit, kRecorderWavHeaderBytes);
    try {
        m_buffer.resize(m_step);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    const RecorderWavHeader header = recorderWavHeader(2, 44100, 16);
    std::memcpy(m_buffer.data(), header.data(), header.size());
    m_length = kRecorderWavHeaderBytes;
    return true;
}

bool VoiceBuffer::append(const void* data, std::uint32_t bytes) {
    if (m_buffer.empty())
        return false;
    // What still fits under the limit, in whole frames.
    const std::uint32_t room = (m_limit - m_length) / kFrameBytes * kFrameBytes;
    // With 10 bytes left under the limit, room is 8, so the block is cut to two whole frames.
    const bool cut = bytes > room;
    if (cut) {
        bytes = room;
        m_reachedLimit = true;
    }
    // With a step of 200000, 150000 bytes used and a block of 60000, the sum 210000 passes the
    // step and the buffer grows to 410000. The 64-bit sums cannot wrap.
    if ((m_length % m_step) + std::uint64_t{bytes} >= m_step) {
        const std::uint64_t grown = std::uint64_t{m_length} + bytes + m_step;
        try {
            // The storage underneath at least doubles, so that a long recording is not copied
            // again at every step (which would cost time quadratic in its length).
            if (m_buffer.capacity() < grown)
                m_buffer.reserve(
                    static_cast<std::size_t>(std::max<std::uint64_t>(grown, 2 * m_buffer.capacity())));
            m_buffer.resize(static_cast<std::size_t>(grown));
        } catch (const std::bad_alloc&) {
            // m_length is not yet advanced, so what was recorded before this block stays valid.
            return false;
        }
    }
    if (bytes > 0)
        std::memcpy(m_buffer.data() + m_length, data, bytes);
    m_length += bytes;
    return !cut;
}

void VoiceBuffer::dropLeadingFrames(std::uint32_t frames) {
    // Also keeps the unsigned subtraction below from wrapping when nothing was begun.
    if (m_length <= kRecorderWavHeaderBytes)
        return;
    const std::uint32_t recorded = m_length - static_cast<std::uint32_t>(kRecorderWavHeaderBytes);
    const std::uint32_t drop =
        std::min<std::uint64_t>(std::uint64_t{frames} * kFrameBytes, recorded) / kFrameBytes * kFrameBytes;
    // Source and destination can overlap, which memcpy does not allow.
    std::memmove(m_buffer.data() + kRecorderWavHeaderBytes, m_buffer.data() + kRecorderWavHeaderBytes + drop,
                 recorded - drop);
    m_length -= drop;
}

void VoiceBuffer::finish() {
    // After release the length is 0 and there is no header to patch.
    if (m_length >= kRecorderWavHeaderBytes)
        setRecorderWavSizes(m_buffer.data(), m_length);
}

void VoiceBuffer::release() {
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_length = 0;
    m_reachedLimit = false;
}

} // namespace sonavel::core
