#pragma once
// The voice track while it is recorded: a complete WAV file image (header and samples) held
// in memory, appended to by the recording procedure on the capture thread. The buffer grows
// in steps: when a block would cross the next multiple of the step size, it is enlarged to
// what is used + the block + one step (the storage underneath grows at least twofold, so a
// long recording is copied only a few times).
// A recording that would pass what a WAV header can state stops at that limit with what was
// recorded, cut at a whole 4-byte frame. One thread at a time: the capture thread while the
// capture channel runs, the UI thread once it has been stopped.

#include "core/recorder/RecorderWav.h"

#include <cstdint>
#include <vector>

namespace sonavel::core {

class VoiceBuffer {
public:
    static constexpr std::uint32_t kFrameBytes = 4; // 16-bit stereo

    // Allocates `step` bytes and writes the header (44100 Hz, 2 channels, 16 bits, sizes 0);
    // false (and empty) when the memory cannot be had. `limit` is the largest file image kept.
    bool begin(std::uint32_t step, std::uint32_t limit = kRecorderWavMaxFileBytes);
    // The recording procedure's step: appends `bytes` bytes, growing the buffer as above.
    // False when recording must stop: the buffer could not grow or the limit is reached (the
    // part that fits is kept).
    bool append(const void* data, std::uint32_t bytes);
    // Drops the first `frames` recorded frames (the voice captured before the song was heard),
    // at most what was recorded. Not while the capture channel runs.
    void dropLeadingFrames(std::uint32_t frames);
    // Patches the header's size fields for what was recorded (an empty buffer stays empty).
    void finish();
    void release();

    const std::uint8_t* data() const { return m_buffer.data(); }
    std::uint32_t length() const { return m_length; }         // bytes used, header included
    std::size_t allocated() const { return m_buffer.size(); } // bytes usable before the next step
    bool reachedLimit() const { return m_reachedLimit; }

private:
    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_length = 0;
    std::uint32_t m_step = 200000;
    std::uint32_t m_limit = kRecorderWavMaxFileBytes;
    bool m_reachedLimit = false;
};

} // namespace sonavel::core
