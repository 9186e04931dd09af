/*
 * Forwards each call straight to the borrowed engine, which must outlive this object; the handle
 * from openStream is what the other stream calls take until freeStream gives it back.
 */
#include "core/tuning/AnalysisSource.h"

namespace sonavel::core {

engine::Handle EngineAnalysisSource::openStream(const std::string& path) {
    return m_engine.streamCreateFile(path, engine::flags::kDecode | engine::flags::kFloat);
}

int EngineAnalysisSource::lastError() const {
    return static_cast<int>(m_engine.errorGetCode());
}

bool EngineAnalysisSource::channelInfo(engine::Handle stream, engine::ChannelInfo& info) {
    return m_engine.channelGetInfo(stream, info);
}

std::int64_t EngineAnalysisSource::secondsToBytes(engine::Handle stream, double seconds) {
    return m_engine.channelSeconds2Bytes(stream, seconds);
}

// No length is passed along, so the caller's array must already have room for 16384 floats.
std::int64_t EngineAnalysisSource::nextBlockSpectrum(engine::Handle stream, float* magnitudes) {
    return m_engine.channelGetFft32768(stream, magnitudes);
}

void EngineAnalysisSource::freeStream(engine::Handle stream) {
    m_engine.channelFree(stream);
}

} // namespace sonavel::core
