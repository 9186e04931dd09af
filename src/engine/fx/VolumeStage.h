#pragma once
// A volume stage: multiplies every channel of interleaved float frames by a level that moves
// in a straight line to each new target, never faster than the declick time. Set by the
// control thread (setParams, setEnabled); process() runs on the mixing thread and neither
// allocates, locks nor waits. Switched off, it glides back to unity and is then idle.

#include "engine/fx/EffectRecords.h"
#include "engine/fx/RecordHandoff.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sonavel::engine {

class VolumeStage {
public:
    static constexpr double kMinRampSeconds = 0.02;

    VolumeStage(double sampleRate, std::uint32_t channels);

    // Control thread.
    void setParams(const VolumeParams& params);
    const VolumeParams& params() const { return m_control; }
    void setEnabled(bool on) { m_enabled.store(on, std::memory_order_relaxed); }

    // Mixing thread.
    void process(float* frames, std::size_t frameCount);
    void reset() {}
    bool idle() const { return !m_enabled.load(std::memory_order_relaxed) && m_current == 1.0f; }
    float level() const { return m_current; }

private:
    void aimAt(float target, float seconds);

    double m_rate;
    std::uint32_t m_channels;
    VolumeParams m_control;
    RecordHandoff<VolumeParams> m_handoff;
    std::atomic<bool> m_enabled{true};
    // Mixing thread.
    VolumeParams m_live;
    bool m_wasEnabled = true;
    float m_current = 1.0f;
    float m_target = 1.0f;
    float m_step = 0.0f;
    std::size_t m_stepsLeft = 0;
};

} // namespace sonavel::engine
