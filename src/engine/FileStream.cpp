/*
 * Opens and checks an audio file, then serves its frames as floats in one of two ways. Until
 * enableReadAhead is called, reads and seeks go straight to libsndfile and `m_filePos` tracks the
 * place; afterwards they go through ReadAhead, which starts from that place, and `m_filePos` is no
 * longer updated. The switch is one-way and lasts until destruction.
 */
#include "engine/FileStream.h"

#include "engine/ErrorState.h"
#include "engine/Mp3Length.h"
#include "engine/OutputDevice.h"

#include <filesystem>
#include <system_error>

namespace sonavel::engine {

namespace {

// Bits per sample of the stored encoding; 0 for those without a fixed sample width, such as Vorbis
// or MP3.
std::uint32_t bitsOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0;
    }
}

} // namespace

std::shared_ptr<FileStream> FileStream::open(Handle handle, const std::string& path, std::uint32_t flags) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return failWith(ErrorCode::FileOpen, std::shared_ptr<FileStream>{});
    // The size is read first, which sets `ec` for the test after it. An empty file is refused as
    // FileForm before libsndfile sees it.
    if (std::filesystem::file_size(path, ec) == 0 || ec)
        return failWith(ErrorCode::FileForm, std::shared_ptr<FileStream>{});

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // With no handle to ask, a null argument returns the error of the failed open. A system
        // error means the file could not be opened; others mean its content was not accepted.
        const int err = sf_error(nullptr);
        return failWith(err == SF_ERR_SYSTEM ? ErrorCode::FileOpen : ErrorCode::FileForm,
                        std::shared_ptr<FileStream>{});
    }
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(file);
        return failWith(ErrorCode::FileForm, std::shared_ptr<FileStream>{});
    }
    // Samples come out in [-1, 1) whatever the file holds; float files are not clipped here.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // The parameter `flags` does not hide the namespace here, because a name before :: is looked
    // up only among namespaces and types.
    SampleFormat format{static_cast<std::uint32_t>(info.samplerate),
                        static_cast<std::uint32_t>(info.channels), (flags & flags::kFloat) != 0};
    // -1 stands for an unknown length, and seekSource then skips its upper bound.
    std::int64_t frames = (info.frames >= 0 && info.frames < SF_COUNT_MAX) ? info.frames : -1;
    // An MP3 without a length header states only an estimate: count what it really holds, so
    // that its length (and the end a converter expects) is the real one.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && !Mp3Length::hasLengthHeader(path))
        if (const std::int64_t counted = Mp3Length::countFrames(path); counted >= 0)
            frames = counted;
    setLastError(ErrorCode::Ok);
    return std::shared_ptr<FileStream>(
        new FileStream(handle, format, flags, file, path, frames, bitsOf(info.format)));
}

FileStream::FileStream(Handle handle, SampleFormat format, std::uint32_t flags, SNDFILE* file,
                       std::string path, std::int64_t frames, std::uint32_t origBits)
    : Channel(handle, format, flags), m_file(file), m_path(std::move(path)), m_frames(frames),
      m_origBits(origBits) {}

FileStream::~FileStream() {
    // The reader was given `m_file`, so closing first would leave it using a closed handle.
    m_readAhead.reset(); // its reader stops before the file closes
    sf_close(m_file);
}

void FileStream::enableReadAhead() {
    if (m_readAhead)
        return;
    m_readAhead = std::make_unique<ReadAhead>(m_file, m_path, format().chans, m_filePos);
    // Published only once the object is fully built, since prepareSeek reads this pointer without
    // the lock.
    m_prepared = m_readAhead.get();
}

void FileStream::prepareSeek(std::int64_t frame) {
    if (ReadAhead* ahead = m_prepared.load())
        ahead->prepareSeek(frame);
}

std::size_t FileStream::readSource(float* out, std::size_t frames) {
    if (m_readAhead) {
        bool ended = false;
        // Only the real-time mixing thread goes on with fewer frames; everyone else waits.
        const std::size_t got = m_readAhead->read(out, frames, !OutputDevice::mustNotWait(), ended);
        // Short but not ended means the reader fell behind: 600 of 1024 frames with `ended` false
        // marks the channel starved, while with `ended` true it is the normal end.
        if (got < frames && !ended)
            markStarved();
        return got;
    }
    std::size_t got = 0;
    // libsndfile may return short reads before the end (MP3 frames); keep asking.
    while (got < frames) {
        // The offset is in samples: after 1152 stereo frames the next read writes at out + 2304.
        const sf_count_t n =
            sf_readf_float(m_file, out + got * format().chans, static_cast<sf_count_t>(frames - got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    m_filePos += static_cast<std::int64_t>(got);
    return got;
}

bool FileStream::seekSource(std::int64_t frame) {
    // Seeking to exactly `m_frames`, the end, is allowed.
    if (frame < 0 || (m_frames >= 0 && frame > m_frames))
        return false;
    if (m_readAhead) {
        m_readAhead->seek(frame);
        return true;
    }
    // A failed seek leaves `m_filePos` unchanged.
    if (sf_seek(m_file, frame, SEEK_SET) < 0)
        return false;
    m_filePos = frame;
    return true;
}

} // namespace sonavel::engine
