#pragma once

#include "core/tuning/AnalysisSource.h"

#include <functional>
#include <vector>

namespace sonavel::core {

// An engine analysis source that also hands every decoded block to a listener, so that a
// second analysis can read the same audio without decoding it again. Its block spectra are
// those of EngineAnalysisSource (the same frames through the same transform), so a
// measurement through it gives the same result. Borrows the engine; caller's thread only.
class TappedAnalysisSource : public AnalysisSource {
public:
    // Receives `frames` frames of `chans` interleaved float channels, in order.
    using Listener = std::function<void(const float* interleaved, std::size_t frames, std::uint32_t chans)>;

    TappedAnalysisSource(engine::Engine& engine, Listener listener);

    // The stream's channel information, once channelInfo() has succeeded.
    const engine::ChannelInfo& info() const { return m_info; }

    engine::Handle openStream(const std::string& path) override;
    int lastError() const override;
    bool channelInfo(engine::Handle stream, engine::ChannelInfo& info) override;
    std::int64_t secondsToBytes(engine::Handle stream, double seconds) override;
    std::int64_t nextBlockSpectrum(engine::Handle stream, float* magnitudes) override;
    void freeStream(engine::Handle stream) override;

private:
    engine::Engine& m_engine;
    Listener m_listener;
    engine::ChannelInfo m_info;
    std::vector<float> m_block;
};

} // namespace sonavel::core
