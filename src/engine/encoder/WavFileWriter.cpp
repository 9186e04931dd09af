/*
 * Writes 16-bit PCM to a file through a 64 KiB buffer. Both write methods ask checkWritable() how
 * many frames fit, convert those piece by piece in the scratch vector and pass the bytes to
 * append(), which calls flush() whenever the buffer fills. close() empties the buffer and patches
 * the two size fields in the header. m_dataBytes counts accepted sample bytes and guards the size
 * limit, while m_onDisk counts what the system took and decides the final sizes. The first failure
 * stays in m_message until the next open() and blocks further samples.
 */
#include "engine/encoder/WavFileWriter.h"

#include "engine/encoder/SampleConvert.h"
#include "engine/encoder/WavHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sonavel::engine {

namespace {
constexpr std::size_t kBufferBytes = 1 << 16;
constexpr std::size_t kScratchSamples = 16384;
} // namespace

// Keeps the file and completes its header, so cancelled work has to call discard() before the
// object goes away.
WavFileWriter::~WavFileWriter() {
    close();
}

// Only the first message is kept, so a follow-up error cannot hide the cause. The result is false
// in both cases, which lets callers return it directly; err 0 adds no system error text.
bool WavFileWriter::fail(const std::string& what, int err) {
    if (m_message.empty()) {
        m_message = what + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
    }
    return false;
}

bool WavFileWriter::open(const std::string& path, const PcmFormat& format) {
    // Has to run before the resets below: finishing a file that is still open needs its old path,
    // counters and m_format.
    close();
    m_path = path;
    m_message.clear();
    m_dataBytes = 0;
    m_onDisk = 0;
    m_buffered = 0;
    const auto header = WavHeader::streaming(format);
    if (!header) {
        return fail("cannot write " + path + " with " + std::to_string(format.channels) + " channels at " +
                        std::to_string(format.rate) + " Hz",
                    0);
    }
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        return fail("cannot create " + path, errno);
    }
    m_format = format;
    m_buffer.resize(kBufferBytes);
    m_scratch.resize(kScratchSamples);
    // The header passes through the buffer as well, so a full disk may show only at a later
    // flush() or at close().
    return append(header->data(), header->size());
}

bool WavFileWriter::flush() {
    const std::uint8_t* p = m_buffer.data();
    std::size_t left = m_buffered;
    // Cleared before writing, so bytes left over after a failure are dropped and close() does not
    // try them again.
    m_buffered = 0;
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("cannot write " + m_path, errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        m_onDisk += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool WavFileWriter::append(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (bytes > 0) {
        // The buffer is flushed as soon as it is full, so there is room here and n is above zero.
        // With 32812 bytes pending, a 32768-byte piece is split: 32724 bytes fill the buffer, and
        // after the flush 44 start the next one.
        const std::size_t n = std::min(bytes, m_buffer.size() - m_buffered);
        std::memcpy(m_buffer.data() + m_buffered, p, n);
        m_buffered += n;
        p += n;
        bytes -= n;
        if (m_buffered == m_buffer.size() && !flush()) {
            return false;
        }
    }
    return true;
}

// How many of `frames` still fit below the format's size limit; false (with the reason)
// when the file is not writable at all or not every frame fits.
bool WavFileWriter::checkWritable(std::size_t frames, std::size_t& accepted) {
    accepted = 0;
    if (m_fd < 0) {
        return fail("cannot write " + (m_path.empty() ? std::string("a WAV file") : m_path) + ": not open",
                    0);
    }
    if (!m_message.empty()) {
        return false;
    }
    const std::uint64_t block = m_format.blockAlign();
    // Rounded down to whole frames: an empty file with 4-byte frames has room for 4294967259 / 4 =
    // 1073741814 of them.
    const std::uint64_t room = (WavHeader::kMaxDataBytes - m_dataBytes) / block;
    accepted = static_cast<std::size_t>(std::min<std::uint64_t>(frames, room));
    if (accepted < frames) {
        return fail("cannot write " + m_path + ": a WAV file holds at most 4 GiB", 0);
    }
    return true;
}

bool WavFileWriter::write(const std::int16_t* interleaved, std::size_t frames) {
    std::size_t accepted = 0;
    const bool all = checkWritable(frames, accepted);
    // When only some frames fit, those are still written and the call returns false; after an
    // earlier failure accepted is 0 and the loop does not run.
    const std::size_t samples = accepted * m_format.channels;
    for (std::size_t done = 0; done < samples;) {
        const std::size_t n = std::min(samples - done, m_scratch.size());
        // Copied first because toLittleEndian() works in place and the caller's samples are const.
        std::copy_n(interleaved + done, n, m_scratch.data());
        SampleConvert::toLittleEndian(m_scratch.data(), n);
        if (!append(m_scratch.data(), n * sizeof(std::int16_t))) {
            return false;
        }
        m_dataBytes += n * sizeof(std::int16_t);
        done += n;
    }
    return all;
}

bool WavFileWriter::writeFloat(const float* interleaved, std::size_t frames) {
    std::size_t accepted = 0;
    const bool all = checkWritable(frames, accepted);
    const std::size_t samples = accepted * m_format.channels;
    for (std::size_t done = 0; done < samples;) {
        const std::size_t n = std::min(samples - done, m_scratch.size());
        SampleConvert::floatToInt16(interleaved + done, m_scratch.data(), n);
        SampleConvert::toLittleEndian(m_scratch.data(), n);
        if (!append(m_scratch.data(), n * sizeof(std::int16_t))) {
            return false;
        }
        m_dataBytes += n * sizeof(std::int16_t);
        done += n;
    }
    return all;
}

bool WavFileWriter::close() {
    if (m_fd < 0) {
        return ok();
    }
    if (m_buffered > 0) {
        flush();
    }
    // The sizes describe the whole frames that reached the file, even after a failure, so
    // that what was written stays readable.
    if (m_onDisk >= WavHeader::kSize) {
        // A failed write can end inside a frame, so the size is rounded down: 65536 bytes on disk
        // with 6-byte frames give 65492 / 6 * 6 = 65490.
        const std::uint64_t block = m_format.blockAlign();
        const auto data = static_cast<std::uint32_t>((m_onDisk - WavHeader::kSize) / block * block);
        std::uint8_t field[4];
        WavHeader::putLe32(field, data + 36u);
        const bool riffOk = ::pwrite(m_fd, field, 4, WavHeader::kRiffSizeOffset) == 4;
        // Saved at once, because the second pwrite may overwrite errno.
        const int riffErr = errno;
        WavHeader::putLe32(field, data);
        const bool dataOk = ::pwrite(m_fd, field, 4, WavHeader::kDataSizeOffset) == 4;
        if (!riffOk || !dataOk) {
            fail("cannot write the sizes into " + m_path, riffOk ? errno : riffErr);
        }
    }
    if (::close(m_fd) != 0) {
        fail("cannot write " + m_path, errno);
    }
    m_fd = -1;
    return ok();
}

// Only a file that is still open is deleted; after close() this leaves the finished file in place.
void WavFileWriter::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_path.c_str());
    }
    m_buffered = 0;
}

} // namespace sonavel::engine
