#pragma once
// A channel decoding a file through libsndfile (WAV, FLAC, OGG, MP3...). Owned by the
// Engine's handle table; reads happen on whichever thread pulls it (mixing thread when
// played, the caller when decoding), always under the channel's lock. Once played (itself or
// under a played tempo stream) it decodes ahead on a reader thread (ReadAhead), so that the
// mixing thread takes decoded frames from memory and never waits for the disk.

#include "engine/Channel.h"
#include "engine/ReadAhead.h"

#include <sndfile.h>
#include <string>

namespace sonavel::engine {

class FileStream : public Channel {
public:
    // Opens `path`; returns nullptr and sets FileOpen / FileForm / NotAudio on failure.
    static std::shared_ptr<FileStream> open(Handle handle, const std::string& path, std::uint32_t flags);
    ~FileStream() override;

    std::int64_t lengthFrames() const override { return m_frames; }
    std::uint32_t origBits() const override { return m_origBits; }
    bool isFileStream() const override { return true; }

    // Under mutex(): from now on the file is decoded ahead on a reader thread. Idempotent.
    void enableReadAhead();
    // Lock NOT held, never on the mixing thread: decodes the first frames at `frame` so that
    // a following seek there finds them ready (no gap in a played stream).
    void prepareSeek(std::int64_t frame);

protected:
    std::size_t readSource(float* out, std::size_t frames) override;
    bool seekSource(std::int64_t frame) override;

private:
    FileStream(Handle handle, SampleFormat format, std::uint32_t flags, SNDFILE* file, std::string path,
               std::int64_t frames, std::uint32_t origBits);

    SNDFILE* m_file;
    std::string m_path;
    std::unique_ptr<ReadAhead> m_readAhead;      // set once, under mutex(); read-only afterwards
    std::atomic<ReadAhead*> m_prepared{nullptr}; // the same, for prepareSeek() without the lock
    std::int64_t m_filePos = 0;                  // next frame read directly from m_file
    std::int64_t m_frames;
    std::uint32_t m_origBits;
};

} // namespace sonavel::engine
