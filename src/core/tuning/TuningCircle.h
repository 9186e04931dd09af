#pragma once

#include <optional>
#include <vector>

namespace sonavel::core {

// Where a song's notes sit against the equal-tempered grid of A4 = 440 Hz, gathered partial by
// partial as circular statistics: one semitone is one turn, so every note, whatever its pitch
// class or octave, votes for the same offset. Holds a fine weighted histogram (bounded memory
// however long the song); one thread at a time.
class TuningCircle {
public:
    TuningCircle();

    // One partial of `frequency` Hz with weight `weight` (> 0).
    void add(double frequency, double weight);

    // The offset from 440 in cents, in [-50, 50): the densest direction (a smoothed histogram's
    // peak) refined by weighted circular means of the votes near it. nullopt when the votes do
    // not gather (too few, or spread evenly round the circle as noise and silence are).
    std::optional<double> offsetCents() const;

    double totalWeight() const { return m_total; }
    int votes() const { return m_votes; }

private:
    double meanNear(double centreCents, double halfWidthCents) const;

    std::vector<double> m_weight; // per histogram bin
    std::vector<double> m_offset; // per bin: weighted sum of the votes' offsets from the bin centre
    double m_total = 0.0;
    int m_votes = 0;
};

// Offset of `frequency` from the equal-tempered grid of 440 Hz, in cents within [-50, 50).
double centsFromGrid440(double frequency);

} // namespace sonavel::core
