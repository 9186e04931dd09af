#pragma once
// Where a channel is, in seconds of its own output; empty when the handle is bad or freed.
// Shared by the song players and the session; UI thread (any thread the engine call allows).

#include "engine/Engine.h"

#include <optional>

namespace sonavel::app {

inline std::optional<double> channelSeconds(const engine::Engine& engine, engine::Handle channel) {
    const std::int64_t bytes = engine.channelGetPosition(channel);
    if (bytes < 0)
        return std::nullopt;
    const double seconds = engine.channelBytes2Seconds(channel, bytes);
    if (seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace sonavel::app
