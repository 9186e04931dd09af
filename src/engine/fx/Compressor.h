#pragma once
// A feed-forward compressor on interleaved float frames of 1-8 channels: the loudest selected
// channel drives one gain for all selected channels (linked stereo), with a hard knee, peak
// detection and attack/release smoothing of the gain reduction, then make-up gain. Set up by
// the control thread (setParams, setEnabled); process() runs on the mixing thread and neither
// allocates, locks nor waits. Threshold and ratio changes pass through the attack/release
// smoothing and the make-up gain glides, so slider drags do not step.

#include "engine/fx/EffectRecords.h"
#include "engine/fx/Glide.h"
#include "engine/fx/RecordHandoff.h"
#include "engine/fx/WetFade.h"

#include <cstddef>
#include <cstdint>

namespace sonavel::engine {

class Compressor {
public:
    Compressor(double sampleRate, std::uint32_t channels);

    // Control thread.
    void setParams(const CompressorParams& params);
    const CompressorParams& params() const { return m_control; }
    void setEnabled(bool on) { m_fade.setEnabled(on); }

    // Mixing thread.
    void process(float* frames, std::size_t frameCount);
    void reset();
    bool idle() const { return m_fade.idle(); }

    // Gain reduction now applied, in dB (0 when nothing is compressed); mixing thread.
    float reductionDb() const { return m_smoothed; }

private:
    void takeParams();
    void processWet(float* frames, std::size_t count);
    float wantedReduction(float peak) const;
    void prime(const float* frames, std::size_t count);

    double m_rate;
    std::uint32_t m_channels;
    CompressorParams m_control;
    RecordHandoff<CompressorParams> m_handoff;
    // Mixing thread.
    CompressorParams m_live;
    std::uint32_t m_mask = 0;
    float m_slope = 0.0f; // 1 - 1/ratio
    float m_attackCoeff = 0.0f;
    float m_releaseCoeff = 0.0f;
    float m_held = 0.0f;     // reduction after the release stage, dB
    float m_smoothed = 0.0f; // reduction after the attack stage, dB
    bool m_primed = false;   // the detector has seen audio since the last reset
    Glide m_makeupDb;
    WetFade m_fade;
};

} // namespace sonavel::engine
