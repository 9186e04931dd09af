#include "engine/PitchShiftFx.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

namespace {
constexpr std::size_t kFlushChunkFrames = 4096;
}

PitchShiftFx::PitchShiftFx(Handle handle, int priority, std::uint32_t freq, std::uint32_t chans)
    : ChannelStage(handle, priority), m_freq(freq), m_chans(chans) {}

PitchShiftFx::~PitchShiftFx() = default;

bool PitchShiftFx::setParameters(const PitchShiftParams& params) {
    if (!std::isfinite(params.semitones) || std::fabs(params.semitones) > 60.0f ||
        !std::isfinite(params.pitchFactor) || params.pitchFactor < 0.0f || params.pitchFactor > 8.0f)
        return false;
    m_params = params;
    const double r = ratio();
    if (m_shifter)
        m_shifter->setPitch(r);
    else if (std::fabs(r - 1.0) > 1e-9)
        engage();
    return true;
}

double PitchShiftFx::ratio() const {
    const double factor = m_params.pitchFactor > 0.0f ? m_params.pitchFactor : 1.0;
    return factor * std::pow(2.0, static_cast<double>(m_params.semitones) / 12.0);
}

void PitchShiftFx::engage() {
    m_shifter = std::make_unique<soundtouch::SoundTouch>();
    m_shifter->setSampleRate(m_freq);
    m_shifter->setChannels(m_chans);
    m_shifter->setSetting(SETTING_USE_QUICKSEEK, 0);
    m_shifter->setSetting(SETTING_USE_AA_FILTER, 1);
    m_shifter->setPitch(ratio());
}

void PitchShiftFx::reset() {
    if (m_shifter)
        m_shifter->clear();
    m_pending.clear();
    m_framesIn = 0;
    m_framesOut = 0;
}

void PitchShiftFx::receiveAll() {
    for (;;) {
        const unsigned ready = m_shifter->numSamples();
        if (ready == 0)
            break;
        const std::size_t old = m_pending.size();
        m_pending.resize(old + static_cast<std::size_t>(ready) * m_chans);
        const unsigned got = m_shifter->receiveSamples(m_pending.data() + old, ready);
        m_pending.resize(old + static_cast<std::size_t>(got) * m_chans);
        if (got == 0)
            break;
    }
}

void PitchShiftFx::process(std::vector<float>& block, std::uint32_t chans, bool final) {
    if (chans != m_chans || chans == 0)
        return;
    const auto frames = static_cast<std::int64_t>(block.size() / chans);
    m_framesIn += frames;
    if (!m_shifter) {
        m_framesOut += frames;
        return;
    }
    if (frames > 0)
        m_shifter->putSamples(block.data(), static_cast<unsigned>(frames));
    receiveAll();
    std::int64_t owed = m_framesIn - m_framesOut;
    if (final) {
        // Push silence through until the tail of the real input has come out.
        std::vector<float> silence(kFlushChunkFrames * chans, 0.0f);
        int guard = 0;
        while (static_cast<std::int64_t>(m_pending.size() / chans) < owed && guard++ < 1000) {
            m_shifter->putSamples(silence.data(), kFlushChunkFrames);
            receiveAll();
        }
        // Exactly as many frames out as came in: cut the flushed surplus, pad if it fell short.
        m_pending.resize(static_cast<std::size_t>(std::max<std::int64_t>(owed, 0)) * chans, 0.0f);
    }
    const std::int64_t give = std::clamp<std::int64_t>(static_cast<std::int64_t>(m_pending.size() / chans), 0,
                                                       std::max<std::int64_t>(owed, 0));
    block.assign(m_pending.begin(), m_pending.begin() + give * chans);
    m_pending.erase(m_pending.begin(), m_pending.begin() + give * chans);
    m_framesOut += give;
}

} // namespace sonavel::engine
