#pragma once
// Pitch shifting by overlapping resampled grains. Each grain reads the input at `ratio`
// times the output rate through a windowed-sinc interpolator, so it carries the shifted pitch,
// and is laid at a fixed output hop, so the length stays. Where the next grain starts in the
// input is chosen, within a small search range around the position that keeps time, to
// continue the previous grain's waveform (normalised cross-correlation, refined to a fraction
// of a sample), and the two are crossfaded. Grains that hold a sharp attack are placed so that
// the attack keeps its time. Output frame n corresponds to input frame n.

#include "engine/shift/Shifter.h"
#include "engine/shift/SincTable.h"

#include <memory>
#include <vector>

namespace sonavel::engine::shift {

// Chosen by measurement against an exactly shifted synthetic piece (chords, bass, drums):
// short grains overlapping by half followed the truth most closely, the search range mattered
// little beyond 5 ms, and placing attacks brought onsets within a quarter millisecond.
struct GrainSettings {
    double grainMs = 60.0;       // output length of one grain
    double overlapMs = 30.0;     // crossfade between neighbouring grains (at most half a grain)
    double searchMs = 10.0;      // how far a grain may start from the time-keeping position
    double attackReachMs = 0.25; // search reach around an attack's exact placement; < 0: attacks not placed
    double attackRise = 6.0;     // an attack: high-band energy this many times its recent mean
};

class GrainShifter : public Shifter {
public:
    GrainShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels, GrainSettings settings = {});

    void prime(const float* interleaved, std::size_t frames) override;
    void put(const float* interleaved, std::size_t frames) override;
    std::size_t available() const override;
    std::size_t receive(float* interleaved, std::size_t maxFrames) override;
    std::size_t maxBurstFrames() const override { return m_hop; }

private:
    bool canRender() const;
    void renderGrain();
    double chooseStart(double continuation, double lo, double hi);
    double placeGrain(std::int64_t outStart, double continuation);
    void measureAttacks();
    std::int64_t firstAttack(std::int64_t from, std::int64_t to) const;
    void dropConsumedInput();

    double m_ratio;
    std::uint32_t m_chans;
    std::size_t m_grain;   // N
    std::size_t m_overlap; // V
    std::size_t m_hop;     // N - V
    std::int64_t m_search; // S
    std::int64_t m_attackReach;
    GrainSettings m_settings;
    std::shared_ptr<const SincTable> m_kernel;
    std::vector<float> m_rise; // crossfade weights of a grain's first m_overlap frames

    // Input, one buffer per channel plus their mix for the search; element 0 is frame m_inBase.
    std::vector<std::vector<float>> m_in;
    std::vector<float> m_mix;
    std::int64_t m_inBase;
    std::int64_t m_inEnd = 0; // frames received

    // Output being summed, per channel; element 0 is frame m_outBase; final below m_outReady.
    std::vector<std::vector<float>> m_out;
    std::int64_t m_outBase = 0;
    std::int64_t m_outReady = 0;

    // High-band energy of each kAttackBlock frames of the mix; element 0 is block m_attackBase.
    std::vector<float> m_attackEnergy;
    std::int64_t m_attackBase = 0;
    std::int64_t m_attackDone = 0; // blocks measured

    std::int64_t m_grainsDone = 0;
    double m_lastStart = 0.0; // input position of the last grain's first frame
    // Scratch: channel pointers for a grain, and the search's buffers.
    std::vector<const float*> m_inputs;
    std::vector<float*> m_outputs;
    std::vector<float> m_coarseRef, m_coarseCand;
    std::vector<double> m_fineScores;
};

} // namespace sonavel::engine::shift
