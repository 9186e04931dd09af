#pragma once
// The first MPEG audio frame header in a stretch of bytes: its sample rate and the samples each
// frame holds, which turn a frame count (SYLT time stamps in MPEG frames) into milliseconds.
// Pure parsing; any thread.

#include "core/tags/TagText.h"

#include <optional>

namespace sonavel::core {

struct MpegAudioHeader {
    int sampleRate = 0;      // Hz
    int samplesPerFrame = 0; // 384, 576 or 1152
    std::size_t offset = 0;  // where the header starts in the bytes searched

    double msPerFrame() const { return samplesPerFrame * 1000.0 / sampleRate; }

    // The first header at or after `from`, searched up to `limit` bytes; nullopt when none.
    // A header is only taken when the frame it announces is followed by another header (or by
    // the end of the data), so stray sync bits in other data are passed over.
    static std::optional<MpegAudioHeader> find(ByteView bytes, std::size_t from, std::size_t limit = 65536);
};

} // namespace sonavel::core
