#pragma once
// Parameter records of the standard effects. Plain values: the control thread fills one and
// hands it whole to the effect, which glides to it on the mixing thread. Fields are 32 bits
// each, in the order the effect-parameter interface reads and writes them.

#include <cstdint>

namespace sonavel::engine {

// Channel mask value selecting every channel.
inline constexpr std::int32_t kAllChannels = -1;

// Reverb. Ranges (values outside are clamped): gains -96 ... 0 dB (-96 is silence), reverb
// time 0.001 ... 3000 ms, high-frequency ratio 0.001 ... 0.999.
struct ReverbParams {
    float inputGainDb = 0.0f;       // level of the signal fed into the reverb
    float reverbMixDb = 0.0f;       // level of the reverberation added to the dry signal
    float reverbTimeMs = 1000.0f;   // time for the tail to fall by 60 dB
    float highFreqRtRatio = 0.001f; // reverb time of the highs as a fraction of reverbTimeMs
};

// Feed-forward compressor. Ratio at least 1; attack 0.01 ... 500 ms; release 1 ... 5000 ms.
struct CompressorParams {
    float gainDb = 0.0f;                     // make-up gain after compression
    float thresholdDb = 0.0f;                // level above which the ratio applies
    float ratio = 1.0f;                      // input dB over threshold per output dB over threshold
    float attackMs = 10.0f;                  // time to follow a rising level
    float releaseMs = 200.0f;                // time to let go after a falling level
    std::int32_t channelMask = kAllChannels; // bit n selects channel n; -1 all
};

// One band of the peaking equaliser. The bandwidth in octaves is used when it is above zero,
// otherwise Q. Centres at or above half the sample rate are clamped just below it.
struct PeakingBand {
    std::int32_t band = 0;                   // band index, 0 ... PeakingEqualizer::kMaxBands - 1
    float bandwidth = 1.0f;                  // octaves between the half-gain points
    float q = 1.0f;                          // used when bandwidth <= 0
    float centerHz = 1000.0f;                // centre frequency
    float gainDb = 0.0f;                     // boost (positive) or cut at the centre
    std::int32_t channelMask = kAllChannels; // bit n selects channel n; -1 all
};

// Volume stage: a linear gain reached over `seconds` (never faster than the declick time).
struct VolumeParams {
    float level = 1.0f;   // 1 leaves the signal as it is, 0 silences it
    float seconds = 0.0f; // how long the change takes
};

// Every field is 32 bits with no padding, so a record can travel as raw bytes.
static_assert(sizeof(ReverbParams) == 4 * 4);
static_assert(sizeof(CompressorParams) == 6 * 4);
static_assert(sizeof(PeakingBand) == 6 * 4);
static_assert(sizeof(VolumeParams) == 2 * 4);

} // namespace sonavel::engine
