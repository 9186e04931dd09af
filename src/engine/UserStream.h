#pragma once
// A channel whose samples come from a caller-supplied procedure (or from nothing, for a
// stream that only has to exist). Owned by the Engine's handle table; the procedure runs on
// the thread that pulls the channel, under the channel's lock.

#include "engine/Channel.h"

namespace sonavel::engine {

class UserStream : public Channel {
public:
    UserStream(Handle handle, SampleFormat format, std::uint32_t flags, StreamProc proc);

    std::int64_t lengthFrames() const override { return -1; }

protected:
    std::size_t readSource(float* out, std::size_t frames) override;
    bool seekSource(std::int64_t frame) override { return frame == 0; }

private:
    StreamProc m_proc;
    std::vector<unsigned char> m_bytes;
    bool m_ended = false;
};

} // namespace sonavel::engine
