#pragma once
// A reverb for interleaved float frames of 1-8 channels: the channels' mean, diffused by two
// all-passes, feeds an eight-line feedback delay network whose loop gains make the tail fall
// 60 dB in the reverb time, with a first-order shelf in each loop so that the highs (above
// about 4 kHz) fall in that time multiplied by the high-frequency ratio. Each channel hears
// its own orthogonal mix of the lines, added to the dry signal at the reverb-mix level.
// Built and configured by the control thread (its delay lines are allocated here); process()
// runs on the mixing thread and neither allocates, locks nor waits. Every parameter glides.

#include "engine/fx/EffectRecords.h"
#include "engine/fx/Glide.h"
#include "engine/fx/RecordHandoff.h"
#include "engine/fx/WetFade.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonavel::engine {

class Reverb {
public:
    static constexpr std::size_t kLines = 8;

    Reverb(double sampleRate, std::uint32_t channels);

    // Control thread.
    void setParams(const ReverbParams& params);
    const ReverbParams& params() const { return m_control; }
    void setEnabled(bool on) { m_fade.setEnabled(on); }

    // Mixing thread.
    void process(float* frames, std::size_t frameCount);
    void reset();
    bool idle() const { return m_fade.idle(); }

private:
    struct DelayLine {
        std::vector<float> buffer; // power-of-two length
        std::size_t mask = 0;
        std::size_t length = 0; // delay in frames
        std::size_t pos = 0;
    };
    struct Shelf {
        float lowGain = 0, highGain = 0; // loop gains below and above the crossover
        float x1 = 0, y1 = 0;            // all-pass state
    };
    struct Diffuser {
        std::vector<float> buffer;
        std::size_t pos = 0;
        float gain = 0.6f;
    };

    void takeParams();
    void updateLoopGains();
    float diffuse(Diffuser& d, float x);
    void processWet(float* frames, std::size_t count);

    double m_rate;
    std::uint32_t m_channels;
    ReverbParams m_control;
    RecordHandoff<ReverbParams> m_handoff;
    // Mixing thread.
    ReverbParams m_live;
    std::array<DelayLine, kLines> m_lines;
    std::array<Shelf, kLines> m_shelves{};
    std::array<Diffuser, 2> m_diffusers;
    float m_allpassCoeff = 0.0f;     // crossover of the shelves
    Glide m_inputGain, m_mixGain;    // linear, per frame
    Glide m_log10Time, m_log10Ratio; // per block of frames
    std::size_t m_untilUpdate = 0;
    bool m_fresh = true; // nothing heard since construction or reset: new values need no glide
    WetFade m_fade;
};

} // namespace sonavel::engine
