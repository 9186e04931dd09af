#pragma once
// A channel decoding a file through libsndfile (WAV, FLAC, OGG, MP3...). Owned by the
// Engine's handle table; reads happen on whichever thread pulls it (mixing thread when
// played, the caller when decoding), always under the channel's lock.

#include "engine/Channel.h"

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

protected:
    std::size_t readSource(float* out, std::size_t frames) override;
    bool seekSource(std::int64_t frame) override;

private:
    FileStream(Handle handle, SampleFormat format, std::uint32_t flags, SNDFILE* file, std::int64_t frames,
               std::uint32_t origBits);

    SNDFILE* m_file;
    std::int64_t m_frames;
    std::uint32_t m_origBits;
};

} // namespace sonavel::engine
