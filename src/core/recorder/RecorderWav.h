#pragma once
// The 44-byte WAV header the recorder writes in front of its 16-bit (or 8-bit) PCM: the voice
// track and the mixed LiveTrack.wav. Written first with both size fields 0 and patched once
// the length is known. Pure value code; any thread.

#include <array>
#include <cstdint>

namespace sonavel::core {

inline constexpr std::size_t kRecorderWavHeaderBytes = 44;
using RecorderWavHeader = std::array<std::uint8_t, kRecorderWavHeaderBytes>;

// Header of a PCM stream of `channels` x `bits` at `rate`, both size fields 0.
RecorderWavHeader recorderWavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

// Sets the size fields of the header at `header` for a file of `fileBytes` bytes (header
// included): fileBytes - 8 at offset 4, fileBytes - 44 at offset 40. fileBytes must be at
// least 44.
void setRecorderWavSizes(std::uint8_t* header, std::uint32_t fileBytes);

// The largest file a header can describe.
inline constexpr std::uint32_t kRecorderWavMaxFileBytes = 0xFFFFFFFFu;

} // namespace sonavel::core
