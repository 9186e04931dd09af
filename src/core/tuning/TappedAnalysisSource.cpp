/*
 * Forwards stream calls to the engine and turns one decoded block at a time into a spectrum.
 * openStream() clears the cached channel information, channelInfo() fills it, and
 * nextBlockSpectrum() takes the block layout from it, asking the engine itself while it is empty.
 * Each block passes through m_block, which the transform reads first and the listener after it.
 */
#include "core/tuning/TappedAnalysisSource.h"

#include "engine/Fft32768.h"

namespace sonavel::core {

TappedAnalysisSource::TappedAnalysisSource(engine::Engine& engine, Listener listener)
    : m_engine(engine), m_listener(std::move(listener)) {}

engine::Handle TappedAnalysisSource::openStream(const std::string& path) {
    m_info = {};
    return m_engine.streamCreateFile(path, engine::flags::kDecode | engine::flags::kFloat);
}

int TappedAnalysisSource::lastError() const {
    return static_cast<int>(m_engine.errorGetCode());
}

bool TappedAnalysisSource::channelInfo(engine::Handle stream, engine::ChannelInfo& info) {
    if (!m_engine.channelGetInfo(stream, info)) {
        return false;
    }
    m_info = info;
    return true;
}

std::int64_t TappedAnalysisSource::secondsToBytes(engine::Handle stream, double seconds) {
    return m_engine.channelSeconds2Bytes(stream, seconds);
}

std::int64_t TappedAnalysisSource::nextBlockSpectrum(engine::Handle stream, float* magnitudes) {
    engine::ChannelInfo info = m_info;
    if (info.chans == 0 && !m_engine.channelGetInfo(stream, info)) {
        return -1;
    }
    m_block.resize(engine::Fft32768::kSize * info.chans);
    const std::int64_t bytes = m_engine.channelGetData(
        stream, m_block.data(), static_cast<std::uint32_t>(m_block.size() * sizeof(float)));
    if (bytes <= 0) {
        return bytes;
    }
    // A short block gives fewer frames: 8000 bytes of stereo floats are 8000 / (4 * 2) = 1000
    // frames.
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * info.chans);
    if (!engine::Fft32768::analyse(m_block.data(), frames, info.chans, magnitudes)) {
        return -1;
    }
    // The listener must use the samples during the call, since the next block overwrites m_block.
    if (m_listener) {
        m_listener(m_block.data(), frames, info.chans);
    }
    return bytes;
}

void TappedAnalysisSource::freeStream(engine::Handle stream) {
    m_engine.channelFree(stream);
}

} // namespace sonavel::core
