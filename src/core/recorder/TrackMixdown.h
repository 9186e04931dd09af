#pragma once
// The recorder's mixdown: the backing and voice tracks decoded and added sample by sample
// into one 16-bit stereo 44100 Hz WAV file (LiveTrack.wav). Tracks at another rate are
// resampled (linearly), mono tracks go to both sides, a sum past full scale is clipped. The
// mix lasts as long as the longest track; a track that cannot be opened is left out. The
// header is written first with both sizes 0 and patched to what was written at the end.
// Runs on the caller's thread (the UI thread, yielding through `onBlock`).

#include "engine/Engine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sonavel::core {

struct TrackMixResult {
    bool ok = false;
    std::uint32_t dataBytes = 0; // sample bytes written (what the header states)
    std::string message;         // a plain sentence for the user when not ok
};

inline constexpr std::uint32_t kMixdownBlockBytes = 20000;

// Mixes `trackPaths` into `outPath` (replaced). `onBlock` runs after each block of at most
// kMixdownBlockBytes with the sample bytes written so far; returning false ends the mix
// there (what was mixed is kept, with its sizes). On a write failure (a full disk) nothing
// is left at outPath. `engine` needs no open device.
TrackMixResult mixTracks(engine::Engine& engine, const std::vector<std::string>& trackPaths,
                         const std::string& outPath,
                         const std::function<bool(std::uint32_t bytesSoFar)>& onBlock = {});

} // namespace sonavel::core
