#include "core/tuning/TuningCircle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sonavel::core {

namespace {

constexpr int kBins = 1000; // 0.1 cent each
constexpr double kBinCents = 100.0 / kBins;
// Smoothing of the histogram when looking for the densest direction: as wide as the spread of
// a detuned ensemble, whose halves sit a few cents either side of its tuning, so that the
// search lands between them (the narrow refinement then settles on the votes there) rather
// than on whichever half happens to be a little louder.
constexpr double kSmoothingCents = 6.0;
// Votes within this distance of the offset are averaged into it (a note's third overtone, 2
// cents sharp, rarely survives to get here; the fifth and seventh, 14 and 31 cents flat, never count).
constexpr double kRefineHalfWidth = 5.0;
constexpr int kRefineRounds = 3;
// A reading needs this many votes, and enough of their weight near the offset. Noise and
// silence spread their votes evenly, a tenth within the refinement window, plus what chance
// heaps up there, which shrinks as the votes grow; deep vibrato under drums and reverb gathers
// little more than a fifth of a song's weight there, so the share asked for shrinks with the
// votes too, to no less than this.
constexpr int kFewestVotes = 40;
constexpr double kLeastShareNearOffset = 0.18;
constexpr double kEvenShare = 0.1;
constexpr double kChanceAllowance = 2.5; // over the square root of the votes

double leastShareNearOffset(int votes) {
    return std::max(kLeastShareNearOffset,
                    kEvenShare + kChanceAllowance / std::sqrt(static_cast<double>(votes)));
}

double wrapCents(double cents) {
    return cents - 100.0 * std::floor((cents + 50.0) / 100.0);
}

double binCentre(int bin) {
    return -50.0 + (bin + 0.5) * kBinCents;
}

} // namespace

double centsFromGrid440(double frequency) {
    return wrapCents(1200.0 * std::log2(frequency / 440.0));
}

TuningCircle::TuningCircle() : m_weight(kBins, 0.0), m_offset(kBins, 0.0) {}

void TuningCircle::add(double frequency, double weight) {
    if (!(frequency > 0.0) || !(weight > 0.0) || !std::isfinite(frequency) || !std::isfinite(weight)) {
        return;
    }
    const double cents = centsFromGrid440(frequency);
    int bin = static_cast<int>(std::floor((cents + 50.0) / kBinCents));
    bin = (bin % kBins + kBins) % kBins;
    m_weight[static_cast<std::size_t>(bin)] += weight;
    m_offset[static_cast<std::size_t>(bin)] += weight * wrapCents(cents - binCentre(bin));
    m_total += weight;
    ++m_votes;
}

double TuningCircle::meanNear(double centreCents, double halfWidthCents) const {
    double sum = 0.0;
    double weight = 0.0;
    for (int bin = 0; bin < kBins; ++bin) {
        const auto b = static_cast<std::size_t>(bin);
        if (m_weight[b] <= 0.0) {
            continue;
        }
        const double distance = wrapCents(binCentre(bin) - centreCents);
        if (std::abs(distance) > halfWidthCents) {
            continue;
        }
        sum += distance * m_weight[b] + m_offset[b];
        weight += m_weight[b];
    }
    return weight > 0.0 ? wrapCents(centreCents + sum / weight) : centreCents;
}

std::optional<double> TuningCircle::offsetCents() const {
    if (m_votes < kFewestVotes || !(m_total > 0.0)) {
        return std::nullopt;
    }
    const int reach = static_cast<int>(std::ceil(3.0 * kSmoothingCents / kBinCents));
    std::vector<double> kernel(static_cast<std::size_t>(2 * reach + 1));
    for (int d = -reach; d <= reach; ++d) {
        const double x = d * kBinCents / kSmoothingCents;
        kernel[static_cast<std::size_t>(d + reach)] = std::exp(-0.5 * x * x);
    }
    int densest = 0;
    double densestValue = -1.0;
    for (int bin = 0; bin < kBins; ++bin) {
        double value = 0.0;
        for (int d = -reach; d <= reach; ++d) {
            value += kernel[static_cast<std::size_t>(d + reach)] *
                     m_weight[static_cast<std::size_t>(((bin + d) % kBins + kBins) % kBins)];
        }
        if (value > densestValue) {
            densestValue = value;
            densest = bin;
        }
    }
    double offset = binCentre(densest);
    for (int round = 0; round < kRefineRounds; ++round) {
        offset = meanNear(offset, kRefineHalfWidth);
    }
    double near = 0.0;
    for (int bin = 0; bin < kBins; ++bin) {
        if (std::abs(wrapCents(binCentre(bin) - offset)) <= kRefineHalfWidth) {
            near += m_weight[static_cast<std::size_t>(bin)];
        }
    }
    if (near < leastShareNearOffset(m_votes) * m_total) {
        return std::nullopt;
    }
    return offset;
}

} // namespace sonavel::core
