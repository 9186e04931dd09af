/*
 * Fills each requested block from the caller's procedure as raw bytes, then converts them to float
 * samples. Once an answer is short, every later read returns 0.
 */
#include "engine/UserStream.h"

#include <algorithm>

namespace sonavel::engine {

UserStream::UserStream(Handle handle, SampleFormat format, std::uint32_t flags, StreamProc proc)
    : Channel(handle, format, flags & ~flags::kLoop), m_proc(std::move(proc)) {}

std::size_t UserStream::readSource(float* out, std::size_t frames) {
    if (!m_proc || m_ended)
        return 0;
    const std::uint32_t frameBytes = format().bytesPerFrame();
    m_bytes.assign(frames * frameBytes, 0);
    const std::uint32_t asked = static_cast<std::uint32_t>(m_bytes.size());
    const std::uint32_t given = std::min(m_proc(m_bytes.data(), asked), asked);
    // Drops a partial last frame: with 4-byte frames, an answer of 10 bytes gives 2 frames.
    const std::size_t got = given / frameBytes;
    if (given < asked)
        m_ended = true; // a short answer ends the stream
    loadSamples(m_bytes.data(), got * format().chans, format().isFloat, out);
    return got;
}

} // namespace sonavel::engine
