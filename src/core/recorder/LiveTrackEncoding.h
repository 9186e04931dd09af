#pragma once
// The mixed recording to MP3: LiveTrack.wav decoded and handed to the external encoder
// ("lame -b 192 - output.mp3" in the application folder), pulled in 20000-byte blocks.
// Blocks the caller, which may yield through `onBlock`. Not thread-bound.

#include "engine/Engine.h"

#include <functional>
#include <string>

namespace sonavel::core {

struct LiveTrackEncodeRequest {
    std::string wavPath;                      // the mixed recording
    std::string folder;                       // the encoder's working folder (the application folder)
    std::string encoderOutput = "output.mp3"; // its output name inside `folder`
};

struct LiveTrackEncodeResult {
    bool ok = false;
    std::string message; // a plain sentence for the user when not ok
};

// On failure the encoder's output is deleted, so no half-written MP3 remains.
LiveTrackEncodeResult encodeLiveTrack(engine::Engine& engine, const LiveTrackEncodeRequest& request,
                                      const std::function<void()>& onBlock = {});

} // namespace sonavel::core
