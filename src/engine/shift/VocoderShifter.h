#pragma once
// Pitch shifting by a phase vocoder and a resampler, for the small shifts of retuning a song.
// The vocoder stretches time by `ratio` keeping every frequency: frames of the input are laid
// at a fixed hop of the stretched signal and each spectral peak's phase advances as its own
// measured frequency asks, the bins around a peak following it rigidly (identity phase
// locking), so sustained partials stay clean. The resampler then reads the stretched signal
// `ratio` times faster, which restores the length and moves every frequency by `ratio`.
// All channels share one phase rotation per bin, taken from their mix, so the stereo image
// stays. Frames where many bins rise at once (an attack) take the input's own phases above
// 1 kHz, so attacks stay sharp and in place. Output frame n corresponds to input
// frame n.

#include "engine/shift/Shifter.h"
#include "engine/shift/SincTable.h"

#include <complex>
#include <memory>
#include <vector>

namespace sonavel::engine::shift {

// Chosen by measurement against General MIDI songs rendered at two tunings by FluidSynth.
struct VocoderSettings {
    double frameMs = 93.0;       // analysis window, rounded to a power of two frames
    std::size_t overlap = 4;     // windows over each point of the stretched signal (4 to 16)
    double attackFraction = 0.5; // an attack: this share of the audible bins rises by 3 dB
    double keepBelowHz = 1000.0; // an attack leaves the phases below this running
};

class VocoderShifter : public Shifter {
public:
    VocoderShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels,
                   VocoderSettings settings = {});
    ~VocoderShifter() override;
    VocoderShifter(const VocoderShifter&) = delete;
    VocoderShifter& operator=(const VocoderShifter&) = delete;

    void prime(const float* interleaved, std::size_t frames) override;
    void put(const float* interleaved, std::size_t frames) override;
    std::size_t available() const override;
    std::size_t receive(float* interleaved, std::size_t maxFrames) override;
    std::size_t maxBurstFrames() const override;

private:
    struct Transform;
    std::int64_t analysisCentre(std::int64_t frame) const;
    void processFrame();
    bool isAttack();
    void lockPhases(std::int64_t hop, bool attack);
    void resample();
    void compact();

    double m_ratio;
    std::uint32_t m_chans;
    std::size_t m_size; // N, a power of two
    std::size_t m_bins; // N / 2 + 1
    std::size_t m_hop;  // of the stretched signal
    std::size_t m_keepBins;
    VocoderSettings m_settings;
    std::unique_ptr<Transform> m_fft;
    std::shared_ptr<const SincTable> m_kernel;
    std::vector<float> m_window; // analysis and synthesis, with the overlap-add gain folded in

    // Input per channel; element 0 is frame m_inBase.
    std::vector<std::vector<float>> m_in;
    std::int64_t m_inBase;
    std::int64_t m_inEnd = 0;
    bool m_primed = false; // prime() gave audio before the start

    // Stretched signal per channel; element 0 is stretched frame m_strBase; final below the
    // next frame's reach.
    std::vector<std::vector<float>> m_str;
    std::int64_t m_strBase;
    std::int64_t m_frame; // the next vocoder frame (its centre: m_frame * m_hop, stretched)

    // Vocoder state: this and the previous frame's spectra of the mix, the rotation each bin
    // got, and the previous analysis centre.
    std::vector<std::vector<std::complex<float>>> m_spectra; // per channel
    std::vector<std::complex<float>> m_mix, m_prevMix;
    std::vector<float> m_power, m_prevPower;
    std::vector<double> m_rotation; // radians per bin
    std::vector<std::complex<float>> m_turn;
    std::vector<std::size_t> m_peaks;
    std::int64_t m_prevCentre = 0;
    float m_loudest = 0.0f; // the mix's strongest bin's power in this frame
    bool m_started = false;
    double m_prevRise = 0.0;

    // Output: interleaved frames not yet received; frame m_outNext is the next to make.
    std::vector<float> m_out;
    std::vector<const float*> m_channelsRead;
    std::size_t m_outHead = 0;
    std::int64_t m_outNext = 0;
};

} // namespace sonavel::engine::shift
