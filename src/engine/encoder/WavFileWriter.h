#pragma once
// Writes a 16-bit PCM WAV file incrementally (the recorder's backing track and mixdown):
// the header goes first with the sizes marked unknown, samples are appended as they come,
// and close() writes the real sizes. Every failure (missing folder, full disk, the 4 GiB
// limit of the format) is reported, never ignored. The file is written in place under its
// final name; discard() deletes it when the work is cancelled.
// Owned by the code that records or mixes; one thread at a time.

#include "engine/encoder/PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::engine {

class WavFileWriter {
public:
    WavFileWriter() = default;
    // Closes an open file like close(); its result is then only kept in errorMessage().
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates (or truncates) `path` and writes the header. False with errorMessage() when
    // the file cannot be created or the format cannot be described.
    bool open(const std::string& path, const PcmFormat& format);
    // Appends interleaved frames in the format given to open(). False once anything failed;
    // a file that reaches the format's size limit keeps every frame that fits.
    bool write(const std::int16_t* interleaved, std::size_t frames);
    bool writeFloat(const float* interleaved, std::size_t frames); // converted with clipping
    // Writes what is buffered, the final sizes, and closes. True only when every step of
    // the file's life succeeded. Harmless when nothing is open.
    bool close();
    // Closes and deletes the file (cancelled work leaves nothing behind).
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    bool ok() const { return m_message.empty(); }
    const std::string& errorMessage() const { return m_message; }
    const std::string& path() const { return m_path; }
    // Sample bytes accepted so far (not counting the 44-byte header).
    std::uint64_t dataBytes() const { return m_dataBytes; }

private:
    bool fail(const std::string& what, int err);
    bool append(const void* data, std::size_t bytes);
    bool flush();
    bool checkWritable(std::size_t frames, std::size_t& accepted);

    std::string m_path;
    PcmFormat m_format;
    int m_fd = -1;
    std::vector<std::uint8_t> m_buffer; // pending bytes, written in large blocks
    std::size_t m_buffered = 0;
    std::vector<std::int16_t> m_scratch; // reused for float conversion
    std::uint64_t m_dataBytes = 0;       // accepted sample bytes
    std::uint64_t m_onDisk = 0;          // bytes (header included) known to be in the file
    std::string m_message;
};

} // namespace sonavel::engine
