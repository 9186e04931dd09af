#pragma once

#include "engine/Engine.h"

#include <cstdint>
#include <string>

namespace sonavel::core {

// The few engine operations the reference-pitch measurement needs, behind a narrow seam so
// that the measurement's order of calls and its failures can be exercised without decoding.
// EngineAnalysisSource is the real one; it borrows the engine and is used on the caller's thread.
class AnalysisSource {
public:
    virtual ~AnalysisSource() = default;
    // A decoding, 32-bit float stream on the file at its own rate and channel count; 0 on failure.
    virtual engine::Handle openStream(const std::string& path) = 0;
    // Last error code of the calling thread, as a number.
    virtual int lastError() const = 0;
    virtual bool channelInfo(engine::Handle stream, engine::ChannelInfo& info) = 0;
    virtual std::int64_t secondsToBytes(engine::Handle stream, double seconds) = 0;
    // 16384 magnitudes of the next 32768-sample block; bytes consumed, 0 or -1 at the end.
    virtual std::int64_t nextBlockSpectrum(engine::Handle stream, float* magnitudes) = 0;
    virtual void freeStream(engine::Handle stream) = 0;
};

class EngineAnalysisSource : public AnalysisSource {
public:
    explicit EngineAnalysisSource(engine::Engine& engine) : m_engine(engine) {}

    engine::Handle openStream(const std::string& path) override;
    int lastError() const override;
    bool channelInfo(engine::Handle stream, engine::ChannelInfo& info) override;
    std::int64_t secondsToBytes(engine::Handle stream, double seconds) override;
    std::int64_t nextBlockSpectrum(engine::Handle stream, float* magnitudes) override;
    void freeStream(engine::Handle stream) override;

private:
    engine::Engine& m_engine;
};

} // namespace sonavel::core
