#pragma once
// A peaking equaliser of up to kMaxBands bands, each a biquad from the audio-EQ cookbook
// formulas, on interleaved float frames of 1-8 channels. Created and configured by the
// control thread (setBand, setEnabled); process() runs on the mixing thread and neither
// allocates, locks nor waits. Band changes glide; a band first set starts from 0 dB.

#include "engine/fx/EffectRecords.h"
#include "engine/fx/Glide.h"
#include "engine/fx/RecordHandoff.h"
#include "engine/fx/WetFade.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sonavel::engine {

class PeakingEqualizer {
public:
    static constexpr int kMaxBands = 16;

    PeakingEqualizer(double sampleRate, std::uint32_t channels);

    // Control thread. setBand is false (and changes nothing) for a band index out of range.
    bool setBand(const PeakingBand& band);
    // The record last set for `index`; nullopt when that band was never set.
    std::optional<PeakingBand> band(int index) const;
    void setEnabled(bool on) { m_fade.setEnabled(on); }

    // Mixing thread.
    void process(float* frames, std::size_t frameCount);
    void reset();
    bool idle() const { return m_fade.idle(); }

private:
    struct BandSet {
        std::array<PeakingBand, kMaxBands> bands{};
        std::array<bool, kMaxBands> used{};
    };
    struct Coeffs {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };
    struct History {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    struct BandState {
        bool active = false;
        bool useQ = false;
        std::uint32_t mask = 0;
        Glide gainDb, log2Center, width; // width: octaves or Q
        Coeffs coeffs;
        std::array<History, WetFade::kMaxChannels> history{};
    };

    void takeRecords();
    void updateCoefficients(BandState& state) const;
    void filterBand(BandState& state, float* frames, std::size_t count);
    void processWet(float* frames, std::size_t count);

    double m_rate;
    std::uint32_t m_channels;
    BandSet m_control; // control thread's copy
    RecordHandoff<BandSet> m_handoff;
    BandSet m_incoming; // mixing thread
    std::array<BandState, kMaxBands> m_bands{};
    WetFade m_fade;
};

} // namespace sonavel::engine
