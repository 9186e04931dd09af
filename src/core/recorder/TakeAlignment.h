#pragma once
// Lining the voice up with the backing track. The capture starts just before the song, and
// what the song plays is heard only after the output's queue, so the voice track begins
// earlier than the song is heard: a note sung on the beat would land late in the mix. One
// reading taken while both run gives the lead: the voice frames captured so far less the
// song frames heard so far. Those frames are dropped from the front of the voice track at
// Stop. Pure.

#include <cstdint>

namespace sonavel::core {

// `voiceBytes` delivered by the capture channel (16-bit stereo) and `heardSeconds` of the
// song heard, read together; the voice's lead in frames at 44100 Hz (0 when it does not lead,
// or when a reading failed: negative values).
inline std::uint32_t voiceLeadFrames(std::int64_t voiceBytes, double heardSeconds) {
    if (voiceBytes < 0 || heardSeconds < 0)
        return 0;
    const double lead = static_cast<double>(voiceBytes / 4) - heardSeconds * 44100.0;
    return lead > 0 ? static_cast<std::uint32_t>(lead + 0.5) : 0;
}

} // namespace sonavel::core
